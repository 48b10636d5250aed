#include "engine/support/parallel.h"

#include "engine/support/parallel_indices.h"
#include "engine/support/worker_threads.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>

namespace vorn {

namespace {

constexpr int kThreadedSerialBase = 1000000;
constexpr int kSerialSerialBase = 3000000;

std::atomic<bool> multithreading{true};

// The workers the loops hand work to, made on the first loop; null while
// no memory could be had for the record (a loop then runs everything on
// its calling thread, and the next one asks again).
std::atomic<CWorkerThreads*> loopWorkers{nullptr};

CWorkerThreads* LoopWorkers()
{
    if (CWorkerThreads* const workers = loopWorkers.load(std::memory_order_acquire))
        return workers;
    static std::mutex making;
    const std::lock_guard<std::mutex> lock(making);
    if (!loopWorkers.load(std::memory_order_relaxed))
        loopWorkers.store(CWorkerThreads::Make(IdealThreadCount()), std::memory_order_release);
    return loopWorkers.load(std::memory_order_relaxed);
}

// Runs run(0) .. run(n - 1), each exactly once, and returns when all have
// finished: run(0) on the calling thread, the others queued for workers.
// Once its own item is done the calling thread runs every queued item that
// no pool thread has started yet, and then waits only for those that have:
// so the loop finishes even when the pool is busy elsewhere or cannot start
// a thread at all (no memory for a thread's stack), where waiting for the
// queued tasks would hang. A task that starts after the calling thread took
// its item finds it taken and returns without touching the caller's data;
// the shared record it reads is kept alive by the task itself. Out of
// memory, the items the pool could not be handed run on the calling thread
// too: handing work over must not throw through callers that report a
// failure by their result.
//
// An item that throws, on either side, ends the loop: items not yet started
// are skipped, and once no item runs any more the first exception thrown is
// rethrown on the calling thread. Nothing may leave a pool task, where the
// pool would rethrow it into a thread with no handler and end the program.
void RunOnPoolAndCaller(int n, const std::function<void(int)>& run)
{
    if (n < 1)
        return;
    enum : char { kQueued, kOnPool, kTaken };
    struct TShared {
        std::mutex mutex;
        std::condition_variable finished;
        std::vector<char> state;
        int running = 0;
        std::exception_ptr thrown;  // the first, under the mutex
        const std::function<void(int)>* run = nullptr;

        // Runs item i, keeping what it throws when it is the first.
        void RunCaught(int i)
        {
            try {
                (*run)(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!thrown)
                    thrown = std::current_exception();
            }
        }
    };
    std::shared_ptr<TShared> shared;
    try {
        shared = std::make_shared<TShared>();
        shared->state.assign(static_cast<std::size_t>(n), kQueued);
    } catch (const std::bad_alloc&) {
        for (int i = 0; i < n; ++i)
            run(i);
        return;
    }
    shared->run = &run;
    CWorkerThreads* const workers = LoopWorkers();
    for (int i = 1; i < n && workers; ++i) {
        try {
            std::function<void()> job = [shared, i] {
                {
                    const std::lock_guard<std::mutex> lock(shared->mutex);
                    if (shared->state[static_cast<std::size_t>(i)] != kQueued)
                        return;
                    if (shared->thrown) {
                        shared->state[static_cast<std::size_t>(i)] = kTaken;
                        return;
                    }
                    shared->state[static_cast<std::size_t>(i)] = kOnPool;
                    ++shared->running;
                }
                shared->RunCaught(i);
                const std::lock_guard<std::mutex> lock(shared->mutex);
                --shared->running;
                shared->finished.notify_all();
            };
            if (!workers->Post(job))
                break;
        } catch (const std::bad_alloc&) {
            // Items i .. n - 1 stay queued; the loop below runs them.
            break;
        }
    }
    // The exception leaves only once no pool thread still runs an item:
    // they use the caller's data, which the unwinding would free under them.
    shared->RunCaught(0);
    for (int i = 1; i < n; ++i) {
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->state[static_cast<std::size_t>(i)] != kQueued)
                continue;
            shared->state[static_cast<std::size_t>(i)] = kTaken;
            if (shared->thrown)
                continue;
        }
        shared->RunCaught(i);
    }
    std::exception_ptr thrown;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->finished.wait(lock, [&] { return shared->running == 0; });
        thrown = shared->thrown;
    }
    if (thrown)
        std::rethrow_exception(thrown);
}

} // namespace

