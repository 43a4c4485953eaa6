#include "otherappimport.h"

#include "storedform.h"
#include "ziparchive.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <optional>

namespace OtherAppImport {

namespace {

// The root object of a JSON text, or nothing when the bytes are not JSON (Qt's parser refuses
// invalid UTF-8 and nesting deeper than 1024) or their root is not an object.
std::optional<QJsonObject> rootObject(QByteArrayView json)
{
    if (json.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A text field: absent or null reads as empty; anything but a string is a fault.
bool readText(const QJsonObject &object, QLatin1StringView key, QString &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.clear();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// A flag: absent or null reads as false; anything but a boolean is a fault.
bool readFlag(const QJsonObject &object, QLatin1StringView key, bool &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out = false;
        return true;
    }
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

// A list field: absent or null reads as empty; anything but an array is a fault.
bool readArray(const QJsonObject &object, QLatin1StringView key, QJsonArray &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out = QJsonArray();
        return true;
    }
    if (!value.isArray())
        return false;
    out = value.toArray();
    return true;
}

Category categoryNamed(const QString &name)
{
    return name.isEmpty() ? Category::other() : ImportSet::named(name);
}

QString elementName(const QString &name, const char *what, qsizetype index)
{
    // One arg() call: a second would replace a "%1" inside the name.
    return QStringLiteral("%1, %2 %3").arg(name, QLatin1StringView(what), QString::number(index + 1));
}

bool isBlank(QStringView line)
{
    for (const QChar c : line)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// The length of the line break at `at` (\n, \r\n or \r), 0 when there is none.
qsizetype lineBreakAt(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    if (text[at] == u'\n')
        return 1;
    if (text[at] == u'\r')
        return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
    return 0;
}

qsizetype lineEnd(QStringView text, qsizetype from)
{
    qsizetype at = from;
    while (at < text.size() && text[at] != u'\n' && text[at] != u'\r')
        ++at;
    return at;
}

// Simplenote keeps a note as one text: the first line is its title, the rest its text,
// which usually starts with a blank line between the two.
void splitTitle(const QString &content, QString &title, QString &text)
{
    const qsizetype titleEnd = lineEnd(content, 0);
    title = content.left(titleEnd);
    qsizetype bodyStart = titleEnd + lineBreakAt(content, titleEnd);
    const qsizetype firstLineEnd = lineEnd(content, bodyStart);
    if (bodyStart < content.size() && isBlank(QStringView(content).sliced(bodyStart, firstLineEnd - bodyStart)))
        bodyStart = firstLineEnd + lineBreakAt(content, firstLineEnd);
    text = content.mid(bodyStart);
}

std::optional<Note> simplenoteNote(const QJsonValue &element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    const QJsonValue content = object.value(QLatin1StringView("content"));
    QJsonArray tags;
    if (!content.isString() || !readArray(object, QLatin1StringView("tags"), tags))
        return std::nullopt;
    QString category;
    for (const QJsonValue &tag : std::as_const(tags)) {
        if (!tag.isString())
            return std::nullopt;
        if (category.isEmpty())
            category = tag.toString();
    }
    Note note(QUuid(), QString(), QString(), categoryNamed(category));
    splitTitle(content.toString(), note.title, note.content);
    return note;
}

bool isKeepNote(const QJsonObject &object)
{
    static const char *const keys[] = { "textContent", "listContent", "isTrashed", "isArchived", "isPinned",
        "userEditedTimestampUsec", "createdTimestampUsec" };
    for (const char *key : keys)
        if (object.contains(QLatin1StringView(key)))
            return true;
    return false;
}

// A Keep checklist as lines of text, each marked as done or not.
bool checklistText(const QJsonArray &items, QString &out)
{
    QStringList lines;
    for (const QJsonValue &element : items) {
        if (!element.isObject())
            return false;
        const QJsonObject item = element.toObject();
        QString text;
        bool checked = false;
        if (!readText(item, QLatin1StringView("text"), text)
            || !readFlag(item, QLatin1StringView("isChecked"), checked))
            return false;
        lines.append((checked ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + text);
    }
    out = lines.join(u'\n');
    return true;
}

bool firstLabel(const QJsonArray &labels, QString &out)
{
    out.clear();
    for (const QJsonValue &element : labels) {
        if (!element.isObject())
            return false;
        QString name;
        if (!readText(element.toObject(), QLatin1StringView("name"), name))
            return false;
        if (out.isEmpty())
            out = name;
    }
    return true;
}

// Decrypted items carry their content as an object; an encrypted one as a string ("004:...")
// with the key it was encrypted with beside it.
bool isEncrypted(const QJsonObject &item)
{
    return item.value(QLatin1StringView("content")).isString()
        || item.value(QLatin1StringView("enc_item_key")).isString();
}

void appendSet(ImportSet &to, const ImportSet &from)
{
    to.notes.append(from.notes);
    to.categories.append(from.categories);
    if (from.unreadable > 0) {
        if (to.unreadable == 0)
            to.firstUnreadable = from.firstUnreadable;
        to.unreadable += from.unreadable;
    }
    if (from.brokenFrontMatter > 0) {
        if (to.brokenFrontMatter == 0)
            to.firstBrokenFrontMatter = from.firstBrokenFrontMatter;
        to.brokenFrontMatter += from.brokenFrontMatter;
    }
    if (from.limit != ImportSet::Limit::None)
        to.stop(from.limit, from.limitSource);
}

// Simplenote's export keeps its notes in notes.json, at the top or in source/.
bool isSimplenoteEntry(QStringView path)
{
    return path == u"notes.json" || path == u"source/notes.json";
}

// Takeout keeps each Keep note as a .json file right in Keep/, beside .html copies, images
// and Labels.txt.
bool isKeepEntry(QStringView path)
{
    QStringView rest;
    if (path.startsWith(u"Takeout/Keep/"))
        rest = path.sliced(13);
    else if (path.startsWith(u"Keep/"))
        rest = path.sliced(5);
    else
        return false;
    return rest.size() > 5 && !rest.contains(u'/') && rest.endsWith(u".json", Qt::CaseInsensitive);
}

} // namespace

bool readSimplenote(QByteArrayView json, const QString &name, ImportSet &set)
{
    const std::optional<QJsonObject> root = rootObject(json);
    if (!root
        || (!root->contains(QLatin1StringView("activeNotes")) && !root->contains(QLatin1StringView("trashedNotes"))))
        return false;
    QJsonArray active;
    if (!readArray(*root, QLatin1StringView("activeNotes"), active)) {
        set.addUnreadable(name);
        return true;
    }
    for (qsizetype i = 0; i < active.size(); ++i) {
        const std::optional<Note> note = simplenoteNote(active.at(i));
        if (!note)
            set.addUnreadable(elementName(name, "note", i));
        else if (!note->title.isEmpty() || !note->content.isEmpty())
            set.notes.append(*note);
    }
    return true;
}

bool readKeepNote(QByteArrayView json, const QString &name, ImportSet &set)
{
    const std::optional<QJsonObject> root = rootObject(json);
    if (!root || !isKeepNote(*root))
        return false;
    QString title, text, list, label;
    QJsonArray listContent, labels;
    bool trashed = false;
    if (!readText(*root, QLatin1StringView("title"), title) || !readText(*root, QLatin1StringView("textContent"), text)
        || !readArray(*root, QLatin1StringView("listContent"), listContent)
        || !readArray(*root, QLatin1StringView("labels"), labels)
        || !readFlag(*root, QLatin1StringView("isTrashed"), trashed) || !checklistText(listContent, list)
        || !firstLabel(labels, label)) {
        set.addUnreadable(name);
        return true;
    }
    if (trashed)
        return true;
    if (!list.isEmpty())
        text = text.isEmpty() ? list : text + u'\n' + list;
    if (title.isEmpty() && text.isEmpty())
        return true;
    set.notes.append(Note(QUuid(), title, text, categoryNamed(label)));
    return true;
}

bool readStandardNotes(QByteArrayView json, const QString &name, ImportSet &set)
{
    const std::optional<QJsonObject> root = rootObject(json);
    if (!root || !root->value(QLatin1StringView("items")).isArray())
        return false;
    const QJsonArray items = root->value(QLatin1StringView("items")).toArray();

    struct Read {
        Note note;
        QString key; // the UUID text tags refer to it by, lower case
    };
    QList<Read> notes;
    QList<QString> tagNames; // in item order
    QHash<QString, qsizetype> firstTagOf; // a note's key -> its first tag in tagNames

    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue element = items.at(i);
        const QJsonObject item = element.toObject();
        const QJsonValue type = item.value(QLatin1StringView("content_type"));
        if (!element.isObject() || !type.isString()) {
            set.addUnreadable(elementName(name, "item", i));
            continue;
        }
        const bool isNote = type.toString() == u"Note";
        const bool isTag = type.toString() == u"Tag";
        if (!isNote && !isTag)
            continue; // keys, preferences, editors and such: nothing to import
        bool deleted = false;
        if (!readFlag(item, QLatin1StringView("deleted"), deleted)) {
            set.addUnreadable(elementName(name, "item", i));
            continue;
        }
        if (deleted)
            continue;
        const QJsonValue contentValue = item.value(QLatin1StringView("content"));
        QString uuid;
        if (isEncrypted(item) || !contentValue.isObject() || !readText(item, QLatin1StringView("uuid"), uuid)) {
            set.addUnreadable(elementName(name, "item", i));
            continue;
        }
        const QJsonObject content = contentValue.toObject();
        QString title;
        if (!readText(content, QLatin1StringView("title"), title)) {
            set.addUnreadable(elementName(name, "item", i));
            continue;
        }
        if (isNote) {
            QString text;
            bool trashed = false;
            if (!readText(content, QLatin1StringView("text"), text)
                || !readFlag(content, QLatin1StringView("trashed"), trashed)) {
                set.addUnreadable(elementName(name, "item", i));
                continue;
            }
            if (!trashed && (!title.isEmpty() || !text.isEmpty()))
                notes.append({ Note(QUuid(), title, text, Category::other()), uuid.toLower() });
            continue;
        }
        QJsonArray references;
        QStringList noteKeys;
        bool wellFormed = readArray(content, QLatin1StringView("references"), references);
        for (const QJsonValue &reference : std::as_const(references)) {
            QString key, kind;
            if (!reference.isObject() || !readText(reference.toObject(), QLatin1StringView("uuid"), key)
                || !readText(reference.toObject(), QLatin1StringView("content_type"), kind)) {
                wellFormed = false;
                break;
            }
            if (kind == u"Note" && !key.isEmpty())
                noteKeys.append(key.toLower());
        }
        if (!wellFormed) {
            set.addUnreadable(elementName(name, "item", i));
            continue;
        }
        if (title.isEmpty())
            continue;
        tagNames.append(title);
        for (const QString &key : std::as_const(noteKeys))
            firstTagOf.insert(key, firstTagOf.value(key, tagNames.size() - 1));
    }

    // A UUID the set already holds (twice in the backup, or from another source) is not
    // kept: the note gets a fresh id when it is added.
    QSet<QUuid> ids;
    for (const Note &note : std::as_const(set.notes))
        ids.insert(note.id);
    QSet<QString> usedTags;
    for (Read &read : notes) {
        if (const std::optional<QUuid> id = StoredForm::parseUuid(read.key);
            id && !id->isNull() && !ids.contains(*id)) {
            read.note.id = *id;
            ids.insert(*id);
        }
        const auto tag = firstTagOf.constFind(read.key);
        if (!read.key.isEmpty() && tag != firstTagOf.constEnd()) {
            read.note.category = ImportSet::named(tagNames.at(*tag));
            usedTags.insert(tagNames.at(*tag));
        }
        set.notes.append(read.note);
    }
    // Tags no note has as its category are kept as categories of their own.
    for (const QString &tag : std::as_const(tagNames)) {
        if (!usedTags.contains(tag)) {
            usedTags.insert(tag);
            set.categories.append(ImportSet::named(tag));
        }
    }
    return true;
}

bool readZip(QByteArrayView zip, const QString &name, ImportSet &set)
{
    if (!ZipArchive::looksLikeZip(zip))
        return false;
    ImportSet found;
    bool recognised = false;
    QString simplenotePath;
    QByteArray simplenoteJson;
    const auto wanted = [&](const QString &path) {
        const bool keep = isKeepEntry(path);
        const bool simplenote = simplenotePath.isEmpty() && isSimplenoteEntry(path);
        recognised = recognised || keep || isSimplenoteEntry(path);
        return keep || simplenote;
    };
    const auto visit = [&](const QString &path, const QByteArray &bytes) {
        if (isSimplenoteEntry(path)) {
            simplenotePath = path;
            simplenoteJson = bytes;
        } else {
            const QString entry = ZipArchive::entryName(name, path);
            if (!readKeepNote(bytes, entry, found))
                found.addUnreadable(entry);
        }
        return true;
    };
    const bool readable = ZipArchive::forEachEntry(zip, visit, found, name, ZipArchive::Limits(), wanted);
    if (!simplenotePath.isEmpty()) {
        const QString entry = ZipArchive::entryName(name, simplenotePath);
        if (!readSimplenote(simplenoteJson, entry, found))
            found.addUnreadable(entry);
    }
    if (!recognised && readable && found.limit == ImportSet::Limit::None)
        return false;
    appendSet(set, found);
    return true;
}

} // namespace OtherAppImport
