#include "notestore.h"

#include "defaultsstore.h"
#include "storedform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

Q_LOGGING_CATEGORY(lcNoteStore, "plovi.notestore")

QString NoteStore::fold(const QString &text)
{
    return NoteQuery::fold(text, NoteQuery::currentRules());
}

bool NoteStore::foldsInPlace(QStringView text)
{
    return NoteQuery::foldsInPlace(text, NoteQuery::currentRules());
}

namespace {

// Retries of a failed save start soon and back off, so a long outage costs little.
constexpr int firstRetryDelayMs = 1000;
constexpr int longestRetryDelayMs = 30000;

// Recovering what can be read from a stored list that does not decode as a whole. Each
// '{' is a place where an element may start; its end is found by brackets and quotes
// alone, and what lies between is decoded on its own. An element that decodes is taken
// and the scan goes on after it; one that does not costs only itself: the scan goes on
// from the next '{'. So bad bytes in one element (an unbalanced quote, a stray bracket,
// invalid UTF-8, a cut, a missing comma) do not hide its neighbours.

// Nesting deeper than the decoder reads cannot be an element that decodes.
constexpr int maxRecoveredDepth = 1024;

// One past the '}' that closes the object starting at `from` (a '{'), or -1 when none
// does within `maxLength` bytes. `{"id":` never stands inside a string or right after
// one, and a note starts with it: meeting it there means the scan went astray (an
// unbalanced quote) and the next element starts here, so the object is given up.
qsizetype objectEnd(QByteArrayView bytes, qsizetype from, qsizetype maxLength)
{
    const qsizetype n = std::min(bytes.size(), from + maxLength);
    const char *b = bytes.data();
    int depth = 0;
    bool inString = false;
    for (qsizetype i = from; i < n; ++i) {
        const char c = b[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                if (b[i - 1] == '{' && QByteArrayView(b + i + 1, bytes.size() - i - 1).startsWith("id\":"))
                    return -1;
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '{':
        case '[':
            if (++depth > maxRecoveredDepth)
                return -1;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return c == '}' ? i + 1 : -1;
            break;
        default: break;
        }
    }
    return -1;
}

// Whether `bytes` hold nothing but what stands between elements of an array.
bool onlySeparators(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '[' || c == ']';
    });
}

// Calls `take(object)` for each object of `bytes` found as described above, in order;
// `take` returns whether the object decoded. Returns how many stretches of bytes between
// the objects taken held something other than separators: the elements not read.
template <typename Take>
int scanObjects(QByteArrayView bytes, qsizetype maxLength, Take take)
{
    int unread = 0;
    qsizetype gapFrom = 0;
    qsizetype at = 0;
    const char *b = bytes.data();
    while (at < bytes.size()) {
        const void *brace = std::memchr(b + at, '{', size_t(bytes.size() - at));
        if (!brace)
            break;
        const qsizetype from = static_cast<const char *>(brace) - b;
        const qsizetype end = objectEnd(bytes, from, maxLength);
        if (end > 0 && take(bytes.sliced(from, end - from))) {
            if (!onlySeparators(bytes.sliced(gapFrom, from - gapFrom)))
                ++unread;
            gapFrom = at = end;
        } else {
            at = from + 1;
        }
    }
    if (!onlySeparators(bytes.sliced(gapFrom)))
        ++unread;
    return unread;
}

constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max() / 2;

// What a kept copy still holds: its notes and categories that decode on their own.
struct Recovered
{
    QList<Note> notes;
    QList<Category> categories;
    int unread = 0; // elements that do not decode

    // Takes `object` as a note (or, when `categories` too, as a category).
    bool take(QByteArrayView object, bool notesWanted, bool categoriesWanted)
    {
        if (notesWanted) {
            if (auto note = StoredForm::decodeNote(object); note.ok()) {
                notes.append(std::move(*note.value));
                return true;
            }
        }
        if (categoriesWanted) {
            if (auto category = StoredForm::decodeCategory(object); category.ok()) {
                categories.append(std::move(*category.value));
                return true;
            }
        }
        return false;
    }

    // A stored list's value, whole or as the parts it was kept in (one element per part,
    // so a part's bad bytes cannot reach into another's).
    void scanValue(const QByteArray &whole, const QList<QByteArray> &parts, bool ofNotes)
    {
        const auto takeOne = [&](QByteArrayView object) { return take(object, ofNotes, !ofNotes); };
        if (parts.isEmpty()) {
            unread += scanObjects(whole, unlimited, takeOne);
            return;
        }
        for (const QByteArray &part : parts)
            unread += scanObjects(part, unlimited, takeOne);
    }

    // The raw bytes of a damaged database file: the notes and categories whose stored
    // bytes lie whole in one page. What lies between them is the file's own structure,
    // so nothing is counted as unread.
    void scanFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            return;
        const uchar *mapped = file.map(0, file.size());
        const QByteArray read = mapped ? QByteArray() : file.readAll();
        const QByteArrayView bytes = mapped ? QByteArrayView(mapped, file.size()) : QByteArrayView(read);
        // The largest page SQLite uses: a longer value spans pages and is not in one piece.
        constexpr qsizetype largestPage = 65536;
        scanObjects(bytes, largestPage, [&](QByteArrayView object) { return take(object, true, true); });
    }
};

QUuid idOf(const Note &note)
{
    return note.id;
}

QUuid idOf(const Category &category)
{
    return category.id();
}

// Appends to `list` every item of `from` whose id `list` does not have yet, in order.
template <typename T>
void appendMissing(QList<T> &list, const QList<T> &from)
{
    QSet<QUuid> ids;
    for (const T &item : std::as_const(list))
        ids.insert(idOf(item));
    for (const T &item : from) {
        if (!ids.contains(idOf(item)))
            list.append(item);
    }
}

// The items of `found` whose id neither `list` nor an earlier item of `found` has, in order.
template <typename T>
QList<T> notIn(const QList<T> &list, const QList<T> &found)
{
    QSet<QUuid> ids;
    for (const T &item : list)
        ids.insert(idOf(item));
    QList<T> result;
    for (const T &item : found) {
        if (!ids.contains(idOf(item))) {
            ids.insert(idOf(item));
            result.append(item);
        }
    }
    return result;
}

} // namespace

