#pragma once
// Independent jobs 0 .. count-1 shared out from one counter: each task takes
// the next index when it finishes one, so uneven jobs (a compressed tile, a
// composited band) keep every worker busy without waited batches.
#include "engine/support/parallel.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vorn {

// Calls body(worker, index) once per index, with worker in 0 .. workers-1
// naming the task (for per-task scratch) and returns when all have run.
// maxWorkers caps the task count (and so the worker numbers); with one
// worker, multithreading off or a single job everything runs in order on
// the calling thread as worker 0. The body must not throw.
template <class TBody>
void ParallelForIndices(int count, int maxWorkers, TBody&& body)
{
    const int workers = IsMultithreadingEnabled() ? std::min({ParallelThreadCount(), maxWorkers, count}) : 1;
    if (workers <= 1) {
        for (int i = 0; i < count; ++i)
            body(0, i);
        return;
    }
    struct TTask {
        std::atomic<int>* next;
        int count;
        int worker;
        TBody* body;
    };
    std::atomic<int> next{0};
    std::vector<TTask> tasks(static_cast<std::size_t>(workers));
    std::vector<void*> items;
    for (int w = 0; w < workers; ++w) {
        tasks[static_cast<std::size_t>(w)] = {&next, count, w, &body};
        items.push_back(&tasks[static_cast<std::size_t>(w)]);
    }
    ParallelRun(workers, [](void* item) -> void* {
        auto& task = *static_cast<TTask*>(item);
        for (int i = task.next->fetch_add(1); i < task.count; i = task.next->fetch_add(1))
            (*task.body)(task.worker, i);
        return nullptr;
    }, items);
}

} // namespace vorn
