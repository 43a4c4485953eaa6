/*
 * Works out, row by row, which seq a part gets and which steps turn one stored set of parts into
 * another, then compares both with hand-written tables. QTest runs each slot once per row of the
 * table that its `_data` twin fills. For step lists, the result first passes through describe()
 * and nameOf(), which turn it into short texts, so a row can state its expectation as plain
 * strings. Rows share no state.
 */
#include "partplan.h"

#include <QTest>

namespace {

constexpr qint64 G = PartPlan::gap;
constexpr qint64 L = PartPlan::lastSeq;

// A seq as the table below writes it: in gaps, or relative to the last seq.
QString nameOf(qint64 seq)
{
    // Tested before the multiple-of-G case, so a seq near L is named from L even if G divides it
    // too. L + G becomes "L+1G".
    if (seq >= L - 4 * G)
        return seq == L ? QStringLiteral("L") : QStringLiteral("L%1%2G").arg(seq > L ? "+" : "-").arg(qAbs(seq - L) / G);
    // Zero is left out because it would otherwise read "0G". The factor 1 is dropped: G gives "G",
    // -G gives "-G", 2 * G gives "2G".
    if (seq != 0 && seq % G == 0)
        return (qAbs(seq) == G ? QString(seq < 0 ? "-" : "") : QString::number(seq / G)) + QStringLiteral("G");
    return QString::number(seq);
}

QStringList describe(const std::optional<QList<PartPlan::Step>> &steps)
{
    // No plan at all must stay distinct from an empty plan, which means that nothing has to be
    // written and gives an empty list.
    if (!steps)
        return { QStringLiteral("afresh") };
    QStringList lines;
    for (const PartPlan::Step &step : *steps) {
        switch (step.kind) {
        case PartPlan::Step::Delete: lines << QStringLiteral("delete %1").arg(nameOf(step.seq)); break;
        case PartPlan::Step::Update:
            lines << QStringLiteral("update %1 with part %2").arg(nameOf(step.seq)).arg(step.part);
            break;
        case PartPlan::Step::Insert:
            lines << QStringLiteral("insert %1 with part %2").arg(nameOf(step.seq)).arg(step.part);
            break;
        }
    }
    return lines;
}

} // namespace

// The seq planning of values kept in parts, without SQLite: which rows a save deletes,
// overwrites and inserts, and under which seqs.
class TestPartPlan : public QObject
{
    Q_OBJECT

private slots:
    void freshSeq_data()
    {
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qint64>("seq");
        // The casts are needed: QTest requires each value to have exactly its column's type, and a
        // bare 0 would be an int.
        QTest::newRow("a single part sits far off") << qsizetype(0) << qsizetype(1) << L;
        QTest::newRow("first of three") << qsizetype(0) << qsizetype(3) << qint64(0);
        QTest::newRow("second of three, a gap on") << qsizetype(1) << qsizetype(3) << G;
        QTest::newRow("last of three sits far off") << qsizetype(2) << qsizetype(3) << L;
        // At this index a multiple of G already lies beyond L, and so do the parts just before it.
        // Placing the last part at L would break the ascending order, so it is expected at many *
        // G.
        const qsizetype many = qsizetype(L / G) + 5;
        QTest::newRow("last of more than fit before the far seq") << many << many + 1 << qint64(many) * G;
    }
    void freshSeq()
    {
        QFETCH(qsizetype, index);
        QFETCH(qsizetype, count);
        QFETCH(qint64, seq);
        QCOMPARE(PartPlan::freshSeq(index, count), seq);
    }