NoteStore::NoteStore(DefaultsStore &defaults, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_categories(Category::builtIns()),
      m_firstRetryDelayMs(firstRetryDelayMs),
      m_longestRetryDelayMs(longestRetryDelayMs)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &NoteStore::saveUnsaved);
    connect(this, &NoteStore::notesChanged, this, [this] { ++m_notesVersion; });
    connect(&m_defaults, &DefaultsStore::writeStatusChanged, this, [this] {
        // A replaced file changes no problem or unsaved state, but has a notice of its own.
        if (storeFileReplaced() && !m_toldFileReplaced) {
            m_toldFileReplaced = true;
            emit storageStatusChanged();
        }
        updateStorageStatus();
    });
    // What was read of a list is not what is stored now (read while the WAL was ignored, or
    // from a file since replaced): read it again, keep what is only in memory after it, and
    // save the result, right after the write that found out.
    connect(&m_defaults, &DefaultsStore::valuesOutdated, this, [this](const QStringList &keys) {
        const std::pair<const char *, ListState *> lists[] = { { notesKey, &m_notesState },
                                                               { categoriesKey, &m_categoriesState } };
        for (auto [key, state] : lists) {
            if (keys.contains(QLatin1String(key))) {
                state->unread = true;
                state->unsaved = true;
            }
        }
        QMetaObject::invokeMethod(this, &NoteStore::saveUnsaved, Qt::QueuedConnection);
    });
    // Kept copies are compared with the whole list, so they are looked at once it is in.
    connect(this, &NoteStore::loadingChanged, this, [this] {
        if (!isLoading())
            findKeptNoteCopies();
    });
    // Whatever could not be saved yet gets one more try before the process ends.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &NoteStore::retrySaving);
    m_lastProblem = storageProblem();
    m_lastUnsaved = hasUnsavedChanges();
    // A store that cannot write from the start (read-only folder, full disk) is tried
    // again in the background, so its notice goes once writing works.
    if (m_lastProblem != StorageProblem::None && m_lastProblem != StorageProblem::NewerVersion) {
        m_retryDelayMs = m_firstRetryDelayMs;
        m_retryTimer.start(m_retryDelayMs);
    }
}

// Folds every note's title and body ahead of the first search, spread over the cores, so
// that the first keystroke costs what any later one does.
void NoteStore::prepareSearch()
{
    const qsizetype count = m_notes.size();
    const int threads = std::max(1, std::min(QThread::idealThreadCount(), int(count / 2048)));
    const CaseRules rules = NoteQuery::currentRules();
    const auto prepare = [this, rules](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            Derived &d = m_derived[i];
            if (d.foldedBy != rules)
                fillFolded(d, m_notes[i], rules);
        }
    };
    if (threads == 1) {
        prepare(0, count);
        return;
    }
    std::vector<std::thread> workers;
    const qsizetype chunk = (count + threads - 1) / threads;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(prepare, std::min(count, t * chunk), std::min(count, (t + 1) * chunk));
    prepare(0, std::min(count, chunk));
    for (std::thread &worker : workers)
        worker.join();
}

void NoteStore::fillFolded(Derived &d, const Note &note, CaseRules rules)
{
    const auto folded = [rules](const QString &text) {
        return NoteQuery::foldsInPlace(text, rules) ? QString() : NoteQuery::fold(text, rules);
    };
    d.foldedTitle = folded(note.title);
    d.foldedContent = folded(note.content);
    // A text that folds to a null string (an empty one) is read in place as well.
    d.foldedBy = rules;
}

const NoteStore::Derived &NoteStore::derived(int position, CaseRules rules) const
{
    Derived &d = m_derived[position];
    if (d.foldedBy != rules)
        fillFolded(d, m_notes[position], rules);
    return d;
}

void NoteStore::addNote(const QString &title, const QString &content, const Category &category)
{
    finishLoading();
    m_notes.append(Note(title, content, category));
    m_derived.append(Derived {});
    const int position = int(m_notes.size() - 1);
    partInserted(position);
    emit noteInserted(position);
    emit notesChanged();
    saveNotes();
}

void NoteStore::updateNote(const QUuid &id, const QString &title, const QString &content, const Category &category)
{
    finishLoading();
    const int position = indexOfNote(id);
    if (position < 0)
        return;
    Note &note = m_notes[position];
    note.title = title;
    note.content = content;
    note.category = category;
    m_derived[position] = Derived {};
    if (m_partIds.size() == partCount(m_notes.size()))
        m_partIds[2 * position + 1] = -1;
    else
        partIdsOutOfStep();
    emit noteUpdated(position);
    emit notesChanged();
    saveNotes();
}

void NoteStore::deleteNote(const QSet<int> &positions)
{
    finishLoading();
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
        partRemoved(*it);
    }
    emit notesRemoved(valid);
    emit notesChanged();
    saveNotes();
}

bool NoteStore::deleteNoteWithId(const QUuid &id)
{
    finishLoading();
    const int position = indexOfNote(id);
    if (position < 0)
        return false;
    deleteNote({ position });
    return true;
}

bool NoteStore::restoreNote(const Note &note, int position)
{
    finishLoading();
    if (note.id.isNull() || indexOfNote(note.id) >= 0)
        return false;
    position = std::clamp(position, 0, int(m_notes.size()));
    m_notes.insert(position, note);
    m_derived.insert(position, Derived {});
    partInserted(position);
    emit noteInserted(position);
    emit notesChanged();
    saveNotes();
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
    const Derived &d = derived(position, query.rules());
    const Note &note = m_notes[position];
    const auto matches = [&](const QString &text, const QString &folded) {
        return folded.isNull() ? query.matchesInPlace(text) : query.matches(folded);
    };
    return matches(note.title, d.foldedTitle) || matches(note.content, d.foldedContent);
}

