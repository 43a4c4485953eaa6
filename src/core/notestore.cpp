#include "notestore.h"

#include "defaultsstore.h"
#include "storedform.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNoteStore, "plovi.notestore")

NoteQuery::NoteQuery(const QString &text)
    : m_empty(text.isEmpty()), m_folded(NoteStore::fold(text)), m_matcher(m_folded, Qt::CaseSensitive)
{
}

bool NoteQuery::matches(QStringView foldedText) const
{
    return m_empty || m_matcher.indexIn(foldedText) >= 0;
}

QString NoteStore::fold(const QString &text)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = begin + text.size();
    // Most text needs no change; share it instead of copying.
    const char16_t *p = begin;
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                break;
        } else if (QChar::isSurrogate(c) || QChar::toCaseFolded(c) != c) {
            break;
        }
    }
    if (p == end)
        return text;
    QString folded = text;
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = p - begin; i < folded.size(); ++i) {
        const char16_t c = out[i];
        if (QChar::isHighSurrogate(c) && i + 1 < folded.size() && QChar::isLowSurrogate(out[i + 1])) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c, out[i + 1]));
            out[i] = QChar::highSurrogate(f);
            out[i + 1] = QChar::lowSurrogate(f);
            ++i;
        } else {
            out[i] = QChar::toCaseFolded(c);
        }
    }
    return folded;
}

NoteStore::NoteStore(QObject *parent) : NoteStore(DefaultsStore::standard(), parent) { }

NoteStore::NoteStore(DefaultsStore &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_categories(Category::builtIns())
{
}

NoteStore::~NoteStore() = default;

const NoteStore::Derived &NoteStore::derived(int position) const
{
    Derived &d = m_derived[position];
    if (d.foldedTitle.isNull()) {
        const Note &note = m_notes[position];
        d.foldedTitle = fold(note.title);
        d.foldedContent = fold(note.content);
        // Keep "computed" distinguishable from "not yet computed" for empty texts.
        if (d.foldedTitle.isNull())
            d.foldedTitle = QLatin1String("");
        if (d.foldedContent.isNull())
            d.foldedContent = QLatin1String("");
    }
    return d;
}

void NoteStore::addNote(const QString &title, const QString &content, const Category &category)
{
    m_notes.append(Note(title, content, category));
    m_derived.append(Derived {});
    const int position = int(m_notes.size() - 1);
    emit noteInserted(position);
    emit notesChanged();
    saveNotes();
}

void NoteStore::updateNote(const QUuid &id, const QString &title, const QString &content, const Category &category)
{
    const int position = indexOfNote(id);
    if (position < 0)
        return;
    Note &note = m_notes[position];
    note.title = title;
    note.content = content;
    note.category = category;
    m_derived[position] = Derived {};
    emit noteUpdated(position);
    emit notesChanged();
    saveNotes();
}

void NoteStore::deleteNote(const QSet<int> &positions)
{
    QList<int> valid;
    for (int p : positions) {
        if (p >= 0 && p < m_notes.size())
            valid.append(p);
    }
    if (valid.isEmpty())
        return;
    std::sort(valid.begin(), valid.end());
    // Remove from the back so the earlier positions stay valid.
    for (auto it = valid.crbegin(); it != valid.crend(); ++it) {
        m_notes.removeAt(*it);
        m_derived.removeAt(*it);
    }
    emit notesRemoved(valid);
    emit notesChanged();
    saveNotes();
}

bool NoteStore::deleteNoteWithId(const QUuid &id)
{
    const int position = indexOfNote(id);
    if (position < 0)
        return false;
    deleteNote({ position });
    return true;
}

int NoteStore::indexOfNote(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes[i].id == id)
            return int(i);
    }
    return -1;
}

bool NoteStore::noteMatches(int position, const NoteQuery &query) const
{
    if (query.isEmpty())
        return true;
    const Derived &d = derived(position);
    return query.matches(d.foldedTitle) || query.matches(d.foldedContent);
}

