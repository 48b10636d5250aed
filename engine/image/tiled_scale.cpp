/*
 * Resizes images by visiting destination pixels and computing each from the source, as the nearest
 * pixel or as a box average. PlanScale first turns a call into a TScalePlan, which is fixed before
 * any pixel is written. The serial paths run that plan through a sampler and a writer, while the
 * parallel forms cut it into tile tasks that RunTileTask carries out. The rectangle front ends
 * only convert coordinates and then call the same scalers. No state is kept between calls.
 */
#include "engine/image/tiled_scale.h"

#include "engine/image/tiled_scale_kernels.h"
#include "engine/support/parallel_indices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace vorn {

namespace {

using scale_detail::TColourBoxSum;
using scale_detail::TGreyBoxSum;
using scale_detail::TImage32BoxSource;
using scale_detail::TTiledBoxSource;
using scale_detail::WalkBox;

// Tells ScaleTiledTo at compile time whether its destination is a tiled store, whose writes must
// stay on one thread.
template <class T>
struct IsTiledImage : std::false_type {};
template <class T>
struct IsTiledImage<TiledImage<T>> : std::true_type {};

// What a call computes: the clipped rectangle, the steps and the rule.
struct TScalePlan {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::uint32_t stepX = 0;
    std::uint32_t stepY = 0;
    bool box = false;
    // PlanScale can succeed and still leave this false, so callers test its result first and this
    // flag second.
    bool draw = false;  // false: nothing to compute
};

// The 16.16 step of one axis; false when it does not fit in 32 bits.
bool StepOf(long double ratio, std::uint32_t& outStep)
{
    // Truncation keeps the last box from ending past the source edge: 1000 source pixels onto 300
    // give 3.333 * 65536 = 218453, and 300 * 218453 = 65535900 stays below 1000 * 65536 =
    // 65536000.
    const long double step = std::trunc(ratio * 65536.0L);
    // Tested before the cast, because converting an out-of-range floating value to an integer is
    // undefined. The negated form also refuses NaN. A ratio of exactly 65536 gives 4294967296 and
    // is refused.
    if (!(step < 4294967296.0L))
        return false;
    outStep = static_cast<std::uint32_t>(step);
    return true;
}

// Clips (x, y, w, h) to a dw x dh destination and chooses the rule; false
// when the steps do not fit.
bool PlanScale(int dw, int dh, int sw, int sh, int x, int y, int w, int h, int mode, TScalePlan& out)
{
    // The reset leaves draw false, so each early return below means "nothing to compute".
    out = TScalePlan();
    // The extents are 64-bit so that adding a negative x or y cannot overflow.
    std::int64_t cw = w, ch = h;
    if (x < 0) {
        // The part left of the destination is cut off: x = -10 with w = 50 becomes x = 0 with 40
        // columns.
        cw += x;
        x = 0;
    }
    if (y < 0) {
        ch += y;
        y = 0;
    }
    cw = std::min<std::int64_t>(cw, std::int64_t{dw} - x);
    ch = std::min<std::int64_t>(ch, std::int64_t{dh} - y);
    // This has to come before the ratios: x and y are not negative by now, so a positive extent
    // proves that dw and dh are above 0 and can be divided by.
    if (cw <= 0 || ch <= 0)
        return true;
    w = static_cast<int>(cw);
    h = static_cast<int>(ch);
    // The ratios use the full image sides, not the clipped rectangle, so a partial update computes
    // the same pixels as a full one.
    const long double ratioX = static_cast<long double>(sw) / dw;
    const long double ratioY = static_cast<long double>(sh) / dh;
    if (!StepOf(ratioX, out.stepX) || !StepOf(ratioY, out.stepY))
        return false;
    // Both axes must pass, and the test is strict: 100 pixels onto 200 give exactly 0.5 and take
    // the nearest pixel, while 100 onto 150 still count as a reduction.
    const bool reduces = ratioX > 0.5L && ratioY > 0.5L;
    // An unknown mode stops only here; when the image is enlarged enough it falls through to the
    // nearest pixel.
    if (reduces && mode != kScaleNearest && mode != kScaleBoxAverage)
        return true;
    out.x = x;
    out.y = y;
    out.w = w;
    out.h = h;
    out.box = reduces && mode == kScaleBoxAverage;
    out.draw = true;
    return true;
}

// Runs write(j, i, sample(j, i)) over the plan's rectangle, row by row.
template <class TSample, class TWrite>
void RunPlan(const TScalePlan& plan, TSample&& sample, TWrite&& write, TProgressCallback progress)
{
    for (int i = plan.y; i < plan.y + plan.h; ++i) {
        for (int j = plan.x; j < plan.x + plan.w; ++j)
            write(j, i, sample(j, i));
        // Progress counts rows within the clipped rectangle, starting at 0, whatever plan.y is.
        ReportProgress(progress, i - plan.y, plan.h);
    }
}

// The nearest source pixel of destination pixel (j, i); 0 outside.
template <class TSource>
auto NearestOf(const TSource& src, const TScalePlan& plan, int j, int i)
{
    // The product needs 64 bits: column 70000 at a step of 65536 already exceeds 32 bits. With
    // step 218453, column 2 gives 436906 >> 16 = source column 6.
    const std::uint64_t sx = (std::uint64_t(j) * plan.stepX) >> 16;
    const std::uint64_t sy = (std::uint64_t(i) * plan.stepY) >> 16;
    using TValue = decltype(src.GetPixel(0, 0));
    // A source of width 0 has step 0 and position 0, so it ends here too and reads as 0.
    if (sx >= static_cast<std::uint64_t>(src.width) || sy >= static_cast<std::uint64_t>(src.height))
        return TValue{};
    return src.GetPixel(static_cast<int>(sx), static_cast<int>(sy));
}

// Below this many source pixels read, a box reduction into a plain image
// runs on the calling thread.
constexpr std::uint64_t kParallelBoxSourcePixels = 1u << 18;

// RunPlan with the rows shared out over the cores: each row is written by
// its own task and every sample only reads the source, so the pixels are
// the serial ones. For plain-image destinations only (a tiled one makes
// tiles as it writes).
template <class TSample, class TWrite>
void RunPlanOnEveryCore(const TScalePlan& plan, TSample&& sample, TWrite&& write, TProgressCallback progress)
{
    // Estimates the source area from the clipped size; the multiplication binds before the shift.
    // A 256 x 256 rectangle at step 131072 (2.0) reads 512 x 512 = 262144 pixels, which just
    // reaches the limit and runs in parallel.
    const std::uint64_t read = (std::uint64_t(plan.w) * plan.stepX >> 16) * (std::uint64_t(plan.h) * plan.stepY >> 16);
    if (read < kParallelBoxSourcePixels) {
        RunPlan(plan, sample, write, progress);
        return;
    }
    ParallelForIndices(
        plan.h, ParallelThreadCount(),
        [&](int, int k) {
            // k counts from the top of the rectangle, so plan.y is added for both the sample and
            // the write.
            for (int j = plan.x; j < plan.x + plan.w; ++j)
                write(j, plan.y + k, sample(j, plan.y + k));
        },
        progress);
}

// Common body of the 8-bit and 32-bit serial entry points. boxSample is called only when the plan
// chose the box average; otherwise NearestOf supplies the value.
template <class TDst, class TTile, class TBoxFn>
bool ScaleTiledTo(TDst& dst, const TiledImage<TTile>& src, int x, int y, int w, int h, int mode,
                  TProgressCallback progress, TBoxFn boxSample)
{
    TScalePlan plan;
    if (!PlanScale(dst.width, dst.height, src.width, src.height, x, y, w, h, mode, plan))
        return false;
    if (!plan.draw)
        return true;
    auto write = [&dst](int j, int i, auto v) { dst.SetPixel(j, i, v); };
    const auto box = [&](int j, int i) { return boxSample(src, plan.stepX, plan.stepY, j, i); };
    // SetPixel on a tiled store may make a tile, which changes the store itself, so such
    // destinations take the single-threaded branch below. Nearest-pixel runs stay serial for both
    // kinds.
    if (plan.box && !IsTiledImage<TDst>::value)
        RunPlanOnEveryCore(plan, box, write, progress);
    else if (plan.box)
        RunPlan(plan, box, write, progress);
    else
        RunPlan(plan, [&](int j, int i) { return NearestOf(src, plan, j, i); }, write, progress);
    return true;
}

// The narrowing loses nothing: each value adds at most its own weight to the sum, so sum * 255 /
// weight cannot pass 255.
TBpp8 Sample8(const TiledImage8& src, std::uint32_t sx, std::uint32_t sy, std::uint32_t x, std::uint32_t y)
{
    return static_cast<TBpp8>(AreaAverageSample8(src, sx, sy, x, y));
}

// --- Parallel form ------------------------------------------------------------

template <class TTile, class TSample>
void RunTileTask(void* param, TSample sample)
{
    int slot = 0, slotCount = 0, serial = 0;
    // The item arrives as a void pointer, so TTile must be the type the task list was built with;
    // the compiler cannot check this.
    auto* task = static_cast<TScaleTileTask<TTile>*>(
        static_cast<TParallelFuncParam*>(param)->Get(slot, slotCount, serial));
    TRect area;
    // Tiles at the border are only partly covered. For columns 100..199, tile column 0 fills
    // 100..127 and tile column 1 fills 128..199; the rest of each tile is left as it was.
    area.SetIntersection(TRect(task->tileX, task->tileY, kTileSize, kTileSize),
                         TRect(task->x, task->y, task->w, task->h));
    // Sampling uses positions in the whole destination, writing uses positions inside the tile:
    // column 130 lands in column 2 of the tile that starts at 128.
    for (int i = area.y; i < area.y + area.height; ++i)
        for (int j = area.x; j < area.x + area.width; ++j)
            task->tile->SetPixel(j - task->tileX, i - task->tileY, sample(*task->src, task->stepX, task->stepY, j, i));
}

// Works in three steps: plan, make the tiles on the calling thread, then run body once per tile.
// body must unpack tasks of this same TTile, and serial must be the scaler of the same pixel kind.
template <class TTile, class TSerial>
bool ScaleTiledParallelOf(TiledImage<TTile>& dst, const TiledImage<TTile>& src, int x, int y, int w, int h,
                          int mode, TProgressCallback progress, TParallelFunc body, TSerial serial)
{
    TScalePlan plan;
    if (!PlanScale(dst.width, dst.height, src.width, src.height, x, y, w, h, mode, plan))
        return false;
    if (!plan.draw)
        return true;
    // Gets the caller's unclipped rectangle and plans again, which arrives at the same steps and
    // clip.
    if (!plan.box)
        return serial(dst, src, x, y, w, h, mode, progress);

    // From here the rectangle counts tiles instead of pixels: columns 100..199 become tile columns
    // 0 and 1.
    TRect grid(plan.x, plan.y, plan.w, plan.h);
    grid.AlignToGridSquare(kTileSize);
    grid.Divide(kTileSize);
    std::vector<TScaleTileTask<TTile>> tasks;
    tasks.reserve(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height));
    bool allMade = true;
    for (int row = grid.y; row < grid.y + grid.height; ++row) {
        for (int col = grid.x; col < grid.x + grid.width; ++col) {
            // A position outside the store's grid is passed over without counting as a failure.
            if (!dst.IsInGrid(col, row))
                continue;
            // Done before any task starts, so that the tasks need not touch the destination's tile
            // table.
            TTile* tile = dst.GetTile(col, row);
            if (!tile) {
                // The failure is remembered rather than returned at once, so the remaining tiles
                // are still computed.
                allMade = false;
                continue;
            }
            TScaleTileTask<TTile> task;
            task.tile = tile;
            task.tileX = col * kTileSize;
            task.tileY = row * kTileSize;
            task.src = &src;
            // Each task carries the whole clipped rectangle; RunTileTask cuts out its own share.
            task.x = plan.x;
            task.y = plan.y;
            task.w = plan.w;
            task.h = plan.h;
            task.stepX = plan.stepX;
            task.stepY = plan.stepY;
            tasks.push_back(task);
        }
    }
    // Pointers are taken only once tasks is complete, since a later push_back could move the
    // elements and leave them dangling.
    std::vector<void*> items;
    items.reserve(tasks.size());
    for (TScaleTileTask<TTile>& task : tasks)
        items.push_back(&task);
    // tasks and items are locals, so this relies on ParallelFor returning only after the last task
    // has finished. No two tasks share a tile, so their writes need no lock.
    ParallelFor(body, items, progress);
    return allMade;
}