namespace {

// Below this many notes a second thread costs more than it saves: for a search pass, and
// for decoding a batch of stored notes, which costs far more per note.
constexpr qsizetype minNotesPerThread = 8192;
constexpr qsizetype minNotesPerBatchThread = 256;

// Runs `work(from, to, out)` over [0, count) in two halves on two threads when the count is
// large, and joins the halves' outputs in order.
template <typename Work>
QList<int> splitAcrossThreads(qsizetype count, Work work)
{
    QList<int> first;
    if (count < 2 * minNotesPerThread || QThread::idealThreadCount() < 2) {
        work(qsizetype(0), count, first);
        return first;
    }
    const qsizetype half = count / 2;
    QList<int> second;
    std::thread helper([&] { work(half, count, second); });
    work(qsizetype(0), half, first);
    helper.join();
    first.append(second);
    return first;
}

} // namespace

QList<int> NoteStore::matchingPositions(const NoteQuery &query, const std::function<bool(const Note &)> &accept,
                                        const QList<int> *candidates) const
{
    const auto passes = [&](int p) {
        return (!accept || accept(m_notes[p])) && noteMatches(p, query);
    };
    if (candidates) {
        return splitAcrossThreads(candidates->size(), [&](qsizetype from, qsizetype to, QList<int> &out) {
            for (qsizetype i = from; i < to; ++i) {
                if (passes((*candidates)[i]))
                    out.append((*candidates)[i]);
            }
        });
    }
    if (query.isEmpty() && !accept) {
        QList<int> all(m_notes.size());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return splitAcrossThreads(m_notes.size(), [&](qsizetype from, qsizetype to, QList<int> &out) {
        for (qsizetype p = from; p < to; ++p) {
            if (passes(int(p)))
                out.append(int(p));
        }
    });
}

QList<int> NoteStore::searchPositions(const QString &query) const
{
    return matchingPositions(NoteQuery(query));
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

QByteArray NoteStore::Unreadable::joined() const
{
    if (parts.isEmpty())
        return bytes;
    qsizetype total = 0;
    for (const QByteArray &part : parts)
        total += part.size();
    QByteArray whole;
    whole.reserve(total);
    for (const QByteArray &part : parts)
        whole.append(part);
    return whole;
}

// The time of day in the key says when the value was found unreadable; two backups made
// in the same millisecond, or after the clock was set back, get a suffix instead of
// taking an existing key. (Nothing but this process writes such keys.)
QString NoteStore::newBackupKey(const char *key) const
{
    const QString base = QStringLiteral("%1.unreadable.%2")
                             .arg(QLatin1String(key), QDateTime::currentDateTimeUtc().toString(
                                                          QStringLiteral("yyyyMMddTHHmmsszzzZ")));
    QString candidate = base;
    for (int n = 2; m_defaults.stored(candidate, nullptr, false); ++n)
        candidate = QStringLiteral("%1-%2").arg(base).arg(n);
    return candidate;
}

bool NoteStore::saveList(const char *key, QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf,
                         std::optional<Unreadable> &unreadable, bool offThread)
{
    QList<DefaultsStore::Write> writes;
    QString backupKey;
    const bool ofNotes = qstrcmp(key, notesKey) == 0;
    std::optional<QByteArray> handled = m_handledToWrite;
    bool backupHandled = false;
    if (unreadable) {
        // Never write over a stored list we could not read without keeping its bytes, in
        // the same transaction: both commit or neither does.
        backupKey = newBackupKey(key);
        writes.append({ backupKey, DefaultsStore::Type(unreadable->type), unreadable->joined() });
        // Already recovered or dismissed: the backup is recorded as handled with it.
        if (!(ofNotes ? m_keptNotes : m_keptCategories)) {
            handled = (handledCopies() << backupKey).join(QLatin1Char('\n')).toUtf8();
            backupHandled = true;
        }
    }
    if (handled)
        writes.append({ QString::fromLatin1(handledCopiesKey), DefaultsStore::Type::Text, *handled });
    const bool written = offThread ? m_defaults.setDataPartsOffThread(QString::fromLatin1(key), ids, bytesOf, writes)
                                   : m_defaults.setDataParts(QString::fromLatin1(key), ids, bytesOf, writes);
    if (!written) {
        qCWarning(lcNoteStore, "could not save \"%s\"; the change is kept in memory and will be saved again", key);
        return false;
    }
    m_handledToWrite.reset();
    if (unreadable) {
        qCWarning(lcNoteStore, "the stored \"%s\" could not be read; its %lld bytes were kept under \"%s\"", key,
                  qlonglong(writes.front().bytes.size()), qPrintable(backupKey));
        m_lastBackupKey = backupKey;
        if (!backupHandled)
            (ofNotes ? m_keptNotesBackupKey : m_keptCategoriesBackupKey) = backupKey;
        unreadable.reset();
    }
    return true;
}

// The parts of a stored list of `notes` notes: "[" and "]", and the notes with a comma
// between each two.
qsizetype NoteStore::partCount(qsizetype notes)
{
    return notes == 0 ? 2 : 2 * notes + 1;
}

// A note inserted at `position`: its part, and a comma between it and a neighbour, are new.
void NoteStore::partInserted(qsizetype position)
{
    // Called after the note went into m_notes.
    const qsizetype count = m_notes.size();
    if (m_partIds.size() != partCount(count - 1)) {
        partIdsOutOfStep();
        return;
    }
    if (count == 1)
        m_partIds.insert(1, -1);
    else if (position == 0)
        m_partIds.insert(1, 2, -1); // the note, then the comma before the note that was first
    else
        m_partIds.insert(2 * position, 2, -1); // the comma before the note, then the note
}

void NoteStore::partRemoved(qsizetype position)
{
    // Called after the note left m_notes.
    const qsizetype count = m_notes.size();
    if (m_partIds.size() != partCount(count + 1)) {
        partIdsOutOfStep();
        return;
    }
    if (count == 0)
        m_partIds.remove(1, 1);
    else if (position == 0)
        m_partIds.remove(1, 2); // the note, and the comma before the note that is now first
    else
        m_partIds.remove(2 * position, 2);
}

// Not expected: forgets every part's id, so the next save writes every note again.
void NoteStore::partIdsOutOfStep()
{
    qCWarning(lcNoteStore, "the stored parts' ids are out of step with the notes; every note is written again");
    m_partIds = QList<qint64>(partCount(m_notes.size()), -1);
}

bool NoteStore::writeNotes()
{
    // Notes changed while a large write ran are written at once after it.
    bool changed = true;
    while (changed) {
        if (!writeNotesOnce(changed))
            return false;
    }
    m_notesState.unsaved = false;
    return true;
}

bool NoteStore::writeNotesOnce(bool &changed)
{
    changed = false;
    finishLoading();
    if (m_notesState.unread && !catchUpUnreadNotes())
        return false;
    // The array is handed over as "[", note, ",", note, ..., "]". Parts stored and unchanged
    // since the last save or load go by their id, so only changed notes are encoded and
    // written, and no note's stored bytes are kept in memory.
    const qsizetype count = partCount(m_notes.size());
    if (m_partIds.size() != count)
        partIdsOutOfStep();
    qsizetype units = 0;
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_partIds[2 * i + 1] < 0)
            units += m_notes[i].title.size() + m_notes[i].content.size();
    }
    static const QByteArray open("["), comma(","), close("]");
    const auto bytesFrom = [count](const QList<Note> &notes) {
        return [&notes, count](qsizetype index) {
            if (index == 0)
                return open;
            if (index == count - 1)
                return close;
            return index % 2 == 0 ? comma : StoredForm::encode(notes[(index - 1) / 2]);
        };
    };
    if (units < offThreadSaveUnits)
        return saveList(notesKey, m_partIds, bytesFrom(m_notes), m_unreadableNotes);

    // A large write is encoded and written on another thread while this one keeps drawing.
    // That thread reads a copy of the list of its own (the notes' texts are shared, not
    // copied), since the list may change meanwhile; such a change (a nested event loop
    // runs) makes the ids written unfit for the list, so then every note is written again.
    const QList<Note> notes(m_notes.cbegin(), m_notes.cend());
    QList<qint64> ids = m_partIds;
    const quint64 version = m_notesVersion;
    m_saving = true;
    emit savingChanged();
    const bool ok = saveList(notesKey, ids, bytesFrom(notes), m_unreadableNotes, true);
    m_saving = false;
    emit savingChanged();
    changed = m_notesVersion != version;
    if (!changed && ok)
        m_partIds = std::move(ids);
    else if (changed)
        m_partIds = QList<qint64>(partCount(m_notes.size()), -1);
    return ok;
}

