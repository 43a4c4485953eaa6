#include "searchindex.h"

#include "parallelranges.h"

#include <QThread>

#include <algorithm>
#include <numeric>

namespace {

// Below this many notes a second thread costs more than it saves.
constexpr qsizetype minNotesPerThread = 8192;

// Runs `work(from, to, out)` over [0, count) in two halves on two threads when the count is
// large, and joins the halves' outputs in order.
template <typename Work>
QList<int> splitAcrossThreads(qsizetype count, Work work)
{
    if (count < 2 * minNotesPerThread || QThread::idealThreadCount() < 2) {
        QList<int> all;
        work(qsizetype(0), count, all);
        return all;
    }
    QList<int> halves[2];
    // Each half gathers into a list of its own, on its own thread's stack: the two lists'
    // headers side by side would share a cache line between the threads.
    runInRanges(count, 2, [&](int half, qsizetype from, qsizetype to) {
        QList<int> out;
        work(from, to, out);
        halves[half] = std::move(out);
    });
    halves[0].append(halves[1]);
    return halves[0];
}

} // namespace

void SearchIndex::fill(Entry &entry, const Note &note, CaseRules rules)
{
    const auto folded = [rules](const QString &text) {
        return NoteQuery::foldsInPlace(text, rules) ? QString() : NoteQuery::fold(text, rules);
    };
    entry.foldedTitle = folded(note.title);
    entry.foldedContent = folded(note.content);
    // A text that folds to a null string (an empty one) is read in place as well.
    entry.foldedBy = rules;
}

void SearchIndex::prepare(const QList<Note> &notes)
{
    const qsizetype count = notes.size();
    const int threads = std::max(1, std::min(QThread::idealThreadCount(), int(count / 2048)));
    const CaseRules rules = NoteQuery::currentRules();
    runInRanges(count, threads, [&](int, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            Entry &e = m_entries[i];
            if (e.foldedBy != rules)
                fill(e, notes[i], rules);
        }
    });
}

const SearchIndex::Entry &SearchIndex::entry(const QList<Note> &notes, int position, CaseRules rules) const
{
    Entry &e = m_entries[position];
    if (e.foldedBy != rules)
        fill(e, notes[position], rules);
    return e;
}

bool SearchIndex::matches(const QList<Note> &notes, int position, const NoteQuery &query) const
{
    if (query.isEmpty())
        return true;
    const Entry &e = entry(notes, position, query.rules());
    const Note &note = notes[position];
    const auto matches = [&](const QString &text, const QString &folded) {
        return folded.isNull() ? query.matchesInPlace(text) : query.matches(folded);
    };
    return matches(note.title, e.foldedTitle) || matches(note.content, e.foldedContent);
}

QList<int> SearchIndex::matching(const QList<Note> &notes, const NoteQuery &query,
                                 const std::function<bool(const Note &)> &accept, const QList<int> *candidates) const
{
    const auto passes = [&](int p) {
        return (!accept || accept(notes[p])) && matches(notes, p, query);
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
        QList<int> all(notes.size());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return splitAcrossThreads(notes.size(), [&](qsizetype from, qsizetype to, QList<int> &out) {
        for (qsizetype p = from; p < to; ++p) {
            if (passes(int(p)))
                out.append(int(p));
        }
    });
}
