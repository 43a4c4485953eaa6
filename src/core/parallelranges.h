#pragma once

#include <QtGlobal>

#include <functional>

// Runs `work(chunk, from, to)` over [0, count) cut into `chunks` consecutive ranges of
// (nearly) equal size, the first on the calling thread and each other on a thread started
// for this pass, and returns once all are done.
//
// A thread of its own per pass rather than Qt's global pool: a pass never waits behind
// whatever else the pool is running, and measured on the first search after loading
// 100,000 notes the pool's hand-over cost about a fifth more than starting a thread.
void runInRanges(qsizetype count, int chunks, const std::function<void(int chunk, qsizetype from, qsizetype to)> &work);
