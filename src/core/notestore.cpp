#include "notestore.h"

#include "defaultsstore.h"
#include "storedform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <bit>
#include <memory>
#include <mutex>
#include <thread>

#include <algorithm>
#include <numeric>

Q_LOGGING_CATEGORY(lcNoteStore, "plovi.notestore")

namespace {

// For each UTF-16 unit whose full case folding is one unit, where neither the unit nor its
// folded form can be changed by composing normalization or combine with a neighbour (both
// are "yes" for the composed quick check and combine with nothing before them): the folded
// unit. 0 for every other unit. A text made of such units alone folds unit by unit and is
// already composed; the table is taken from ICU itself, so the shortcut cannot disagree
// with the full path.
struct SimpleFolding
{
    std::unique_ptr<char16_t[]> map;
    // For each folded unit, the other units that fold to it.
    QHash<char16_t, QVarLengthArray<char16_t, 2>> others;
};

const SimpleFolding &simpleFolding()
{
    static const SimpleFolding folding = [] {
        SimpleFolding result { std::make_unique<char16_t[]>(0x10000), {} };
        char16_t *map = result.map.get();
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
        if (U_FAILURE(status))
            return result;
        const auto stable = [&](UChar c) {
            UErrorCode st = U_ZERO_ERROR;
            return u_getCombiningClass(c) == 0 && unorm2_quickCheck(nfc, &c, 1, &st) == UNORM_YES
                && U_SUCCESS(st);
        };
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const UChar unit = UChar(c);
            UChar folded[4];
            UErrorCode st = U_ZERO_ERROR;
            const int32_t length = u_strFoldCase(folded, 4, &unit, 1, U_FOLD_CASE_DEFAULT, &st);
            if (U_FAILURE(st) || length != 1 || QChar::isSurrogate(folded[0]) || folded[0] == 0)
                continue;
            if (stable(unit) && stable(folded[0])) {
                map[c] = char16_t(folded[0]);
                if (map[c] != c)
                    result.others[map[c]].append(char16_t(c));
            }
        }
        return result;
    }();
    return folding;
}

const char16_t *simpleFoldTable()
{
    return simpleFolding().map.get();
}

// The units that fold to `folded` one to one.
QVarLengthArray<char16_t, 4> unitsFoldingTo(char16_t folded)
{
    const SimpleFolding &folding = simpleFolding();
    QVarLengthArray<char16_t, 4> units;
    if (folding.map[folded] == folded)
        units.append(folded);
    if (const auto it = folding.others.constFind(folded); it != folding.others.cend())
        units.append(it->constData(), it->size());
    return units;
}

} // namespace

NoteQuery::NoteQuery(const QString &text) : m_empty(text.isEmpty()), m_folded(NoteStore::fold(text))
{
    if (m_folded.isEmpty())
        return;
    m_firstUnits = unitsFoldingTo(m_folded.front().unicode());
    m_lastUnits = unitsFoldingTo(m_folded.back().unicode());
}

bool NoteStore::foldsInPlace(QStringView text)
{
    const char16_t *table = simpleFoldTable();
    for (const QChar c : text) {
        if (!table[c.unicode()])
            return false;
    }
    return true;
}

namespace {

// Whether a match that ends at `end` ends where a character ends: "cafe" is not in "café"
// even when the accent is a combining mark of its own.
bool endsACharacter(QStringView text, qsizetype end)
{
    if (end >= text.size())
        return true;
    char32_t next = text[end].unicode();
    if (QChar::isHighSurrogate(next) && end + 1 < text.size())
        next = QChar::surrogateToUcs4(char16_t(next), text[end + 1].unicode());
    return !QChar::isMark(next);
}

// Tries `matchAt` at the places of `text` up to `last` where one of `firstUnits` stands and
// one of `lastUnits` stands `length` - 1 units further on, eight places at a time, moving
// `at` past the places tried; true as soon as `matchAt` is. The caller tries the last few
// places (fewer than eight) itself.
template <typename MatchAt>
bool scanCandidates(const char16_t *text, qsizetype &at, qsizetype last, qsizetype length,
                    const QVarLengthArray<char16_t, 4> &firstUnits, const QVarLengthArray<char16_t, 4> &lastUnits,
                    MatchAt matchAt)
{
#if defined(__SSE2__)
    const auto anyOf = [](__m128i block, const QVarLengthArray<char16_t, 4> &units) {
        __m128i found = _mm_setzero_si128();
        for (char16_t unit : units)
            found = _mm_or_si128(found, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(unit))));
        return found;
    };
    for (; at + 8 <= last + 1; at += 8) {
        __m128i found = anyOf(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at)), firstUnits);
        if (length > 1)
            found = _mm_and_si128(
                found, anyOf(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + length - 1)), lastUnits));
        unsigned mask = unsigned(_mm_movemask_epi8(found));
        while (mask) {
            const int bit = std::countr_zero(mask);
            if (matchAt(at + bit / 2))
                return true;
            mask &= ~(3u << bit);
        }
    }
