#include "parallelranges.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <vector>

// Work cut into ranges over several threads: every index is visited once, and Qt's thread
// pool being busy with other work (a background decode) cannot keep the call from ending.
class TestParallelRanges : public QObject
{
    Q_OBJECT

private slots:
    void everyIndexOnce_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<int>("chunks");
        QTest::addColumn<bool>("poolBusy");
        for (bool busy : { false, true }) {
            const char *state = busy ? "busy pool" : "idle pool";
            QTest::addRow("nothing, 2 ranges, %s", state) << qsizetype(0) << 2 << busy;
            QTest::addRow("1 in 2 ranges, %s", state) << qsizetype(1) << 2 << busy;
            QTest::addRow("7 in 3 ranges, %s", state) << qsizetype(7) << 3 << busy;
            QTest::addRow("100000 in 2 ranges, %s", state) << qsizetype(100000) << 2 << busy;
            QTest::addRow("1000 in 1 range, %s", state) << qsizetype(1000) << 1 << busy;
            QTest::addRow("5 in 8 ranges, %s", state) << qsizetype(5) << 8 << busy;
        }
    }
    void everyIndexOnce()
    {
        QFETCH(qsizetype, count);
        QFETCH(int, chunks);
        QFETCH(bool, poolBusy);
        // Every thread of the pool held until the work is done: the pass runs all the same.
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore release;
        QSemaphore started;
        const int blockers = poolBusy ? pool->maxThreadCount() : 0;
        for (int i = 0; i < blockers; ++i) {
            pool->start([&] {
                started.release();
                release.acquire();
            });
        }
        started.acquire(blockers);
        std::vector<std::atomic<int>> visits(static_cast<size_t>(count));
        std::atomic<int> calls = 0;
        std::atomic<int> badRanges = 0;
        runInRanges(count, chunks, [&](int chunk, qsizetype from, qsizetype to) {
            if (chunk < 0 || chunk >= chunks || from > to)
                ++badRanges;
            ++calls;
            for (qsizetype i = from; i < to; ++i)
                ++visits[size_t(i)];
        });
        release.release(blockers);
        pool->waitForDone();
        QCOMPARE(calls.load(), chunks);
        QCOMPARE(badRanges.load(), 0);
        for (qsizetype i = 0; i < count; ++i)
            QCOMPARE(visits[size_t(i)].load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestParallelRanges)
#include "tst_parallelranges.moc"
