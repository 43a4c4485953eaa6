#pragma once

#include "note.h"
#include "notequery.h"

#include <QList>

#include <functional>
#include <optional>

// What the search keeps beside the notes: for each note, folded copies of its title and
// body, made when first needed (or ahead of the first search) and again whenever the case
// rules of the query differ from those they were folded by. Kept parallel to the list of
// notes by the store; a pass over many notes is split across threads (runInRanges()).
class SearchIndex
{
public:
    // What the search keeps of a note: folded copies of the title and body, each null when
    // the text folds in place (see NoteQuery::foldsInPlace()), and the case rules they were
    // folded by (none before they are).
    struct Entry
    {
        QString foldedTitle;
        QString foldedContent;
        std::optional<CaseRules> foldedBy;
    };
    static void fill(Entry &entry, const Note &note, CaseRules rules = NoteQuery::currentRules());

    // The list ops, in step with those on the notes: a new or changed note's entry is
    // empty until first needed.
    void append() { m_entries.append(Entry {}); }
    void append(QList<Entry> &&entries) { m_entries.append(std::move(entries)); }
    void insert(qsizetype position) { m_entries.insert(position, Entry {}); }
    void remove(qsizetype position) { m_entries.removeAt(position); }
    void changed(qsizetype position) { m_entries[position] = Entry {}; }
    void reset(QList<Entry> &&entries) { m_entries = std::move(entries); }
    QList<Entry> take() { return std::move(m_entries); }
    void reserve(qsizetype size)
    {
        if (m_entries.capacity() < size)
            m_entries.reserve(size);
    }

    // Folds every note's title and body ahead of the first search, spread over the cores,
    // so that the first keystroke costs what any later one does.
    void prepare(const QList<Note> &notes);
    // Whether the note at `position` of `notes` (the list this index is kept beside)
    // matches `query`.
    bool matches(const QList<Note> &notes, int position, const NoteQuery &query) const;
    // The positions, ascending, of the notes that match `query` and pass `accept` (when
    // given): among `candidates` (ascending positions) when given, else among all notes.
    // A pass over many notes is split between two threads; `accept` must only read.
    QList<int> matching(const QList<Note> &notes, const NoteQuery &query,
                        const std::function<bool(const Note &)> &accept, const QList<int> *candidates) const;

private:
    // The note's search texts, folded by `rules`.
    const Entry &entry(const QList<Note> &notes, int position, CaseRules rules) const;

    mutable QList<Entry> m_entries; // parallel to the notes
};
