#pragma once
// Independent jobs 0 .. count-1 shared out from one counter: each worker
// takes the next index when it finishes one, so uneven jobs (a compressed
// tile, a composited band) keep every worker busy without waited batches.
// The calling thread is worker 0 and works like the others; the rest run on
// the engine's workers. Progress is reported from the calling thread only.
#include "engine/support/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

namespace vorn {

// The workers a loop of count jobs runs on: ParallelThreadCount() capped by
// maxWorkers and count, 1 with multithreading off.
inline int ParallelWorkersFor(int count, int maxWorkers)
{
    return IsMultithreadingEnabled() ? std::max(1, std::min({ParallelThreadCount(), maxWorkers, count})) : 1;
}

// Runs fn(items[k]) for k = 1 .. n-1 on worker threads and fn(items[0]) on
// the calling thread, and returns when all have finished; items no worker
// thread has started by the time the calling thread is free run there.
void ParallelRunWithCaller(int n, TParallelRunFunc fn, const std::vector<void*>& items);

// Calls body(worker, index) once per index, with worker in 0 .. workers-1
// naming the task (for per-task scratch) and returns when all have run;
// with one worker everything runs in order on the calling thread. Between
// its own jobs the calling thread reports the jobs taken so far of count.
// A body that throws ends its worker; the others finish the jobs, and the
// first exception is rethrown here.
template <class TBody>
void ParallelForIndices(int count, int maxWorkers, TBody&& body, TProgressCallback progress = nullptr)
{
    const int workers = ParallelWorkersFor(count, maxWorkers);
    // Small loops (a quad of a subdivided map, a band of one strip) run
    // without the pool's records and locks, and so does a loop whose records
    // cannot be had.
    const auto inOrder = [&] {
        for (int i = 0; i < count; ++i) {
            body(0, i);
            ReportProgress(progress, i + 1, count);
        }
    };
    if (workers <= 1) {
        inOrder();
        return;
    }
    std::atomic<int> next{0};
    struct TTask {
        std::atomic<int>* next;
        int count;
        int worker;
        std::remove_reference_t<TBody>* body;
        TProgressCallback progress;
    };
    const auto loop = [](void* item) -> void* {
        auto& task = *static_cast<TTask*>(item);
        for (int i = task.next->fetch_add(1); i < task.count; i = task.next->fetch_add(1)) {
            (*task.body)(task.worker, i);
            if (task.worker == 0)
                ReportProgress(task.progress, std::min(task.next->load(), task.count), task.count);
        }
        return nullptr;
    };
    std::vector<TTask> tasks;
    std::vector<void*> items;
    try {
        tasks.resize(static_cast<std::size_t>(workers));
        items.reserve(static_cast<std::size_t>(workers));
    } catch (const std::bad_alloc&) {
        inOrder();
        return;
    }
    for (int w = 0; w < workers; ++w) {
        tasks[static_cast<std::size_t>(w)] = {&next, count, w, &body, progress};
        items.push_back(&tasks[static_cast<std::size_t>(w)]);
    }
    ParallelRunWithCaller(workers, loop, items);
}

// Produces items 0 .. count-1 on up to maxWorkers workers and consumes them
// in order on the calling thread: produce(worker, i) runs on any worker
// (the calling thread, worker 0, produces while the item it waits for is
// not ready), consume(i) on the calling thread for i = 0, 1, ... once item
// i is produced. No item is produced more than `window` items ahead of the
// last consumed one, so item i can keep its result in slot i % window.
// consume returns false to stop: no later item is consumed and no unstarted
// one produced. Returns false when stopped. When either function throws,
// no further item is produced or consumed and the first exception is
// rethrown here once every worker has stopped.
template <class TProduce, class TConsume>
bool ParallelOrdered(int count, int maxWorkers, int window, TProduce&& produce, TConsume&& consume)
{
    const int workers = window > 1 ? ParallelWorkersFor(count, maxWorkers) : 1;
    const auto inOrder = [&] {
        for (int i = 0; i < count; ++i) {
            produce(0, i);
            if (!consume(i))
                return false;
        }
        return true;
    };
    if (workers <= 1)
        return inOrder();
    struct TState {
        std::mutex mutex;
        std::condition_variable changed;
        int next = 0;
        int consumed = 0;
        bool stop = false;
        std::vector<char> ready;
        int count = 0;
        int window = 0;
        std::remove_reference_t<TProduce>* produce = nullptr;
        std::remove_reference_t<TConsume>* consume = nullptr;
        bool completed = true;

        // The next item to produce, or -1 when none is left; waits while
        // the window is full.
        int Claim(std::unique_lock<std::mutex>& lock, bool wait)
        {
            while (!stop && next < count && next >= consumed + window) {
                if (!wait)
                    return -1;
                changed.wait(lock);
            }
            return stop || next >= count ? -1 : next++;
        }
        void Produce(std::unique_lock<std::mutex>& lock, int worker, int i)
        {
            lock.unlock();
            try {
                (*produce)(worker, i);
            } catch (...) {
                StopAll(lock);
                throw;
            }
            lock.lock();
            ready[static_cast<std::size_t>(i % window)] = 1;
            changed.notify_all();
        }
        // Takes the mutex again after a call that threw and stops the loop
        // for every worker, so that none waits for an item that will never
        // come.
        void StopAll(std::unique_lock<std::mutex>& lock)
        {
            lock.lock();
            stop = true;
            completed = false;
            changed.notify_all();
        }
    };
    TState state;
    state.count = count;
    state.window = window;
    state.produce = &produce;
    state.consume = &consume;
    struct TWorker {
        TState* state;
        int worker;
    };
    std::vector<TWorker> pool;
    std::vector<void*> items;
    try {
        state.ready.assign(static_cast<std::size_t>(window), 0);
        pool.resize(static_cast<std::size_t>(workers));
        items.reserve(static_cast<std::size_t>(workers));
    } catch (const std::bad_alloc&) {
        return inOrder();
    }
    for (int w = 0; w < workers; ++w) {
        pool[static_cast<std::size_t>(w)] = {&state, w};
        items.push_back(&pool[static_cast<std::size_t>(w)]);
    }
    const auto run = [](void* item) -> void* {
        auto& self = *static_cast<TWorker*>(item);
        TState& s = *self.state;
        std::unique_lock<std::mutex> lock(s.mutex);
        if (self.worker != 0) {
            for (int i = s.Claim(lock, true); i >= 0; i = s.Claim(lock, true))
                s.Produce(lock, self.worker, i);
            return nullptr;
        }
        for (int c = 0; c < s.count; ++c) {
            while (!s.ready[static_cast<std::size_t>(c % s.window)]) {
                if (s.stop)
                    return nullptr;
                const int i = s.Claim(lock, false);
                if (i >= 0)
                    s.Produce(lock, 0, i);
                else
                    s.changed.wait(lock);
            }
            lock.unlock();
            bool goOn = false;
            try {
                goOn = (*s.consume)(c);
            } catch (...) {
                s.StopAll(lock);
                throw;
            }
            lock.lock();
            s.ready[static_cast<std::size_t>(c % s.window)] = 0;
            s.consumed = c + 1;
            if (!goOn) {
                s.stop = true;
                s.completed = false;
            }
            s.changed.notify_all();
            if (!goOn)
                break;
        }
        return nullptr;
    };
    ParallelRunWithCaller(workers, run, items);
    return state.completed;
}

} // namespace vorn
