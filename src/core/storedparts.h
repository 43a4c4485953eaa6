#pragma once

#include "note.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The layout in which the note store keeps its list of notes: the parts
// "[", note, ",", note, ..., "]", the part of note i at 2 * i + 1, so that a save rewrites
// only the parts of the notes that changed. An object of this type keeps, for each part,
// the id under which the defaults store keeps it while it is unchanged since the last save
// or load, else -1: saves give unchanged notes by id alone.
class StoredParts
{
public:
    // The parts of a list of `notes` notes: "[" and "]", and the notes with a comma
    // between each two.
    static qsizetype count(qsizetype notes) { return notes == 0 ? 2 : 2 * notes + 1; }
    // The part that holds note `note`.
    static qsizetype partOf(qsizetype note) { return 2 * note + 1; }
    // Part `index` of a list of `count` parts whose notes' parts are `element(note)`.
    template <typename Element>
    static QByteArray part(qsizetype index, qsizetype count, const Element &element)
    {
        static const QByteArray open("["), comma(","), close("]");
        if (index == 0)
            return open;
        if (index == count - 1)
            return close;
        return index % 2 == 0 ? comma : element((index - 1) / 2);
    }
    // The parts of a list whose elements are `elements`, already encoded.
    static QList<QByteArray> layout(const QList<QByteArray> &elements);
    // `notes` as a save leaves them: one part each, for DefaultsStore::setDataParts.
    static QList<QByteArray> of(const QList<Note> &notes);
    // The parts cut out of the whole array `json`, so that they join to exactly its bytes;
    // nothing when the array has anything between its elements that the parts could not
    // hold (spaces, line breaks).
    static QList<QByteArrayView> cut(QByteArrayView json);

    // Checks stored parts, batch by batch, for this layout and hands out the elements.
    class Reader
    {
    public:
        // Replaces `elements` with the elements among `parts`, the next parts of a stored
        // list; false when the parts are not in this layout.
        bool take(const QList<QByteArrayView> &parts, QList<QByteArrayView> &elements);
        // Whether the parts taken so far are a whole list of at least one element.
        bool isComplete() const { return m_closed && m_index > 2; }

    private:
        qsizetype m_index = 0; // of the next part in the whole list
        bool m_closed = false;
    };

    // The ids of an empty list that is not stored.
    StoredParts() : m_ids { -1, -1 } { }
    explicit StoredParts(QList<qint64> ids) : m_ids(std::move(ids)) { }

    QList<qint64> &ids() { return m_ids; }
    const QList<qint64> &ids() const { return m_ids; }
    // Whether the ids are those of a list of `notes` notes.
    bool fits(qsizetype notes) const { return m_ids.size() == count(notes); }
    // Every part of a list of `notes` notes unknown to the store, so that every note is
    // written again.
    void forget(qsizetype notes) { m_ids = QList<qint64>(count(notes), -1); }
    // Not expected: when the ids do not fit a list of `notes` notes, forgets every part,
    // with a warning.
    void keepInStep(qsizetype notes)
    {
        if (!fits(notes))
            outOfStep(notes);
    }
    // Keeps the ids in step with a list that now holds `notes` notes after one was inserted
    // at, removed from, or changed at `position`; when they were not in step before, every
    // part is forgotten, with a warning.
    void inserted(qsizetype position, qsizetype notes);
    void removed(qsizetype position, qsizetype notes);
    void changed(qsizetype position, qsizetype notes);
    // `added` notes appended after the `stored` ones the ids are of (forgotten first when
    // they do not fit `stored`).
    void appended(qsizetype stored, qsizetype added);

private:
    void outOfStep(qsizetype notes);

    QList<qint64> m_ids;
};
