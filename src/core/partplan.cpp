#include "partplan.h"

#include <algorithm>
#include <utility>

qint64 PartPlan::freshSeq(qsizetype index, qsizetype count)
{
    return index + 1 < count ? qint64(index) * gap : std::max(qint64(index) * gap, lastSeq);
}

std::optional<QList<PartPlan::Step>> PartPlan::changes(const QList<qint64> &stored, const QList<qint64> &ids)
{
    const QList<qint64> &old = stored;
    const qsizetype n = old.size();
    const qsizetype m = ids.size();
    // Each run of new parts between two kept ones replaces the stored parts between them.
    struct Run
    {
        qsizetype newFrom, newTo; // new parts [newFrom, newTo)
        qsizetype oldFrom, oldTo; // stored parts [oldFrom, oldTo)
    };
    QList<Run> runs;
    qsizetype cursor = 0; // in `old`: past the last kept part
    qsizetype newFrom = 0;
    bool anyKept = false;
    for (qsizetype i = 0; i < m; ++i) {
        const qint64 id = ids[i];
        if (id < 0 || cursor >= n || id < old[cursor])
            continue;
        // Usually the very next stored part; else further on, or not stored (any more).
        qsizetype at = cursor;
        if (old[at] != id) {
            at = std::lower_bound(old.cbegin() + cursor, old.cend(), id) - old.cbegin();
            if (at >= n || old[at] != id)
                continue;
        }
        if (i > newFrom || at > cursor)
            runs.append({ newFrom, i, cursor, at });
        newFrom = i + 1;
        cursor = at + 1;
        anyKept = true;
    }
    if (!anyKept)
        return std::nullopt;
    if (m > newFrom || n > cursor)
        runs.append({ newFrom, m, cursor, n });

    // The seqs a run's inserted parts go between: after the last stored part it reuses (or
    // the kept part before it), before the kept part after it. A run at either end has no
    // neighbour there and takes room a gap per part beyond the other side.
    const auto bounds = [&](const Run &r, qsizetype reused) {
        const qsizetype inserted = (r.newTo - r.newFrom) - reused;
        const qint64 low = reused > 0 ? old[r.oldFrom + reused - 1]
                         : r.oldFrom > 0 ? old[r.oldFrom - 1]
                                         : (r.oldTo < n ? old[r.oldTo] : 0) - gap * (inserted + 1);
        const qint64 high = r.oldTo < n ? old[r.oldTo] : low + gap * (inserted + 1);
        return std::make_pair(low, high);
    };
    // Room for every insertion is checked before anything is planned.
    for (const Run &r : std::as_const(runs)) {
        const qsizetype reused = std::min(r.newTo - r.newFrom, r.oldTo - r.oldFrom);
        const qsizetype inserted = (r.newTo - r.newFrom) - reused;
        const auto [low, high] = bounds(r, reused);
        if (inserted > 0 && high - low <= inserted)
            return std::nullopt;
    }

    QList<Step> steps;
    for (const Run &r : std::as_const(runs)) {
        const qsizetype reused = std::min(r.newTo - r.newFrom, r.oldTo - r.oldFrom);
        const qsizetype inserted = (r.newTo - r.newFrom) - reused;
        // A run either drops stored parts or inserts new ones, never both.
        for (qsizetype j = r.oldFrom + reused; j < r.oldTo; ++j)
            steps.append({ Step::Delete, old[j], -1 });
        for (qsizetype j = 0; j < reused; ++j)
            steps.append({ Step::Update, old[r.oldFrom + j], r.newFrom + j });
        // Evenly spaced when room is short; otherwise one gap apart, which keeps room free
        // after them for the next insertion at the same place.
        const auto [low, high] = bounds(r, reused);
        const bool roomy = (high - low) / (inserted + 1) > gap;
        for (qsizetype j = 0; j < inserted; ++j) {
            const qint64 seq = roomy ? low + gap * (j + 1) : low + (high - low) / (inserted + 1) * (j + 1);
            steps.append({ Step::Insert, seq, r.newFrom + reused + j });
        }
    }
    return steps;
}