#else
    Q_UNUSED(text);
    Q_UNUSED(at);
    Q_UNUSED(last);
    Q_UNUSED(length);
    Q_UNUSED(firstUnits);
    Q_UNUSED(lastUnits);
    Q_UNUSED(matchAt);
#endif
    return false;
}

} // namespace

bool NoteQuery::matches(QStringView foldedText) const
{
    if (m_empty || m_folded.isEmpty())
        return true;
    const QStringView query(m_folded);
    const qsizetype m = query.size();
    const qsizetype last = foldedText.size() - m;
    if (last < 0)
        return false;
    const char16_t *text = foldedText.utf16();
    const char16_t *q = query.utf16();
    const auto matchAt = [&](qsizetype at) {
        return std::equal(q + 1, q + m, text + at + 1) && endsACharacter(foldedText, at + m);
    };
    // Candidates are the places where both the query's first and its last unit are found;
    // the rest of the query is compared only there.
    qsizetype at = 0;
    if (m > 1 && scanCandidates(text, at, last, m, { q[0] }, { q[m - 1] }, matchAt))
        return true;
    // Elsewhere (and for the last few places) candidates are found by the first unit, a
    // vectorised scan of its own.
    const QChar firstChar(q[0]);
    for (; at <= last; ++at) {
        at = foldedText.indexOf(firstChar, at);
        if (at < 0 || at > last)
            return false;
        if (matchAt(at))
            return true;
    }
    return false;
}

bool NoteQuery::matchesInPlace(QStringView text) const
{
    if (m_empty || m_folded.isEmpty())
        return true;
    const qsizetype m = m_folded.size();
    const qsizetype last = text.size() - m;
    if (last < 0 || m_firstUnits.isEmpty() || m_lastUnits.isEmpty())
        return false;
    const char16_t *table = simpleFoldTable();
    const char16_t *t = text.utf16();
    const auto *q = reinterpret_cast<const char16_t *>(m_folded.utf16());
    const auto matchAt = [&](qsizetype at) {
        for (qsizetype j = 1; j < m; ++j) {
            if (table[t[at + j]] != q[j])
                return false;
        }
        return at + m >= text.size() || !QChar::isMark(table[t[at + m]]);
    };
    // Candidates are the places where a unit that folds to the query's first unit, and one
    // that folds to its last, are found.
    qsizetype at = 0;
    if (scanCandidates(t, at, last, m, m_firstUnits, m_lastUnits, matchAt))
        return true;
    for (; at <= last; ++at) {
        if (table[t[at]] == q[0] && matchAt(at))
            return true;
    }
    return false;
}

