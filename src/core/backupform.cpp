#include "backupform.h"

#include "storedform.h"

#include <QCoreApplication>
#include <QIODevice>

#include <simdjson.h>

namespace BackupForm {

namespace {

constexpr qsizetype chunkBytes = 1 << 20;

// Appends one list as a JSON array under `key`, flushing `out` whenever a chunk is full.
template <typename List, typename Encode>
bool writeArray(QIODevice &out, QByteArray &buffer, const char *key, const List &list, Encode encode,
                const std::function<bool()> &afterEach = {})
{
    buffer += ",\"";
    buffer += key;
    buffer += "\":[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            buffer += ',';
        buffer += encode(list[i]);
        if (buffer.size() >= chunkBytes) {
            if (out.write(buffer) != buffer.size())
                return false;
            buffer.clear();
        }
        if (afterEach && !afterEach())
            return false;
    }
    buffer += ']';
    return true;
}

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QByteArray minified(simdjson::dom::element element)
{
    const std::string text = simdjson::minify(element);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

bool write(QIODevice &out, const Backup &backup, const std::function<bool(qsizetype notes)> &progress)
{
    QByteArray buffer;
    buffer.reserve(chunkBytes + (64 << 10));
    buffer += "{\"format\":\"";
    buffer += formatName;
    buffer += "\",\"version\":" + QByteArray::number(version);
    buffer += ",\"exportedAt\":\"" + NoteHistoryForm::timeText(backup.exportedAt) + '"';
    buffer += ",\"app\":\"Plovi.Notes\",\"appVersion\":";
    StoredForm::appendString(buffer, QStringLiteral(PLOVI_VERSION));
    qsizetype written = 0;
    const auto noteWritten = [&] {
        ++written;
        // Told every 256 notes, and at the end.
        return !progress || (written % 256 != 0 && written != backup.notes.size()) || progress(written);
    };
    const bool ok = writeArray(out, buffer, "categories", backup.categories,
                               [](const Category &c) { return StoredForm::encode(c); })
        && writeArray(out, buffer, "notes", backup.notes, [](const Note &n) { return StoredForm::encode(n); },
                      noteWritten)
        && writeArray(out, buffer, "recentlyDeleted", backup.deleted,
                      [](const DeletedNote &d) { return NoteHistoryForm::encode(d); })
        && writeArray(out, buffer, "noteVersions", backup.versions,
                      [](const NoteVersion &v) { return NoteHistoryForm::encodeVersion(v.note, v.savedAt); });
    if (!ok)
        return false;
    buffer += '}';
    return out.write(buffer) == buffer.size();
}

QByteArray encode(const Backup &backup)
{
    QByteArray bytes;
    struct Sink : QIODevice
    {
        QByteArray &to;
        explicit Sink(QByteArray &b) : to(b) { open(QIODevice::WriteOnly); }
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 size) override
        {
            to.append(data, qsizetype(size));
            return size;
        }
    } sink(bytes);
    write(sink, backup);
    return bytes;
}

bool looksLikeBackup(QByteArrayView json)
{
    qsizetype i = 0;
    // A UTF-8 byte order mark and white space may come first.
    if (json.startsWith("\xEF\xBB\xBF"))
        i = 3;
    const auto skipSpace = [&] {
        while (i < json.size() && (json[i] == ' ' || json[i] == '\n' || json[i] == '\r' || json[i] == '\t'))
            ++i;
    };
    skipSpace();
    if (i >= json.size() || json[i] != '{')
        return false;
    ++i;
    skipSpace();
    static const QByteArrayView key("\"format\"");
    if (!json.sliced(i).startsWith(key))
        return false;
    i += key.size();
    skipSpace();
    if (i >= json.size() || json[i] != ':')
        return false;
    ++i;
    skipSpace();
    const QByteArray value = QByteArray("\"") + formatName + '"';
    return json.sliced(i).startsWith(value);
}

bool read(QByteArrayView json, const QString &name, ImportSet &set)
{
    if (!looksLikeBackup(json))
        return false;
    simdjson::dom::parser parser;
    const simdjson::padded_string text(json.data(), size_t(json.size()));
    simdjson::dom::element root;
    // Invalid UTF-8, invalid JSON, nesting deeper than the parser's limit: not read.
    if (parser.parse(text).get(root) != simdjson::SUCCESS || !root.is_object())
        return false;
    simdjson::dom::object object = root.get_object().value_unsafe();
    std::string_view format;
    if (object["format"].get(format) != simdjson::SUCCESS || format != formatName)
        return false;

    const auto each = [&](const char *key, const char *what, const auto &take) {
        simdjson::dom::array array;
        const auto found = object[key];
        if (found.error() == simdjson::NO_SUCH_FIELD)
            return;
        if (found.get(array) != simdjson::SUCCESS) {
            set.addUnreadable(QStringLiteral("%1, %2").arg(name, QLatin1String(key)));
            return;
        }
        qsizetype index = 0;
        for (simdjson::dom::element element : array) {
            ++index;
            if (!take(element))
                set.addUnreadable(QStringLiteral("%1, %2 %3").arg(name, QLatin1String(what)).arg(index));
        }
    };
    each("categories", "category", [&](simdjson::dom::element e) {
        auto decoded = StoredForm::decodeCategory(minified(e));
        if (decoded.ok())
            set.categories.append(std::move(*decoded.value));
        return decoded.ok();
    });
    each("notes", "note", [&](simdjson::dom::element e) {
        auto decoded = StoredForm::decodeNote(minified(e));
        if (decoded.ok())
            set.notes.append(std::move(*decoded.value));
        return decoded.ok();
    });
    each("recentlyDeleted", "deleted note", [&](simdjson::dom::element e) {
        auto decoded = NoteHistoryForm::decodeDeleted(minified(e));
        if (decoded.ok())
            set.deleted.append(std::move(*decoded.value));
        return decoded.ok();
    });
    each("noteVersions", "earlier version", [&](simdjson::dom::element e) {
        std::string_view savedAtText;
        if (e["savedAt"].get(savedAtText) != simdjson::SUCCESS)
            return false;
        const std::optional<QDateTime> savedAt = NoteHistoryForm::parseTime(fromUtf8(savedAtText));
        auto decoded = NoteHistoryForm::decodeVersion(minified(e));
        if (!savedAt || !decoded.ok())
            return false;
        NoteVersion version;
        version.note = std::move(*decoded.value);
        version.savedAt = *savedAt;
        version.key = NoteHistoryForm::versionKey(version.note.id, version.savedAt);
        set.versions.append(std::move(version));
        return true;
    });
    return true;
}

} // namespace BackupForm