QList<int> NoteStore::searchPositions(const QString &query) const
{
    QList<int> positions;
    const NoteQuery prepared(query);
    positions.reserve(prepared.isEmpty() ? m_notes.size() : 0);
    for (int i = 0; i < int(m_notes.size()); ++i) {
        if (noteMatches(i, prepared))
            positions.append(i);
    }
    return positions;
}

QList<Note> NoteStore::searchNotes(const QString &query) const
{
    if (query.isEmpty())
        return m_notes;
    QList<Note> result;
    for (int position : searchPositions(query))
        result.append(m_notes[position]);
    return result;
}

void NoteStore::saveList(const char *key, const QList<QByteArray> &jsonParts, std::optional<Unreadable> &unreadable)
{
    QList<DefaultsStore::Write> writes;
    QString backupKey;
    if (unreadable) {
        // Never write over a stored list we could not read without keeping its bytes.
        backupKey = QStringLiteral("%1.unreadable.%2")
                        .arg(QLatin1String(key), QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzzZ")));
        writes.append({ backupKey, DefaultsStore::Type(unreadable->type), unreadable->bytes });
    }
    if (!m_defaults.setDataParts(QString::fromLatin1(key), jsonParts, writes)) {
        qCWarning(lcNoteStore, "could not save \"%s\"; the change is kept in memory only", key);
        return;
    }
    if (unreadable) {
        qCWarning(lcNoteStore, "the stored \"%s\" could not be read; its %lld bytes were kept under \"%s\"", key,
                  qlonglong(unreadable->bytes.size()), qPrintable(backupKey));
        m_lastBackupKey = backupKey;
        unreadable.reset();
    }
}

void NoteStore::saveNotes()
{
    // The array is handed over as "[", note, ",", note, ..., "]" with each note's bytes
    // kept from its last encoding, so only changed notes are encoded and written again.
    static const QByteArray open("["), comma(","), close("]");
    QList<QByteArray> parts;
    parts.reserve(m_notes.size() * 2 + 1);
    parts.append(open);
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        Derived &d = m_derived[i];
        if (d.encoded.isEmpty())
            d.encoded = StoredForm::encode(m_notes[i]);
        if (i)
            parts.append(comma);
        parts.append(d.encoded);
    }
    parts.append(close);
    saveList(notesKey, parts, m_unreadableNotes);
}

void NoteStore::saveCategories()
{
    saveList(categoriesKey, { StoredForm::encodeCategories(m_categories) }, m_unreadableCategories);
}

void NoteStore::addCategory(const Category &category)
{
    m_categories.append(category);
    emit categoriesChanged();
    saveCategories();
}

template <typename T, typename Decode>
std::optional<QList<T>> NoteStore::readList(const char *key, Decode decode, std::optional<Unreadable> &unreadable)
{
    const auto stored = m_defaults.raw(QString::fromLatin1(key));
    if (!stored) {
        unreadable.reset();
        return std::nullopt;
    }
    if (stored->first == DefaultsStore::Type::Data) {
        auto decoded = decode(stored->second);
        if (decoded.ok()) {
            unreadable.reset();
            return std::move(decoded.value);
        }
    }
    // Left in place (the list in memory stays as it is), but kept for a backup before
    // the next save writes over it.
    unreadable = Unreadable { int(stored->first), stored->second };
    return std::nullopt;
}

void NoteStore::loadNotes()
{
    auto loaded = readList<Note>(notesKey, StoredForm::decodeNotes, m_unreadableNotes);
    if (!loaded)
        return;
    m_notes = std::move(*loaded);
    m_derived = QList<Derived>(m_notes.size());
    emit notesReset();
    emit notesChanged();
}

void NoteStore::loadCategories()
{
    auto loaded = readList<Category>(categoriesKey, StoredForm::decodeCategories, m_unreadableCategories);
    if (!loaded)
        return;
    m_categories = std::move(*loaded);
    emit categoriesChanged();
}