// --- Source-rectangle front end -----------------------------------------------

template <class TDst, class TSrc, class TScaler>
bool ScaleRectOf(TDst& dst, const TSrc& src, int sx, int sy, int sw, int sh, int mode, TProgressCallback progress,
                 TScaler scaler)
{
    // Keeps the two divisions below from dividing by zero.
    if (src.width <= 0 || src.height <= 0)
        return true;
    const double fx = static_cast<double>(dst.width) / src.width;
    const double fy = static_cast<double>(dst.height) / src.height;
    // Limits the value before the cast, which would be undefined out of range. The upper limit is
    // one below the int maximum so that the + 1 on width and height cannot overflow.
    const auto trunc = [](double v) {
        return static_cast<int>(std::max<double>(std::min<double>(v, std::numeric_limits<int>::max() - 1),
                                                 std::numeric_limits<int>::min()));
    };
    // With fx = 0.25, source columns 10..19 give x = trunc(2.5) = 2 and w = 2 + 1 = 3. The + 1
    // keeps narrow rectangles alive: sw = 2 gives 0 + 1 = 1 column. Parts outside the destination
    // are left to the scaler's clipping.
    return scaler(dst, src, trunc(fx * sx), trunc(fy * sy), trunc(fx * sw) + 1, trunc(fy * sh) + 1, mode,
                  progress);
}

} // namespace

