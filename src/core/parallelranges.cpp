#include "parallelranges.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One range for the pool. Not deleted by the pool: the caller owns it and may take it back.
class RangeRun : public QRunnable
{
public:
    RangeRun(const std::function<void()> &run, QSemaphore &finished) : m_run(run), m_finished(finished)
    {
        setAutoDelete(false);
    }
    void run() override
    {
        m_run();
        m_finished.release(); // the last use of this object
    }

private:
    std::function<void()> m_run;
    QSemaphore &m_finished;
};

} // namespace

void runInRanges(qsizetype count, int chunks, const std::function<void(int chunk, qsizetype from, qsizetype to)> &work)
{
    chunks = std::max(1, chunks);
    const qsizetype size = (count + chunks - 1) / chunks;
    const auto range = [&](int chunk) {
        work(chunk, std::min(count, chunk * size), std::min(count, (chunk + 1) * size));
    };
    if (chunks == 1) {
        range(0);
        return;
    }
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore finished;
    std::vector<std::unique_ptr<RangeRun>> runs;
    runs.reserve(size_t(chunks - 1));
    for (int chunk = 1; chunk < chunks; ++chunk) {
        runs.push_back(std::make_unique<RangeRun>([&range, chunk] { range(chunk); }, finished));
        pool->start(runs.back().get());
    }
    range(0);
    for (const auto &run : runs) {
        if (pool->tryTake(run.get()))
            run->run();
    }
    finished.acquire(chunks - 1);
}