bool NoteStore::writeCategories()
{
    if (m_categoriesState.unread && !catchUpUnreadCategories())
        return false;
    QList<qint64> ids { -1 };
    const QByteArray bytes = StoredForm::encodeCategories(m_categories);
    if (!saveList(categoriesKey, ids, [&](qsizetype) { return bytes; }, m_unreadableCategories))
        return false;
    m_categoriesState.unsaved = false;
    return true;
}

// The stored notes could not be read when they were loaded; read them now. What was added
// in memory since is kept after them, so neither side is lost.
bool NoteStore::catchUpUnreadNotes()
{
    auto loaded = readNotes();
    if (m_notesState.unread)
        return false;
    if (loaded) {
        const qsizetype stored = loaded->notes.size();
        appendMissing(loaded->notes, m_notes);
        const qsizetype added = loaded->notes.size() - stored;
        loaded->derived.resize(loaded->notes.size());
        if (loaded->partIds.size() != partCount(stored))
            loaded->partIds = QList<qint64>(partCount(stored), -1);
        // The notes appended after the stored ones, each with its comma, are new parts.
        loaded->partIds.insert(loaded->partIds.size() - 1, 2 * added - (stored == 0 && added > 0 ? 1 : 0), -1);
        replaceNotes(std::move(*loaded));
    }
    return true;
}

bool NoteStore::catchUpUnreadCategories()
{
    auto loaded = readList<Category>(categoriesKey, StoredForm::decodeCategories, m_unreadableCategories,
                                     m_keptCategories, m_categoriesState);
    if (m_categoriesState.unread)
        return false;
    if (loaded) {
        appendMissing(*loaded, m_categories);
        m_categories = std::move(*loaded);
        emit categoriesChanged();
    }
    return true;
}

void NoteStore::saveNotes()
{
    finishLoading();
    m_notesState.unsaved = true;
    saveUnsaved();
}

void NoteStore::saveCategories()
{
    m_categoriesState.unsaved = true;
    saveUnsaved();
}

void NoteStore::saveUnsaved()
{
    // A large write is running (this call comes from its nested event loop: the retry
    // timer, a change): what is unsaved then is written once it ends.
    if (m_saving)
        return;
    // One failed write is enough for this round: a busy file would only make the next
    // one wait as well.
    bool ok = !m_notesState.unsaved || writeNotes();
    ok = ok && (!m_categoriesState.unsaved || writeCategories());
    if (ok && m_handledToWrite) {
        // Nothing else to save with it: written alone, and kept in force by the defaults
        // store (written with its next transaction) if that fails.
        ok = m_defaults.setText(QString::fromLatin1(handledCopiesKey), QString::fromUtf8(*m_handledToWrite));
        m_handledToWrite.reset();
    }
    ok = ok && m_defaults.retryPendingWrites();
    if (ok && !hasUnsavedChanges()) {
        m_retryTimer.stop();
        m_retryDelayMs = 0;
    } else if (m_defaults.failure() != DefaultsStore::Failure::NewerLayout) {
        m_retryDelayMs = m_retryDelayMs == 0 ? m_firstRetryDelayMs
                                             : std::min(m_retryDelayMs * 2, m_longestRetryDelayMs);
        m_retryTimer.start(m_retryDelayMs);
    }
    updateStorageStatus();
}

void NoteStore::setRetryDelays(int firstMs, int longestMs)
{
    m_firstRetryDelayMs = std::max(1, firstMs);
    m_longestRetryDelayMs = std::max(m_firstRetryDelayMs, longestMs);
    if (m_retryTimer.isActive()) {
        m_retryDelayMs = m_firstRetryDelayMs;
        m_retryTimer.start(m_retryDelayMs);
    }
}

bool NoteStore::retrySaving()
{
    saveUnsaved();
    return !hasUnsavedChanges();
}

bool NoteStore::hasUnsavedChanges() const
{
    return m_notesState.unsaved || m_categoriesState.unsaved || m_defaults.hasPendingWrites();
}