// --- Samplers ---------------------------------------------------------------------

TBpp32 BoxSampleTiled32(const TiledImage32& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x,
                        std::uint32_t y)
{
    // At step 131072 (2.0), x = 3 covers 6.0 to 8.0, so columns 6 and 7 count in full and column
    // 8, with weight 0, is dropped. One opaque red pixel among four, the rest transparent, gives
    // alpha 255 * 255 / 1020 = 63 and red still 255.
    TColourBoxSum sum;
    WalkBox(TTiledBoxSource<CImage32>{src}, stepX, stepY, x, y, sum);
    return sum.Result();
}

int AreaAverageSample8(const TiledImage8& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x,
                       std::uint32_t y)
{
    // Four full pixels of 100, 100, 0 and 0 sum to 200 over a weight of 1020, giving 200 * 255 /
    // 1020 = 50.
    TGreyBoxSum sum;
    WalkBox(TTiledBoxSource<CImage8>{src}, stepX, stepY, x, y, sum);
    return sum.Result();
}

int AreaAverageSample1(const TiledImage1& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x,
                       std::uint32_t y)
{
    // Three set bits out of four full pixels give 765 * 255 / 1020 = 191.
    TGreyBoxSum sum;
    WalkBox(TTiledBoxSource<CImage1>{src}, stepX, stepY, x, y, sum);
    return sum.Result();
}