QString NoteStore::fold(const QString &text)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // Plain ASCII needs at most lower-casing, and most text needs nothing: share it.
    qsizetype i = 0;
    bool hasUpper = false;
    for (; i < size && begin[i] < 0x80; ++i)
        hasUpper = hasUpper || (begin[i] >= 'A' && begin[i] <= 'Z');
    if (i == size) {
        if (!hasUpper)
            return text;
        QString lower = text;
        char16_t *out = reinterpret_cast<char16_t *>(lower.data());
        for (qsizetype k = 0; k < size; ++k) {
            if (out[k] >= 'A' && out[k] <= 'Z')
                out[k] = char16_t(out[k] + ('a' - 'A'));
        }
        return lower;
    }
    // Most other text (Cyrillic, Greek, CJK, precomposed Latin) folds unit by unit; the
    // copy is made only when a unit changes.
    {
        const char16_t *table = simpleFoldTable();
        QString result = text;
        char16_t *out = nullptr;
        qsizetype k = 0;
        for (; k < size; ++k) {
            const char16_t unit = begin[k];
            const char16_t folded = table[unit];
            if (!folded)
                break;
            if (folded != unit) {
                if (!out)
                    out = reinterpret_cast<char16_t *>(result.data());
                out[k] = folded;
            }
        }
        if (k == size)
            return result;
    }
    // Full case folding (ß and "ss", ﬁ and "fi" compare equal), then the composed normal
    // form, so that a precomposed é and e with a combining accent compare equal too.
    UErrorCode status = U_ZERO_ERROR;
    QString folded(size + size / 8 + 8, Qt::Uninitialized);
    int32_t length = u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), int32_t(folded.size()), begin,
                                   int32_t(size), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        folded.resize(length);
        length = u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), length, begin, int32_t(size),
                               U_FOLD_CASE_DEFAULT, &status);
    }
    if (U_FAILURE(status))
        return text.toCaseFolded();
    folded.resize(length);
    // Text that folding leaves as it is (lower-case Cyrillic, CJK) shares the original.
    if (length == size && QStringView(folded) == QStringView(text)
        && unorm2_spanQuickCheckYes(unorm2_getNFCInstance(&status), begin, int32_t(size), &status) == size
        && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    const auto *chars = reinterpret_cast<const UChar *>(folded.constData());
    if (U_FAILURE(status) || unorm2_spanQuickCheckYes(nfc, chars, length, &status) == length || U_FAILURE(status))
        return folded;
    QString composed(length + 8, Qt::Uninitialized);
    int32_t composedLength = unorm2_normalize(nfc, chars, length, reinterpret_cast<UChar *>(composed.data()),
                                              int32_t(composed.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        composed.resize(composedLength);
        composedLength = unorm2_normalize(nfc, chars, length, reinterpret_cast<UChar *>(composed.data()),
                                          composedLength, &status);
    }
    if (U_FAILURE(status))
        return folded;
    composed.resize(composedLength);
    return composed;
}

NoteStore::NoteStore(QObject *parent) : NoteStore(DefaultsStore::standard(), parent) { }

namespace {

// Retries of a failed save start soon and back off, so a long outage costs little.
constexpr int firstRetryDelayMs = 1000;
constexpr int longestRetryDelayMs = 30000;

// The top-level elements of a JSON array, found by its brackets, quotes and commas alone,
// so that one element with bad bytes (invalid UTF-8, a stray character) does not hide the
// others. Nothing when the bytes do not start an array.
QList<QByteArrayView> arrayElements(QByteArrayView json)
{
    QList<QByteArrayView> elements;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto add = [&](qsizetype from, qsizetype to) {
        while (from < to && isSpace(json[from]))
            ++from;
        while (to > from && isSpace(json[to - 1]))
            --to;
        if (to > from)
            elements.append(json.sliced(from, to - from));
    };
    qsizetype i = 0;
    const qsizetype n = json.size();
    while (i < n && isSpace(json[i]))
        ++i;
    if (i >= n || json[i] != '[')
        return elements;
    qsizetype start = ++i;
    int depth = 0;
    bool inString = false;
    for (; i < n; ++i) {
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
            if (depth == 0) {
                add(start, i);
                return elements;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            add(start, i);
            start = i + 1;
        }
    }
    add(start, n); // cut off before its end
    return elements;
}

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

// The items of a kept copy that decode one by one and whose id `list` does not have yet,
// in stored order; `skipped` counts the elements that do not decode.
template <typename T, typename Decode>
QList<T> recoverable(const QList<T> &list, QByteArrayView kept, Decode decode, int &skipped)
{
    QSet<QUuid> ids;
    for (const T &item : list)
        ids.insert(idOf(item));
    QList<T> found;
    for (QByteArrayView element : arrayElements(kept)) {
        auto decoded = decode(element);
        if (!decoded.ok()) {
            ++skipped;
            continue;
        }
        if (ids.contains(idOf(*decoded.value)))
            continue;
        ids.insert(idOf(*decoded.value));
        found.append(std::move(*decoded.value));
    }
    return found;
}

} // namespace

NoteStore::NoteStore(DefaultsStore &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_categories(Category::builtIns())
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &NoteStore::saveUnsaved);
    connect(&m_defaults, &DefaultsStore::writeStatusChanged, this, &NoteStore::updateStorageStatus);
    // Whatever could not be saved yet gets one more try before the process ends.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &NoteStore::retrySaving);
    m_lastProblem = storageProblem();
    m_lastUnsaved = hasUnsavedChanges();
    // A store that cannot write from the start (read-only folder, full disk) is tried
    // again in the background, so its notice goes once writing works.
    if (m_lastProblem != StorageProblem::None && m_lastProblem != StorageProblem::NewerVersion) {
        m_retryDelayMs = firstRetryDelayMs;
        m_retryTimer.start(m_retryDelayMs);
    }
}