NoteStore::StorageProblem NoteStore::storageProblem() const
{
    switch (m_defaults.failure()) {
    case DefaultsStore::Failure::None: break;
    case DefaultsStore::Failure::Busy: return StorageProblem::Locked;
    case DefaultsStore::Failure::Full: return StorageProblem::DiskFull;
    case DefaultsStore::Failure::ReadOnly: return StorageProblem::ReadOnly;
    case DefaultsStore::Failure::IoError: return StorageProblem::DiskError;
    case DefaultsStore::Failure::NewerLayout: return StorageProblem::NewerVersion;
    }
    // The file itself writes, but a list could not be read back before saving over it.
    return hasUnsavedChanges() ? StorageProblem::DiskError : StorageProblem::None;
}

QString NoteStore::setAsidePath() const
{
    return m_defaults.setAsidePath();
}

void NoteStore::updateStorageStatus()
{
    const StorageProblem problem = storageProblem();
    const bool unsaved = hasUnsavedChanges();
    if (problem == m_lastProblem && unsaved == m_lastUnsaved)
        return;
    m_lastProblem = problem;
    m_lastUnsaved = unsaved;
    emit storageStatusChanged();
}

QStringList NoteStore::handledCopies() const
{
    const QString value = m_handledToWrite ? QString::fromUtf8(*m_handledToWrite)
                                           : m_defaults.text(QString::fromLatin1(handledCopiesKey)).value_or(QString());
    return value.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void NoteStore::markHandled(const QStringList &names)
{
    if (names.isEmpty())
        return;
    QStringList handled = handledCopies();
    for (const QString &name : names) {
        if (!handled.contains(name))
            handled.append(name);
    }
    m_handledToWrite = handled.join(QLatin1Char('\n')).toUtf8();
}

namespace {

// The damaged files set aside beside the store at `path` (see DefaultsStore::setAsidePath()),
// without their -wal and -shm files.
QStringList setAsideFiles(const QString &path)
{
    const QFileInfo store(path);
    QStringList files;
    const QDir dir = store.absoluteDir();
    for (const QString &name : dir.entryList({ store.fileName() + QStringLiteral(".damaged-*") }, QDir::Files)) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
            files.append(dir.filePath(name));
    }
    return files;
}

// What a damaged file and its write-ahead log still hold; the log first, as it is newer.
Recovered scanSetAside(const QString &path)
{
    Recovered found;
    found.scanFile(path + QStringLiteral("-wal"));
    found.scanFile(path);
    return found;
}

} // namespace

// The backups of `key` from earlier runs, not yet handled, that hold notes (or
// categories) the list does not have.
QStringList NoteStore::keptBackupsWithMore(const char *key, const QString &ownBackupKey, bool ofNotes,
                                           const QStringList &handled) const
{
    const QString prefix = QString::fromLatin1(key) + QStringLiteral(".unreadable.");
    QStringList found;
    for (const QString &stored : m_defaults.keys()) {
        if (!stored.startsWith(prefix) || handled.contains(stored) || stored == ownBackupKey)
            continue;
        const auto value = m_defaults.stored(stored);
        if (!value)
            continue;
        Recovered kept;
        kept.scanValue(value->bytes, {}, ofNotes);
        if (ofNotes ? !notIn(m_notes, kept.notes).isEmpty() : !notIn(m_categories, kept.categories).isEmpty())
            found.append(stored);
    }
    return found;
}

void NoteStore::findKeptNoteCopies()
{
    if (m_keptNoteCopiesFound || m_notesState.unread || isLoading())
        return;
    m_keptNoteCopiesFound = true;
    const QStringList handled = handledCopies();
    m_keptNoteBackups.append(keptBackupsWithMore(notesKey, m_keptNotesBackupKey, true, handled));
    if (const QString path = m_defaults.path(); !path.isEmpty() && path != QLatin1String(":memory:")) {
        for (const QString &file : setAsideFiles(m_defaults.path())) {
            if (handled.contains(QFileInfo(file).fileName()))
                continue;
            const Recovered found = scanSetAside(file);
            if (!notIn(m_notes, found.notes).isEmpty() || !notIn(m_categories, found.categories).isEmpty())
                m_keptFiles.append(file);
        }
    }
    if (!m_keptNoteBackups.isEmpty() || !m_keptFiles.isEmpty())
        emit recoveryChanged();
}

void NoteStore::findKeptCategoryCopies()
{
    if (m_keptCategoryCopiesFound || m_categoriesState.unread)
        return;
    m_keptCategoryCopiesFound = true;
    m_keptCategoryBackups.append(keptBackupsWithMore(categoriesKey, m_keptCategoriesBackupKey, false, handledCopies()));
    if (!m_keptCategoryBackups.isEmpty())
        emit recoveryChanged();
}

// The names of every kept copy offered now (backup keys, file names of damaged files set
// aside), which stop being offered.
QStringList NoteStore::takeKeptCopyNames()
{
    QStringList names = m_keptNoteBackups + m_keptCategoryBackups;
    for (const QString &file : std::as_const(m_keptFiles))
        names << QFileInfo(file).fileName();
    for (QString *backup : { &m_keptNotesBackupKey, &m_keptCategoriesBackupKey }) {
        if (!backup->isEmpty())
            names << *backup;
        backup->clear();
    }
    m_keptNoteBackups.clear();
    m_keptCategoryBackups.clear();
    m_keptFiles.clear();
    return names;
}