void* TParallelFuncParam::Get(int& slotOut, int& slotCountOut, int& serialOut) const
{
    slotOut = slot;
    slotCountOut = slotCount;
    serialOut = serial;
    return item;
}

void ParallelFor(TParallelFunc fn, const std::vector<void*>& items, TProgressCallback progress)
{
    if (IsMultithreadingEnabled())
        ParallelForThreaded(fn, items, progress);
    else
        ParallelForSerial(fn, items, progress);
}

void ParallelForThreaded(TParallelFunc fn, const std::vector<void*>& items, TProgressCallback progress)
{
    if (!fn)
        return;
    constexpr int kBatch = TParallelFuncParam::kSlotCount;
    const int count = static_cast<int>(items.size());
    const int batches = (count + kBatch - 1) / kBatch;
    std::array<TParallelFuncParam, kBatch> records;
    for (int b = 0; b < batches; ++b) {
        const int inBatch = std::min(kBatch, count - b * kBatch);
        for (int k = 0; k < inBatch; ++k) {
            const int index = b * kBatch + k;
            records[k] = TParallelFuncParam{k, kBatch, kThreadedSerialBase + index, items[index]};
        }
        // The records are reused by the next batch, so every task of this one
        // has finished when this returns.
        RunOnPoolAndCaller(inBatch, [&](int k) { fn(&records[k]); });
        ReportProgress(progress, b, batches);
    }
}

void ParallelForSerial(TParallelFunc fn, const std::vector<void*>& items, TProgressCallback progress)
{
    if (!fn)
        return;
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
        TParallelFuncParam record{0, TParallelFuncParam::kSlotCount, kSerialSerialBase + i, items[i]};
        fn(&record);
        ReportProgress(progress, i, count);
    }
}

void ParallelRun(int n, TParallelRunFunc fn, const std::vector<void*>& items)
{
    if (n < 1 || !fn || items.size() < static_cast<std::size_t>(n))
        return;
    if (n == 1) {
        fn(items[0]);
        return;
    }
    RunOnPoolAndCaller(n, [&](int i) { (void)fn(items[static_cast<std::size_t>(i)]); });
}

void ParallelRunWithCaller(int n, TParallelRunFunc fn, const std::vector<void*>& items)
{
    if (n < 1 || !fn || items.size() < static_cast<std::size_t>(n))
        return;
    RunOnPoolAndCaller(n, [&](int i) { (void)fn(items[static_cast<std::size_t>(i)]); });
}

int ParallelWorkersBusy()
{
    CWorkerThreads* const workers = loopWorkers.load(std::memory_order_acquire);
    return workers ? workers->Busy() : 0;
}

void SetParallelWorkerLimit(int workers)
{
    if (CWorkerThreads* const loop = LoopWorkers())
        loop->SetMost(workers > 0 ? workers : IdealThreadCount());
}

int RowBandCount(int height)
{
    const int n = ParallelThreadCount();
    return n < 2 || height <= 128 ? 1 : n;
}

TRowBand RowBand(int height, int count, int index)
{
    if (count < 1 || index < 0 || index >= count || height < 1)
        return {};
    const int base = height / count;
    const int taller = height % count;
    const int top = index * base + std::min(index, taller);
    return {top, base + (index < taller ? 1 : 0)};
}

int IdealThreadCount()
{
    // Qt asks the system (it reads /sys/devices/system/cpu/online) on every
    // call, and loops ask here per tile or per quad: the count is taken once.
    static const int count = std::max(1, QThread::idealThreadCount());
    return count;
}

int ParallelThreadCount()
{
    return std::min(IdealThreadCount(), TParallelFuncParam::kSlotCount);
}

int WorkerCount4To12()
{
    return std::clamp(IdealThreadCount(), 4, TParallelFuncParam::kSlotCount);
}

bool IsMultithreadingEnabled()
{
    return multithreading.load(std::memory_order_relaxed);
}

void SetMultithreadingEnabled(bool enabled)
{
    multithreading.store(enabled, std::memory_order_relaxed);
}

} // namespace vorn