    // `stored` are the seqs stored now; `ids` one per new part, a stored seq for a part that
    // is kept, -1 for a part to write.
    void changes_data()
    {
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing kept") << QList<qint64> { 0, G, L } << QList<qint64> { -1, -1 }
                                      << QStringList { "afresh" };
        QTest::newRow("nothing changed") << QList<qint64> { 0, G, L } << QList<qint64> { 0, G, L } << QStringList {};
        // The dropped row G lies between the kept 0 and 2 * G, just where the new part belongs, so
        // it is overwritten instead of deleted and inserted.
        QTest::newRow("a part changed in place")
            << QList<qint64> { 0, G, 2 * G, L } << QList<qint64> { 0, -1, 2 * G, L }
            << QStringList { "update G with part 1" };
        // A list growing at its end, before its closing bracket: a gap apart, room kept after.
        QTest::newRow("appended before the last part")
            << QList<qint64> { 0, G, L } << QList<qint64> { 0, G, -1, -1, L }
            << QStringList { "insert 2G with part 2", "insert 3G with part 3" };
        // The one dropped row is reused first; the two parts left over continue from it in steps
        // of G.
        QTest::newRow("more new parts than stored ones between kept parts")
            << QList<qint64> { 0, G, L } << QList<qint64> { 0, -1, -1, -1, L }
            << QStringList { "update G with part 1", "insert 2G with part 2", "insert 3G with part 3" };
        QTest::newRow("parts removed") << QList<qint64> { 0, G, 2 * G, 3 * G, L } << QList<qint64> { 0, 3 * G, L }
                                       << QStringList { "delete G", "delete 2G" };
        // With no kept part after 0, both G and L are free. The single new part takes the lower
        // one and the surplus L goes, with the delete listed first.
        QTest::newRow("fewer parts at the end, the last one dropped")
            << QList<qint64> { 0, G, L } << QList<qint64> { 0, -1 }
            << QStringList { "delete L", "update G with part 1" };
        QTest::newRow("inserted before the first part")
            << QList<qint64> { 0, L } << QList<qint64> { -1, 0, L } << QStringList { "insert -G with part 0" };
        QTest::newRow("appended after the last part")
            << QList<qint64> { 0, L } << QList<qint64> { 0, L, -1 } << QStringList { "insert L+1G with part 2" };
        // Steps of G do not fit between 0 and 3, but the two free seqs 1 and 2 are just enough.
        QTest::newRow("little room: spread evenly")
            << QList<qint64> { 0, 3, L } << QList<qint64> { 0, -1, -1, 3, L }
            << QStringList { "insert 1 with part 1", "insert 2 with part 2" };
        QTest::newRow("no room between neighbours: numbered afresh")
            << QList<qint64> { 0, 1, L } << QList<qint64> { 0, -1, 1, L } << QStringList { "afresh" };
        // The first new part would fit between 0 and G, but nothing lies between G and G + 1. One
        // such spot voids the whole plan, so no partial list of steps comes back.
        QTest::newRow("room for one insertion but not for the other: numbered afresh")
            << QList<qint64> { 0, G, G + 1, L } << QList<qint64> { 0, -1, G, -1, G + 1, L }
            << QStringList { "afresh" };
        // An id behind a kept part would put parts out of order: that part is written anew.
        QTest::newRow("an id out of order")
            << QList<qint64> { 0, G, 2 * G, 3 * G, L } << QList<qint64> { 0, 3 * G, G, L }
            << QStringList { "delete G", "delete 2G", "insert 4G with part 2" };
        // 123 is not among the stored seqs, so it counts like -1: the part is new and takes over
        // the dropped row G.
        QTest::newRow("an id that names no stored part")
            << QList<qint64> { 0, G, L } << QList<qint64> { 0, 123, L } << QStringList { "update G with part 1" };
    }
    void changes()
    {
        QFETCH(QList<qint64>, stored);
        QFETCH(QList<qint64>, ids);
        QFETCH(QStringList, steps);
        // The lists are compared in order, so a row fixes the sequence of the steps as well as
        // their content.
        QCOMPARE(describe(PartPlan::changes(stored, ids)), steps);
    }
};

QTEST_GUILESS_MAIN(TestPartPlan)
#include "tst_partplan.moc"