QVariantMap NoteStore::recover()
{
    finishLoading();
    Recovered found;
    bool notesKept = false;
    bool categoriesKept = false;
    if (m_keptNotes) {
        found.scanValue(m_keptNotes->bytes, m_keptNotes->parts, true);
        m_keptNotes.reset();
        notesKept = true;
    }
    if (m_keptCategories) {
        found.scanValue(m_keptCategories->bytes, m_keptCategories->parts, false);
        m_keptCategories.reset();
        categoriesKept = true;
    }
    for (const QString &key : m_keptNoteBackups + m_keptCategoryBackups) {
        if (const auto stored = m_defaults.stored(key))
            found.scanValue(stored->bytes, {}, key.startsWith(QLatin1String(notesKey)));
    }
    int skipped = found.unread;
    for (const QString &file : std::as_const(m_keptFiles)) {
        const Recovered inFile = scanSetAside(file);
        found.notes.append(inFile.notes);
        found.categories.append(inFile.categories);
    }
    // Every copy read now is handled: recorded with the save that adds what it held.
    markHandled(takeKeptCopyNames());

    const QList<Note> notes = notIn(m_notes, found.notes);
    for (const Note &note : notes) {
        m_notes.append(note);
        m_derived.append(Derived {});
        partInserted(m_notes.size() - 1);
        emit noteInserted(int(m_notes.size() - 1));
    }
    // A list found unreadable is saved even when nothing came back, so that the unreadable
    // value is backed up and replaced.
    if (!notes.isEmpty() || notesKept)
        m_notesState.unsaved = true;
    if (!notes.isEmpty())
        emit notesChanged();
    const QList<Category> categories = notIn(m_categories, found.categories);
    m_categories.append(categories);
    if (!categories.isEmpty() || categoriesKept)
        m_categoriesState.unsaved = true;
    if (!categories.isEmpty())
        emit categoriesChanged();
    emit recoveryChanged();
    saveUnsaved();
    qCInfo(lcNoteStore, "recovered %lld notes and %lld categories; %d elements could not be read",
           qlonglong(notes.size()), qlonglong(categories.size()), skipped);
    return { { QStringLiteral("notes"), int(notes.size()) },
             { QStringLiteral("categories"), int(categories.size()) },
             { QStringLiteral("skipped"), skipped } };
}

void NoteStore::dismissKeptCopies()
{
    // This run's unreadable values stay where they are and are backed up before the next
    // save writes over them; that backup is recorded as handled with it.
    m_keptNotes.reset();
    m_keptCategories.reset();
    markHandled(takeKeptCopyNames());
    emit recoveryChanged();
    if (m_handledToWrite)
        saveUnsaved();
}

void NoteStore::addCategory(const Category &category)
{
    m_categories.append(category);
    emit categoriesChanged();
    saveCategories();
}

namespace {

// Whether a stored part is exactly `text`.
bool isPart(QByteArrayView part, const char *text)
{
    return part == QByteArrayView(text);
}

} // namespace

template <typename T, typename Decode>
std::optional<QList<T>> NoteStore::readList(const char *key, Decode decode, std::optional<Unreadable> &unreadable,
                                            std::optional<Unreadable> &kept, ListState &state,
                                            std::optional<DefaultsStore::Stored> *decodedFrom)
{
    bool readable = true;
    auto stored = m_defaults.stored(QString::fromLatin1(key), &readable);
    state.unread = !readable;
    if (!readable)
        return std::nullopt; // nothing known: keep whatever was known before
    if (!stored) {
        unreadable.reset();
        return std::nullopt;
    }
    if (stored->type == int(DefaultsStore::Type::Data)) {
        auto decoded = decode(stored->bytes);
        if (decoded.ok()) {
            unreadable.reset();
            if (decodedFrom)
                *decodedFrom = std::move(stored);
            return std::move(decoded.value);
        }
        qCWarning(lcNoteStore, "the stored \"%s\" cannot be read: %s", key, qPrintable(decoded.error.toString()));
    } else {
        qCWarning(lcNoteStore, "the stored \"%s\" has a type this version does not know (%d)", key, stored->type);
    }
    // Left in place (the list in memory stays as it is), but kept for a backup before the
    // next save writes over it, and for recover().
    // A value kept in parts is kept as its parts: recover() reads them one by one.
    unreadable = stored->parts.isEmpty() ? Unreadable { stored->type, stored->bytes, {} }
                                         : Unreadable { stored->type, {}, stored->parts };
    kept = unreadable;
    emit recoveryChanged();
    return std::nullopt;
}

// Notes kept one per part ("[", note, ",", note, ..., "]") are read batch by batch and
// decoded, and folded for search, on two threads as they come, so the whole stored list is
// never in memory at once and only the parts' ids are kept for the next save. Anything
// else (an older single value, a part that does not decode) is read as one value, which
// names the fault.
class NoteStore::PartsDecoder
{
public:
    // Appends the notes among `parts`, the next parts of a stored list, to `notes`, with
    // their search texts prepared, decoding on two threads; false when the parts are not
    // those of a list of notes or one does not decode.
    bool take(const QList<QByteArrayView> &parts, QList<Note> &notes, QList<Derived> &derived)
    {
        m_elements.clear();
        for (QByteArrayView part : parts) {
            if (m_closed)
                return false;
            if (m_index == 0) {
                if (!isPart(part, "["))
                    return false;
            } else if (m_index % 2 == 1) {
                m_elements.append(part);
            } else if (isPart(part, "]")) {
                m_closed = true;
            } else if (!isPart(part, ",")) {
                return false;
            }
            ++m_index;
        }
        const qsizetype base = notes.size();
        const qsizetype count = m_elements.size();
        if (notes.capacity() < base + count) {
            notes.reserve(std::max(base + count, 2 * notes.capacity()));
            derived.reserve(notes.capacity());
        }
        notes.resize(base + count);
        derived.resize(base + count);
        Note *noteOut = notes.data() + base;
        Derived *derivedOut = derived.data() + base;
        std::atomic<bool> ok = true;
        const auto decodeRange = [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to && ok.load(std::memory_order_relaxed); ++i) {
                auto decoded = StoredForm::decodeNote(m_elements[i]);
                if (!decoded.ok()) {
                    ok = false;
                    return;
                }
                noteOut[i] = std::move(*decoded.value);
                fillFolded(derivedOut[i], noteOut[i]);
            }
        };
        if (count < 2 * minNotesPerBatchThread || QThread::idealThreadCount() < 2) {
            decodeRange(0, count);
        } else {
            std::thread helper(decodeRange, count / 2, count);
            decodeRange(0, count / 2);
            helper.join();
        }
        return ok.load();
    }

    // Whether the parts taken so far are a whole list of at least one note.
    bool isComplete() const { return m_closed && m_index > 2; }

private:
    qsizetype m_index = 0; // of the next part in the whole list
    bool m_closed = false;
    QList<QByteArrayView> m_elements;
};

