#pragma once

// Where the parts of a value kept in parts are stored. Every part is a row of its own
// under a sequence number (its "seq"), and the value is its parts in seq order. Seqs are
// spread apart so that a part inserted between two others fits between their seqs, and a
// save rewrites only the parts that changed, never renumbers the rest. This is pure
// arithmetic on seqs; the rows themselves are written by PartedValues.

#include <QList>
#include <QtGlobal>

#include <optional>

struct PartPlan
{
    // Room left between neighbouring parts, so parts can be inserted between them without
    // renumbering the rest.
    static constexpr qint64 gap = qint64(1) << 20;
    // The seq of the last part when parts are numbered afresh.
    static constexpr qint64 lastSeq = qint64(1) << 62;

    // The seq of part `index` of `count` parts numbered afresh: one gap apart, the last
    // part far off, so that appending before it (the common case: a list growing at its
    // end before its closing bracket) never runs out of room.
    static qint64 freshSeq(qsizetype index, qsizetype count);

    // One row to change: delete the stored part at `seq`, or write new part `part` there
    // (over a stored part, or as a new row).
    struct Step
    {
        enum Kind { Delete, Update, Insert };
        Kind kind;
        qint64 seq;
        qsizetype part; // -1 for Delete
        friend bool operator==(const Step &, const Step &) = default;
    };

    // The rows to change, in the order they must be changed, so that the stored parts
    // `stored` (their seqs, ascending) become the new parts `ids`: one entry per new part,
    // the seq of the stored part it keeps, or -1 for a part to write. Kept parts stay
    // where they are, in the same order; between two kept parts, the stored parts no
    // longer given are overwritten in place by the new ones, the surplus is deleted, and
    // what is left over is inserted between the neighbours' seqs. An id that is no stored
    // seq, or that would put kept parts out of order, is written as a new part.
    // Nothing when every part must be numbered afresh instead: no part is kept, or there
    // is no room left to insert between two neighbours (checked before any step is
    // planned, so a write never stops half way for want of room). One pass over the ids:
    // a save costs no search per part.
    static std::optional<QList<Step>> changes(const QList<qint64> &stored, const QList<qint64> &ids);
};
