#pragma once
// The two parallel loops of the engine, on the engine's own worker threads
// (at most IdealThreadCount of them, made as loops ask for them and kept).
//
// The engine takes no locks: parallel work is safe by partitioning. Every task
// writes only its own rows, tiles or output records, reads only what no task
// writes, and the caller waits for all tasks before it goes on. Worker-private
// scratch memory (the tiled stores' row buffers, the layers' folder buffers)
// is chosen by the task's slot, 0..11. Both loops block the calling thread,
// normally the GUI thread, and report progress only from it.
#include "engine/support/progress.h"

#include <vector>

namespace vorn {

// One task's record, owned by the loop that starts the task and valid until
// that loop returns.
struct TParallelFuncParam {
    static constexpr int kSlotCount = 12;

    int slot = 0;                // place in the batch, 0..11 (0 in the serial loop)
    int slotCount = kSlotCount;  // always 12
    int serial = 0;              // 1000000 + index threaded, 3000000 + index serial
    void* item = nullptr;        // the caller's work item

    // Unpacks the record; returns the item.
    void* Get(int& slotOut, int& slotCountOut, int& serialOut) const;
};

// Task body of ParallelFor: receives a TParallelFuncParam*.
using TParallelFunc = void (*)(void* param);
// Task body of ParallelRun: receives the work item itself; its result is dropped.
using TParallelRunFunc = void* (*)(void* item);

// Runs fn once per item and returns when all have run. The callback's answer
// is not a stop request here: callers rely on every item having run.
void ParallelFor(TParallelFunc fn, const std::vector<void*>& items, TProgressCallback progress);
// Batches of at most 12 tasks; a batch starts when the previous one is done,
// and progress (batch b of the batch count) is reported after each batch.
void ParallelForThreaded(TParallelFunc fn, const std::vector<void*>& items, TProgressCallback progress);
// Every item in order on the calling thread, slot 0, progress after each.
void ParallelForSerial(TParallelFunc fn, const std::vector<void*>& items, TProgressCallback progress);

// Runs fn on the first n items, one task each, and waits for all of them:
// item 0 on the calling thread, the others on worker threads (or on the
// calling thread, when no worker has taken them by the time it is
// free). Does nothing for n < 1, a null fn or
// fewer than n items. Callers pass n = RowBandCount(height) and cut the
// image's rows with RowBand, one work item per band. An item that throws,
// on any thread, ends the loop: items not yet started are skipped, and the
// first exception is rethrown here once every started item has finished.
void ParallelRun(int n, TParallelRunFunc fn, const std::vector<void*>& items);

// Rows [top, top + rows) of one band.
struct TRowBand {
    int top = 0;
    int rows = 0;
};

// The number of row bands for an image of this height: ParallelThreadCount(),
// or 1 (the caller does the whole job on its own thread) when that is below 2
// or the image has 128 rows or fewer.
int RowBandCount(int height);
// Band `index` of `count` top-to-bottom bands of height / count rows each,
// the first height % count bands one row taller.
TRowBand RowBand(int height, int count, int index);

// Worker counts, from Qt's ideal thread count taken at the first call (the
// processors a run may use do not change under it).
int IdealThreadCount();      // at least 1
int ParallelThreadCount();   // IdealThreadCount limited to 12
int WorkerCount4To12();      // the ideal thread count clamped to 4..12

// Workers running a job at this moment: 0 once every loop has returned and
// the workers have let go of their last jobs.
int ParallelWorkersBusy();

// At most `workers` workers run the loops' items beside their callers from
// now on; 0 lifts the limit. For timing work on fewer threads.
void SetParallelWorkerLimit(int workers);

bool IsMultithreadingEnabled();
void SetMultithreadingEnabled(bool enabled);

} // namespace vorn