std::optional<NoteStore::LoadedNotes> NoteStore::readNotes()
{
    LoadedNotes loaded;
    PartsDecoder decoder;
    const auto consume = [&](const QList<QByteArrayView> &parts, const QList<qint64> &ids) {
        loaded.partIds.append(ids);
        return decoder.take(parts, loaded.notes, loaded.derived);
    };
    const auto read = m_defaults.readParts(QString::fromLatin1(notesKey), consume);
    if (read == DefaultsStore::PartsRead::Unreadable) {
        m_notesState.unread = true;
        return std::nullopt; // nothing known: keep whatever was known before
    }
    if (read == DefaultsStore::PartsRead::Read && decoder.isComplete()) {
        m_notesState.unread = false;
        m_unreadableNotes.reset();
        return loaded;
    }
    std::optional<DefaultsStore::Stored> stored;
    auto whole =
        readList<Note>(notesKey, StoredForm::decodeNotes, m_unreadableNotes, m_keptNotes, m_notesState, &stored);
    if (!whole)
        return std::nullopt;
    const qsizetype n = whole->size();
    return LoadedNotes { std::move(*whole), QList<Derived>(n), {}, std::move(stored) };
}

namespace {

// The parts a list of notes is kept in ("[", note, ",", note, ..., "]") cut out of the
// whole array `json`, so that they join to exactly its bytes; nothing when the array has
// anything between its elements that the parts could not hold (spaces, line breaks).
QList<QByteArrayView> notePartsOf(QByteArrayView json)
{
    const qsizetype n = json.size();
    if (n < 2 || json[0] != '[' || json[n - 1] != ']')
        return {};
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    QList<QByteArrayView> parts { json.first(1) };
    const auto element = [&](qsizetype from, qsizetype to) {
        if (to <= from || isSpace(json[from]) || isSpace(json[to - 1]))
            return false;
        parts.append(json.sliced(from, to - from));
        return true;
    };
    qsizetype start = 1;
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 1; i < n - 1; ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth-- == 0)
                return {};
        } else if (c == ',' && depth == 0) {
            if (!element(start, i))
                return {};
            parts.append(json.sliced(i, 1));
            start = i + 1;
        }
    }
    if (inString || depth != 0)
        return {};
    if (start == n - 1 && parts.size() > 1)
        return {}; // a comma before the end
    if (start < n - 1 && !element(start, n - 1))
        return {};
    parts.append(json.last(1));
    return parts;
}

} // namespace

// An older store keeps the notes in one value, which every start reads and decodes whole
// on the GUI thread. The first load that can write keeps them in parts instead, in one
// transaction: the old value stays until the parts commit, and the parts join to its very
// bytes. Later starts read them note by note in the background, and saves write only
// what changed.
void NoteStore::storeInParts(LoadedNotes &loaded)
{
    const std::optional<DefaultsStore::Stored> whole = std::move(loaded.whole);
    loaded.whole.reset();
    const qsizetype n = loaded.notes.size();
    if (!whole || n == 0 || whole->type != int(DefaultsStore::Type::Data)
        || m_defaults.failure() != DefaultsStore::Failure::None)
        return;
    const QList<QByteArrayView> parts = notePartsOf(whole->bytes);
    // Kept as it is when its bytes cannot be cut into one part per note, and when they
    // already are in that many parts (one that does not decode alone, say): writing it
    // again would change nothing.
    if (parts.size() != partCount(n) || whole->parts.size() == parts.size())
        return;
    QList<qint64> ids(parts.size(), -1);
    const auto bytesOf = [&](qsizetype i) { return parts[i].toByteArray(); };
    // A long list is written on another thread while the window keeps drawing, as a large
    // save is.
    bool written;
    if (whole->bytes.size() >= offThreadSaveUnits) {
        m_saving = true;
        emit savingChanged();
        written = m_defaults.setDataPartsOffThread(QString::fromLatin1(notesKey), ids, bytesOf);
        m_saving = false;
        emit savingChanged();
    } else {
        written = m_defaults.setDataParts(QString::fromLatin1(notesKey), ids, bytesOf);
    }
    if (!written) {
        qCWarning(lcNoteStore, "could not keep the stored notes in parts; they stay in one value");
        return;
    }
    loaded.partIds = std::move(ids);
}

void NoteStore::reserveNotes(qsizetype total)
{
    // Room to add notes without moving every loaded one on the first add.
    const qsizetype room = total + total / 8 + 16;
    if (m_notes.capacity() < room)
        m_notes.reserve(room);
    if (m_derived.capacity() < room)
        m_derived.reserve(room);
}


// A load that reads and decodes on a thread of its own and hands the notes over in
// batches; the GUI thread takes them when told, or waits for them before any change.
struct NoteStore::BackgroundLoad
{
    struct Batch
    {
        QList<Note> notes;
        QList<Derived> derived;
        qsizetype bytes = 0; // stored bytes it was decoded from
    };
    // Shared with the reader, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> batches;
    bool done = false;
    bool complete = false; // the whole stored list was read and decoded
    QList<qint64> ids;
    qsizetype counted = -1; // notes in the stored list, once counted
    std::atomic<bool> cancel = false;
    // The GUI thread's own.
    QByteArray token;
    bool started = false; // the first batch has replaced the list
    qsizetype total = 0; // notes in the stored list, once known
    // The list on screen before the first batch replaced it; it comes back when the rest
    // of the stored list cannot be read.
    LoadedNotes previous;
    std::thread reader;
};

NoteStore::~NoteStore()
{
    if (m_load) {
        m_load->cancel = true;
        m_load->reader.join();
    }
}

int NoteStore::loadingTotal() const
{
    return m_load ? int(m_load->total) : 0;
}

