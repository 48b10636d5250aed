/*
 * Spreads the noise kernel over the tiles of a target image with several workers. RunPerlin builds
 * one kernel, finds the work area, brings the selection into the target's grid and makes the
 * tiles; DealJobs turns those tiles into jobs, and PerlinWorkerRun passes each job to the 8-bit or
 * 32-bit kernel. The workers share the kernel and one stop flag, and no tile is dealt twice, so
 * pixels are written without locks. The selection has to be settled before tiles are made in the
 * target, so that a failure there leaves the target untouched.
 */
#include "engine/filter/perlin_filter.h"

#include "engine/support/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vorn {

namespace {

// One tile of work. The origin is the tile's first pixel in target coordinates, which lets the
// kernel sample by image position, so the pattern runs on across tile borders.
template <class T>
struct TPerlinTileJob {
    T* tile = nullptr;
    // Null: the whole tile.
    const CImage8* mask = nullptr;
    int originX = 0;
    int originY = 0;
};

template <class T>
struct TPerlinWorker {
    std::vector<TPerlinTileJob<T>> jobs;
    const TPerlinKernel* kernel = nullptr;
    int sampleStep = 1;
    // Worker 0 runs on the calling thread: it alone reports, after each of
    // its tiles, and raises stop on an answer of 0; every worker looks at
    // stop before each tile.
    TProgressCallback progress = nullptr;
    std::atomic<bool>* stop = nullptr;
};

// The two overloads let the worker template pick the kernel by tile type.
void ApplyTile(CImage8& tile, const CImage8* mask, const TPerlinKernel& k, int ox, int oy, int step)
{
    PerlinApplyTile8(tile, mask, k, ox, oy, step);
}

void ApplyTile(CImage32& tile, const CImage8* mask, const TPerlinKernel& k, int ox, int oy, int step)
{
    PerlinApplyTile32(tile, mask, k, ox, oy, step);
}

// Has the void* shape ParallelRun takes; param must point to a TPerlinWorker of the same T.
// Relaxed access is enough for stop, since it is only a request to quit and no other data depends
// on it.
template <class T>
void* PerlinWorkerRun(void* param)
{
    const auto* worker = static_cast<const TPerlinWorker<T>*>(param);
    const int count = static_cast<int>(worker->jobs.size());
    for (int i = 0; i < count && !worker->stop->load(std::memory_order_relaxed); ++i) {
        const TPerlinTileJob<T>& job = worker->jobs[static_cast<std::size_t>(i)];
        ApplyTile(*job.tile, job.mask, *worker->kernel, job.originX, job.originY, worker->sampleStep);
        // The count is this worker's own jobs. With 10 tiles and 4 workers, worker 0 holds tiles
        // 0, 4 and 8 and reports 1, 2 and 3 of 3.
        if (ReportProgress(worker->progress, i + 1, count) == 0)
            worker->stop->store(true, std::memory_order_relaxed);
    }
    return nullptr;
}

// The jobs of the walk in walk order, dealt round-robin to n workers; tiles
// are made here, on the calling thread.
template <class T>
void DealJobs(TiledImage<T>& target, const TRect& work, const TiledImage8* mask,
              std::vector<TPerlinWorker<T>>& workers)
{
    const TRect tiles = PixelRectToTileRect(work);
    std::size_t k = 0;
    for (int ty = tiles.y; ty < tiles.y + tiles.height; ++ty)
        for (int tx = tiles.x; tx < tiles.x + tiles.width; ++tx) {
            if (!target.IsInGrid(tx, ty))
                continue;
            T* tile = const_cast<T*>(target.FindTile(tx, ty));
            if (!tile) {
                // A blank tile with no storage is left out, while one with a non-zero fill is
                // given pixels first so the kernel has something to write to.
                if (target.TileFill(tx, ty) == typename TiledImage<T>::Pixel{})
                    continue;
                tile = target.GetTile(tx, ty);
                if (!tile)
                    continue;
            }
            TPerlinTileJob<T> job{tile, nullptr, tx * kTileSize, ty * kTileSize};
            if (mask) {
                if (!mask->IsInGrid(tx, ty))
                    continue;
                // A mask tile without storage stands for one value throughout: zero skips the job,
                // and anything else leaves job.mask null, which applies the kernel to the whole
                // tile.
                job.mask = mask->FindTile(tx, ty);
                if (!job.mask && mask->TileFill(tx, ty) == 0)
                    continue;
            }
            workers[k].jobs.push_back(job);
            // Moves on only after a job is dealt, so skipped tiles do not unbalance the workers.
            // Dealing starts at worker 0, which therefore has a job to report on whenever there is
            // one at all.
            k = (k + 1) % workers.size();
        }
}

template <class T>
bool RunPerlin(const TFilterContext& context, TiledImage<T>& target, const TPerlinParams& params)
{
    const TPerlinKernel kernel(params);
    if (params.writeMode < kPerlinCopy || params.writeMode > kPerlinErase)
        return true;
    const TRect work = GetFilterTileRect(context, target, true);
    if (work.IsNull())
        return true;
    // Jobs may point at tiles inside scratch, so it has to live until the workers are done.
    TiledImage8 scratch;
    const TiledImage8* mask = AlignFilterMask(context, target.width, target.height, scratch, work);
    // A selection that cannot be placed must not turn into "everywhere".
    if (context.mask && !mask)
        return false;
    target.AllocateTiles(work);
    const int n = std::max(1, FilterThreadCount());
    std::atomic<bool> stop{false};
    // Sized once and never grown, because the addresses of its elements are handed to the threads.
    std::vector<TPerlinWorker<T>> workers(static_cast<std::size_t>(n));
    for (TPerlinWorker<T>& w : workers) {
        w.kernel = &kernel;
        w.sampleStep = context.step;
        w.stop = &stop;
    }
    workers[0].progress = context.progress;
    DealJobs(target, work, mask, workers);
    if (n == 1) {
        PerlinWorkerRun<T>(&workers[0]);
    } else {
        std::vector<void*> items;
        for (TPerlinWorker<T>& w : workers)
            items.push_back(&w);
        ParallelRun(n, PerlinWorkerRun<T>, items);
    }
    // An answer of 0 after worker 0's last tile also gives false, even if all the tiles were
    // written.
    return !stop.load(std::memory_order_relaxed);
}

} // namespace