// Folds every note's title and body ahead of the first search, spread over the cores, so
// that the first keystroke costs what any later one does.
void NoteStore::prepareSearch()
{
    const qsizetype count = m_notes.size();
    const int threads = std::max(1, std::min(QThread::idealThreadCount(), int(count / 2048)));
    const auto prepare = [this](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            Derived &d = m_derived[i];
            if (!d.prepared)
                fillFolded(d, m_notes[i]);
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

void NoteStore::fillFolded(Derived &d, const Note &note)
{
    d.foldedTitle = foldsInPlace(note.title) ? QString() : fold(note.title);
    d.foldedContent = foldsInPlace(note.content) ? QString() : fold(note.content);
    // A text that folds to a null string (an empty one) is read in place as well.
    d.prepared = true;
}

const NoteStore::Derived &NoteStore::derived(int position) const
{
    Derived &d = m_derived[position];
    if (!d.prepared)
        fillFolded(d, m_notes[position]);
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
    const Derived &d = derived(position);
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

bool NoteStore::saveList(const char *key, QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf,
                         std::optional<Unreadable> &unreadable)
{
    QList<DefaultsStore::Write> writes;
    QString backupKey;
    if (unreadable) {
        // Never write over a stored list we could not read without keeping its bytes, in
        // the same transaction: both commit or neither does.
        backupKey = QStringLiteral("%1.unreadable.%2")
                        .arg(QLatin1String(key), QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzzZ")));
        writes.append({ backupKey, DefaultsStore::Type(unreadable->type), unreadable->bytes });
    }
    if (!m_defaults.setDataParts(QString::fromLatin1(key), ids, bytesOf, writes)) {
        qCWarning(lcNoteStore, "could not save \"%s\"; the change is kept in memory and will be saved again", key);
        return false;
    }
    if (unreadable) {
        qCWarning(lcNoteStore, "the stored \"%s\" could not be read; its %lld bytes were kept under \"%s\"", key,
                  qlonglong(unreadable->bytes.size()), qPrintable(backupKey));
        m_lastBackupKey = backupKey;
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
    finishLoading();
    if (m_notesState.unread && !catchUpUnreadNotes())
        return false;
    // The array is handed over as "[", note, ",", note, ..., "]". Parts stored and unchanged
    // since the last save or load go by their id, so only changed notes are encoded and
    // written, and no note's stored bytes are kept in memory.
    const qsizetype count = partCount(m_notes.size());
    if (m_partIds.size() != count)
        partIdsOutOfStep();
    static const QByteArray open("["), comma(","), close("]");
    const auto bytesOf = [&](qsizetype index) {
        if (index == 0)
            return open;
        if (index == count - 1)
            return close;
        return index % 2 == 0 ? comma : StoredForm::encode(m_notes[(index - 1) / 2]);
    };
    if (!saveList(notesKey, m_partIds, bytesOf, m_unreadableNotes))
        return false;
    m_notesState.unsaved = false;
    return true;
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
    // One failed write is enough for this round: a busy file would only make the next
    // one wait as well.
    bool ok = !m_notesState.unsaved || writeNotes();
    ok = ok && (!m_categoriesState.unsaved || writeCategories());
    ok = ok && m_defaults.retryPendingWrites();
    if (ok && !hasUnsavedChanges()) {
        m_retryTimer.stop();
        m_retryDelayMs = 0;
    } else if (m_defaults.failure() != DefaultsStore::Failure::NewerLayout) {
        m_retryDelayMs = m_retryDelayMs == 0 ? firstRetryDelayMs : std::min(m_retryDelayMs * 2, longestRetryDelayMs);
        m_retryTimer.start(m_retryDelayMs);
    }
    updateStorageStatus();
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

QVariantMap NoteStore::recover()
{
    finishLoading();
    int skipped = 0;
    qsizetype notes = 0;
    qsizetype categories = 0;
    if (m_keptNotes) {
        const QList<Note> found = recoverable(m_notes, m_keptNotes->bytes, StoredForm::decodeNote, skipped);
        for (const Note &note : found) {
            m_notes.append(note);
            m_derived.append(Derived {});
            partInserted(m_notes.size() - 1);
            emit noteInserted(int(m_notes.size() - 1));
        }
        notes = found.size();
        m_keptNotes.reset();
        m_notesState.unsaved = true;
        if (notes)
            emit notesChanged();
    }
    if (m_keptCategories) {
        const QList<Category> found =
            recoverable(m_categories, m_keptCategories->bytes, StoredForm::decodeCategory, skipped);
        m_categories.append(found);
        categories = found.size();
        m_keptCategories.reset();
        m_categoriesState.unsaved = true;
        if (categories)
            emit categoriesChanged();
    }
    emit recoveryChanged();
    saveUnsaved();
    return { { QStringLiteral("notes"), int(notes) },
             { QStringLiteral("categories"), int(categories) },
             { QStringLiteral("skipped"), skipped } };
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
    unreadable = Unreadable { stored->type, stored->bytes };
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
    if (!m_defaults.setDataParts(QString::fromLatin1(notesKey), ids,
                                 [&](qsizetype i) { return parts[i].toByteArray(); })) {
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
    if (m_notesState.unsaved)
        return;
    if (auto loaded = readNotes()) {
        if (loaded->whole)
            storeInParts(*loaded);
        replaceNotes(std::move(*loaded));
    }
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
    if (m_categoriesState.unsaved)
        return;
    auto loaded = readList<Category>(categoriesKey, StoredForm::decodeCategories, m_unreadableCategories,
                                     m_keptCategories, m_categoriesState);
    if (!loaded)
        return;
    m_categories = std::move(*loaded);
    emit categoriesChanged();
}
