#pragma once

#include "defaultsstore.h"
#include "note.h"
#include "searchindex.h"
#include "storedparts.h"

#include <QList>

#include <optional>

// What was read of the stored notes.
struct LoadedNotes
{
    QList<Note> notes;
    QList<SearchIndex::Entry> entries; // parallel to `notes`, empty entries where not folded yet
    QList<qint64> partIds; // see StoredParts; empty when not known
    // The stored value, when it was read whole rather than note by note.
    std::optional<DefaultsStore::Stored> whole;
};

// Notes kept one per part (see StoredParts) are read batch by batch and decoded, and folded
// for search, on two threads as they come, so the whole stored list is never in memory at
// once and only the parts' ids are kept for the next save. Anything else (an older single
// value, a part that does not decode) is read as one value, which names the fault.
class NotePartsDecoder
{
public:
    // Appends the notes among `parts`, the next parts of a stored list, to `notes`, with
    // their search texts prepared in `entries`, decoding on two threads; false when the
    // parts are not those of a list of notes or one does not decode.
    bool take(const QList<QByteArrayView> &parts, QList<Note> &notes, QList<SearchIndex::Entry> &entries);
    // Whether the parts taken so far are a whole list of at least one note.
    bool isComplete() const { return m_reader.isComplete(); }

private:
    StoredParts::Reader m_reader;
    QList<QByteArrayView> m_elements;
};
