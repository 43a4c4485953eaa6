#pragma once

#include <QtGlobal>

#include <functional>

// Runs `work(chunk, from, to)` over [0, count) cut into `chunks` consecutive ranges of
// (nearly) equal size, the first on the calling thread and the others on Qt's global
// thread pool, and returns once all are done. A range the pool has not started by the
// time the calling thread has done its own is taken back and run on the calling thread, so
// a busy pool (another pass, a background load decoding on it) costs time but never waits
// on itself.
void runInRanges(qsizetype count, int chunks, const std::function<void(int chunk, qsizetype from, qsizetype to)> &work);