TBpp32 AreaAverageSample32(const CImage32& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x,
                           std::uint32_t y)
{
    // The adaptor reads through a raw row pointer without a bounds test; WalkBox limits rows and
    // columns to the image before asking for a span.
    TColourBoxSum sum;
    WalkBox(TImage32BoxSource{src}, stepX, stepY, x, y, sum);
    return sum.Result();
}

// --- Whole-source scalers -------------------------------------------------------

bool ScaleTiled8(TiledImage8& dst, const TiledImage8& src, int x, int y, int w, int h, int mode,
                 TProgressCallback progress)
{
    return ScaleTiledTo(dst, src, x, y, w, h, mode, progress, Sample8);
}

bool ScaleTiled8ToImage8(CImage8& dst, const TiledImage8& src, int x, int y, int w, int h, int mode,
                         TProgressCallback progress)
{
    // A plain destination has no tiles to make, so large box reductions may run on several threads
    // here.
    return ScaleTiledTo(dst, src, x, y, w, h, mode, progress, Sample8);
}

bool ScaleTiled32(TiledImage32& dst, const TiledImage32& src, int x, int y, int w, int h, int mode,
                  TProgressCallback progress)
{
    return ScaleTiledTo(dst, src, x, y, w, h, mode, progress, BoxSampleTiled32);
}

bool ScaleTiled32ToImage32(CImage32& dst, const TiledImage32& src, int x, int y, int w, int h, int mode,
                           TProgressCallback progress)
{
    return ScaleTiledTo(dst, src, x, y, w, h, mode, progress, BoxSampleTiled32);
}

bool ScaleTiled1(TiledImage1& dst, const TiledImage1& src, int x, int y, int w, int h, TProgressCallback progress)
{
    TScalePlan plan;
    // The fixed mode means that reductions are drawn as well, and that draw is false only for an
    // empty rectangle.
    if (!PlanScale(dst.width, dst.height, src.width, src.height, x, y, w, h, kScaleNearest, plan))
        return false;
    if (plan.draw)
        RunPlan(plan, [&](int j, int i) { return NearestOf(src, plan, j, i); },
                [&dst](int j, int i, TBpp1 v) { dst.SetPixel(j, i, v); }, progress);
    return true;
}

