/*
 * Splits a count by rounded-up division and joins its threads before the locals they use die.
 */
#include "parallelranges.h"

#include <algorithm>
#include <thread>
#include <vector>

void runInRanges(qsizetype count, int chunks, const std::function<void(int chunk, qsizetype from, qsizetype to)> &work)
{
    chunks = std::max(1, chunks);
    const qsizetype size = (count + chunks - 1) / chunks;
    const auto range = [&](int chunk) {
        // Rounding up can leave late chunks empty: 5 items in 4 chunks give 0-2, 2-4, 4-5 and 5-5.
        work(chunk, std::min(count, chunk * size), std::min(count, (chunk + 1) * size));
    };
    std::vector<std::thread> others;
    others.reserve(size_t(chunks - 1));
    for (int chunk = 1; chunk < chunks; ++chunk)
        others.emplace_back(range, chunk);
    range(0);
    for (std::thread &other : others)
        other.join();
}