// The result may point at scratch or at the context's own mask, so both must outlive its use.
// Without an offset the mask comes back at its own size, which is why DealJobs checks the mask's
// grid separately.
const TiledImage8* AlignFilterMask(const TFilterContext& context, int targetWidth, int targetHeight,
                                   TiledImage8& scratch, const TRect& workRect)
{
    if (!context.mask)
        return nullptr;
    if (!context.HasMaskOffset())
        return context.mask;
    // Taken before any work, so that only tiles missed during this call count as a failure.
    const std::uint32_t missed = scratch.MissedTiles();
    if (!scratch.Resize(targetWidth, targetHeight))
        return nullptr;
    const TiledImage8& mask = *context.mask;
    // Both row buffers are indexed by image x rather than from x0, so they span the full width in
    // tiles.
    std::vector<std::uint8_t> in(static_cast<std::size_t>(mask.tilesAcross + 1) * kTileSize);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(scratch.tilesAcross + 1) * kTileSize);
    // Target x range whose mask position lies inside the mask.
    const int x0 = std::max({workRect.x, -context.offsetX, 0});
    // With a 100 pixel wide mask and a 200 pixel wide target and work area, offset 30 gives x from
    // 0 to 70, and offset -30 gives 30 to 130.
    const int x1 = std::min({workRect.x + workRect.width, mask.width - context.offsetX, targetWidth});
    if (x0 >= x1)
        return &scratch;
    for (int y = workRect.y; y < workRect.y + workRect.height; ++y) {
        const int my = y + context.offsetY;
        if (my < 0 || my >= mask.height || y < 0 || y >= targetHeight)
            continue;
        // Empty rows are passed over, as scratch already reads 0 there and needs no tiles for
        // them.
        if (!mask.RowHasContent(x0 + context.offsetX, my, x1 - x0))
            continue;
        if (!mask.ReadRow(in.data(), x0 + context.offsetX, my, x1 - x0))
            continue;
        if (!scratch.ReadRow(out.data(), x0, y, x1 - x0))
            continue;
        std::copy_n(in.data() + x0 + context.offsetX, x1 - x0, out.data() + x0);
        scratch.WriteRow(out.data(), x0, y, x1 - x0);
    }
    // A tile the move could not make would drop that part of the selection.
    return scratch.MissedTiles() == missed ? &scratch : nullptr;
}

bool PerlinNoise8(const TFilterContext& context, TiledImage8& target, const TPerlinParams& params)
{
    return RunPerlin(context, target, params);
}

bool PerlinNoise32(const TFilterContext& context, TiledImage32& target, const TPerlinParams& params)
{
    return RunPerlin(context, target, params);
}

} // namespace vorn