void NoteStore::loadNotesInBackground()
{
    if (m_notesState.unsaved || m_load)
        return;
    const QString key = QString::fromLatin1(notesKey);
    const auto token = m_defaults.partsToken(key);
    if (!token) {
        loadNotes();
        return;
    }
    // About 2,000 notes of 300 characters: quick to decode, so the first ones show soon.
    constexpr qsizetype batchBytes = 1 << 20;
    m_load = std::make_unique<BackgroundLoad>();
    BackgroundLoad *load = m_load.get();
    load->token = *token;
    load->reader = std::thread([this, load, key, path = m_defaults.path()] {
        PartsDecoder decoder;
        const auto consume = [&](const QList<QByteArrayView> &parts, const QList<qint64> &) {
            if (load->cancel)
                return false;
            BackgroundLoad::Batch batch;
            for (QByteArrayView part : parts)
                batch.bytes += part.size();
            if (!decoder.take(parts, batch.notes, batch.derived))
                return false;
            {
                std::lock_guard lock(load->mutex);
                load->batches.push_back(std::move(batch));
            }
            load->changed.notify_all();
            QMetaObject::invokeMethod(this, &NoteStore::takeLoadedNotes, Qt::QueuedConnection);
            return true;
        };
        // Once the parts are counted, the list is made room for in one step: growing it batch
        // by batch would move every note loaded so far, again and again, into fresh memory.
        const auto counted = [&](qsizetype parts) {
            {
                std::lock_guard lock(load->mutex);
                load->counted = std::max<qsizetype>(0, (parts - 1) / 2);
            }
            QMetaObject::invokeMethod(this, &NoteStore::takeLoadedNotes, Qt::QueuedConnection);
        };
        QList<qint64> ids;
        const auto read =
            DefaultsStore::readPartsFromFile(path, key, load->token, consume, ids, batchBytes, counted);
        {
            std::lock_guard lock(load->mutex);
            load->ids = std::move(ids);
            load->complete = read == DefaultsStore::PartsRead::Read && decoder.isComplete();
            load->done = true;
        }
        load->changed.notify_all();
        QMetaObject::invokeMethod(this, &NoteStore::takeLoadedNotes, Qt::QueuedConnection);
    });
    // The first batch is waited for, so that the first frame shows notes. A first batch
    // smaller than a batch is the whole list: its end is waited for as well.
    {
        std::unique_lock lock(load->mutex);
        load->changed.wait(lock, [&] {
            return load->done || (!load->batches.empty() && load->batches.front().bytes >= batchBytes);
        });
    }
    takeBatches(true);
    if (m_load)
        emit loadingChanged();
}

void NoteStore::takeLoadedNotes()
{
    takeBatches(false);
}

void NoteStore::takeBatches(bool firstOnly)
{
    if (!m_load)
        return;
    std::deque<BackgroundLoad::Batch> taken;
    bool done = false;
    qsizetype counted = -1;
    {
        std::lock_guard lock(m_load->mutex);
        if (firstOnly && !m_load->batches.empty()) {
            taken.push_back(std::move(m_load->batches.front()));
            m_load->batches.pop_front();
        } else {
            taken.swap(m_load->batches);
        }
        done = m_load->done && m_load->batches.empty();
        counted = m_load->counted;
    }
    // Told before the notes it counts join, so that what is shown of the load's progress
    // is never behind the list.
    if (counted > 0 && m_load->total == 0) {
        m_load->total = counted;
        emit loadingChanged();
    }
    for (BackgroundLoad::Batch &batch : taken) {
        if (!m_load->started) {
            m_load->started = true;
            m_load->previous = LoadedNotes { std::move(m_notes), std::move(m_derived), std::move(m_partIds), {} };
            m_notes = std::move(batch.notes);
            m_derived = std::move(batch.derived);
            m_partIds.clear(); // known once the whole list is read
            if (m_load->total > 0)
                reserveNotes(m_load->total);
            emit notesReset();
            emit notesChanged();
            continue;
        }
        if (m_load->total > 0)
            reserveNotes(m_load->total);
        const int position = int(m_notes.size());
        const int count = int(batch.notes.size());
        m_notes.append(std::move(batch.notes));
        m_derived.append(std::move(batch.derived));
        emit notesAppended(position, count);
        emit notesChanged();
    }
    if (!done)
        return;
    m_load->reader.join();
    const std::unique_ptr<BackgroundLoad> load = std::move(m_load);
    const qsizetype n = m_notes.size();
    if (load->complete && load->ids.size() == partCount(n)) {
        m_notesState.unread = false;
        m_unreadableNotes.reset();
        m_partIds = load->ids;
        m_defaults.adoptParts(QString::fromLatin1(notesKey), load->token, m_partIds);
        reserveNotes(n);
    } else {
        // Nothing of a partly read list stays: the list that was on screen before comes
        // back. Then the list is read as loadNotes() does, which names any fault and leaves
        // the list as it is when the stored one cannot be read.
        if (load->started) {
            m_notes = std::move(load->previous.notes);
            m_derived = std::move(load->previous.derived);
            m_partIds = std::move(load->previous.partIds);
            emit notesReset();
            emit notesChanged();
        }
        loadNotes();
    }
    emit loadingChanged();
}

void NoteStore::finishLoading()
{
    if (!m_load)
        return;
    {
        std::unique_lock lock(m_load->mutex);
        m_load->changed.wait(lock, [&] { return m_load->done; });
    }
    takeLoadedNotes();
}

void NoteStore::loadNotes()
{
    finishLoading();
    // Unsaved changes are newer than what is stored.
    if (!m_notesState.unsaved) {
        if (auto loaded = readNotes()) {
            if (loaded->whole)
                storeInParts(*loaded);
            replaceNotes(std::move(*loaded));
        }
    }
    findKeptNoteCopies();
}

// Takes a list read from the store; every note's search texts are prepared before the
// first keystroke.
void NoteStore::replaceNotes(LoadedNotes &&loaded)
{
    m_notes = std::move(loaded.notes);
    m_derived = std::move(loaded.derived);
    const qsizetype n = m_notes.size();
    // Part ids are known only for a list read part by part.
    m_partIds = loaded.partIds.size() == partCount(n) ? std::move(loaded.partIds) : QList<qint64>(partCount(n), -1);
    reserveNotes(n);
    prepareSearch();
    emit notesReset();
    emit notesChanged();
}

void NoteStore::loadCategories()
{
    if (m_categoriesState.unsaved) {
        findKeptCategoryCopies();
        return;
    }
    auto loaded = readList<Category>(categoriesKey, StoredForm::decodeCategories, m_unreadableCategories,
                                     m_keptCategories, m_categoriesState);
    if (loaded) {
        m_categories = std::move(*loaded);
        emit categoriesChanged();
    }
    findKeptCategoryCopies();
}