bool ScaleTiled1ToImage8(CImage8& dst, const TiledImage1& src, int x, int y, int w, int h, int mode,
                         TProgressCallback progress)
{
    TScalePlan plan;
    if (!PlanScale(dst.width, dst.height, src.width, src.height, x, y, w, h, mode, plan))
        return false;
    if (!plan.draw)
        return true;
    // Takes int because both samplers below yield int; their range of 0..255 fits the cast.
    auto write = [&dst](int j, int i, int v) { dst.SetPixel(j, i, static_cast<TBpp8>(v)); };
    // ScaleTiledTo does not serve here, as its nearest branch would store the raw bit instead of
    // 255.
    if (plan.box)
        RunPlan(plan, [&](int j, int i) { return AreaAverageSample1(src, plan.stepX, plan.stepY, j, i); }, write,
                progress);
    else
        RunPlan(plan, [&](int j, int i) { return NearestOf(src, plan, j, i) ? 255 : 0; }, write, progress);
    return true;
}

bool ScaleImage32(CImage32& dst, const CImage32& src, int x, int y, int w, int h, int mode,
                  TProgressCallback progress)
{
    TScalePlan plan;
    if (!PlanScale(dst.width, dst.height, src.width, src.height, x, y, w, h, mode, plan))
        return false;
    if (!plan.draw)
        return true;
    auto write = [&dst](int j, int i, TBpp32 v) { dst.SetPixel(j, i, v); };
    if (plan.box)
        RunPlan(plan, [&](int j, int i) { return AreaAverageSample32(src, plan.stepX, plan.stepY, j, i); }, write,
                progress);
    else
        RunPlan(plan, [&](int j, int i) { return NearestOf(src, plan, j, i); }, write, progress);
    return true;
}

// --- Parallel forms ---------------------------------------------------------------

void ScaleTiled8BlockTask(void* param)
{
    // A plain function with a void pointer, as ParallelFor needs; it fixes the tile type that
    // ScaleTiled8Parallel used for its tasks.
    RunTileTask<CImage8>(param, Sample8);
}

void ScaleTiled32BlockTask(void* param)
{
    RunTileTask<CImage32>(param, BoxSampleTiled32);
}

bool ScaleTiled8Parallel(TiledImage8& dst, const TiledImage8& src, int x, int y, int w, int h, int mode,
                         TProgressCallback progress)
{
    return ScaleTiledParallelOf(dst, src, x, y, w, h, mode, progress, ScaleTiled8BlockTask, ScaleTiled8);
}

bool ScaleTiled32Parallel(TiledImage32& dst, const TiledImage32& src, int x, int y, int w, int h, int mode,
                          TProgressCallback progress)
{
    // The block task and the serial scaler must both be the 32-bit ones; a wrong block task would
    // still compile, since its parameter is untyped.
    return ScaleTiledParallelOf(dst, src, x, y, w, h, mode, progress, ScaleTiled32BlockTask, ScaleTiled32);
}

// --- Source-rectangle front ends ------------------------------------------------

bool ScaleTiled8Rect(TiledImage8& dst, const TiledImage8& src, int sx, int sy, int sw, int sh, int mode,
                     TProgressCallback progress)
{
    return ScaleRectOf(dst, src, sx, sy, sw, sh, mode, progress, ScaleTiled8);
}

bool ScaleTiled8ToImage8Rect(CImage8& dst, const TiledImage8& src, int sx, int sy, int sw, int sh, int mode,
                             TProgressCallback progress)
{
    return ScaleRectOf(dst, src, sx, sy, sw, sh, mode, progress, ScaleTiled8ToImage8);
}

bool ScaleTiled32Rect(TiledImage32& dst, const TiledImage32& src, int sx, int sy, int sw, int sh, int mode,
                      TProgressCallback progress)
{
    return ScaleRectOf(dst, src, sx, sy, sw, sh, mode, progress, ScaleTiled32);
}

bool ScaleTiled32ToImage32Rect(CImage32& dst, const TiledImage32& src, int sx, int sy, int sw, int sh, int mode,
                               TProgressCallback progress)
{
    return ScaleRectOf(dst, src, sx, sy, sw, sh, mode, progress, ScaleTiled32ToImage32);
}

bool ScaleTiled8ParallelRect(TiledImage8& dst, const TiledImage8& src, int sx, int sy, int sw, int sh, int mode,
                             TProgressCallback progress)
{
    // A false result can also mean that a tile could not be made, as it is passed on unchanged
    // from the parallel scaler.
    return ScaleRectOf(dst, src, sx, sy, sw, sh, mode, progress, ScaleTiled8Parallel);
}

bool ScaleTiled32ParallelRect(TiledImage32& dst, const TiledImage32& src, int sx, int sy, int sw, int sh,
                              int mode, TProgressCallback progress)
{
    return ScaleRectOf(dst, src, sx, sy, sw, sh, mode, progress, ScaleTiled32Parallel);
}

} // namespace vorn
