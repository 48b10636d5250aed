#include "engine/support/parallel.h"

#include "engine/support/parallel_indices.h"

#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <atomic>

namespace vorn {

namespace {

constexpr int kThreadedSerialBase = 1000000;
constexpr int kSerialSerialBase = 3000000;

std::atomic<bool> multithreading{true};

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
    std::array<QFuture<void>, kBatch> futures;
    for (int b = 0; b < batches; ++b) {
        const int inBatch = std::min(kBatch, count - b * kBatch);
        for (int k = 0; k < inBatch; ++k) {
            const int index = b * kBatch + k;
            records[k] = TParallelFuncParam{k, kBatch, kThreadedSerialBase + index, items[index]};
            futures[k] = QtConcurrent::run(fn, static_cast<void*>(&records[k]));
        }
        // The records are reused by the next batch, so every task of this one
        // must have finished first.
        for (int k = 0; k < inBatch; ++k)
            futures[k].waitForFinished();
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
    // Sized by n rather than a fixed twelve, so a larger n cannot overrun.
    std::vector<QFuture<void*>> futures;
    futures.reserve(n);
    for (int i = 0; i < n; ++i)
        futures.push_back(QtConcurrent::run(fn, items[i]));
    for (QFuture<void*>& future : futures)
        future.waitForFinished();
}

void ParallelRunWithCaller(int n, TParallelRunFunc fn, const std::vector<void*>& items)
{
    if (n < 1 || !fn || items.size() < static_cast<std::size_t>(n))
        return;
    std::vector<QFuture<void*>> futures;
    futures.reserve(static_cast<std::size_t>(n - 1));
    for (int i = 1; i < n; ++i)
        futures.push_back(QtConcurrent::run(fn, items[static_cast<std::size_t>(i)]));
    fn(items[0]);
    for (QFuture<void*>& future : futures)
        future.waitForFinished();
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
    return std::max(1, QThread::idealThreadCount());
}

int ParallelThreadCount()
{
    return std::min(IdealThreadCount(), TParallelFuncParam::kSlotCount);
}

int WorkerCount4To12()
{
    return std::clamp(QThread::idealThreadCount(), 4, TParallelFuncParam::kSlotCount);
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
