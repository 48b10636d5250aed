// The sampled kernel of the blur's fast path, streamed through rings.
//
// The vertical pass needs, for each output row, the horizontal results of
// the rows around it; each task keeps them in a ring and writes finished
// rows straight back into the layer, so no image-sized buffer is made. A
// task reads the layer rows of its own band before it writes them; the few
// rows beside its band that neighbours write are copied beforehand.
//
// Vertical lines whose horizontal results are all 0 keep the destination's
// pixels; with a mask the destination is the zeroed blurred image, where
// keeping and computing agree, so only maskless runs need the column flags.
#include "engine/filter/gaussian_kernels_streamed.h"

#include "engine/filter/gaussian_kernels_lanes.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorn::gauss_detail {

namespace {

// Built once per run and then shared by the tasks, which only read it.
struct TKernelPlan {
    std::vector<std::int32_t> w;
    int reach = 0;        // half-width of the trimmed kernel
    int ringSize = 1;     // 2 reach + 1
    // Indexed by column x: the reciprocal of the weights that fall inside the region's width
    // there.
    std::vector<double> invRow;
    // Indexed by output row, for the weights that fall inside the region's height.
    std::vector<double> invColumn;
    std::vector<std::int64_t> rowWeight;  // the sum of weights at each column
};

TKernelPlan MakeKernelPlan(double s, int width, int height)
{
    TKernelPlan plan;
    plan.w = TrimmedKernel(s);
    plan.reach = static_cast<int>(plan.w.size()) - 1;
    plan.ringSize = 2 * plan.reach + 1;
    plan.invRow = KernelInverse(width, plan.w);
    plan.invColumn = KernelInverse(height, plan.w);
    plan.rowWeight.resize(static_cast<std::size_t>(width));
    // The integer sums are recovered from their reciprocals; rounding removes the error of the two
    // divisions, so the tests below can compare exact integers.
    for (int x = 0; x < width; ++x)
        plan.rowWeight[static_cast<std::size_t>(x)] =
            static_cast<std::int64_t>(std::llround(1.0 / plan.invRow[static_cast<std::size_t>(x)]));
    return plan;
}

// Row k of the region lives in slot k % ringSize. The rows around o span at most ringSize
// consecutive numbers, so no two share a slot. With reach 3, height 10 and o = 1 there is one pair
// (rows 0 and 2); rows 3 and 4 follow as singles, since their partners -1 and -2 lie outside.
TRingTaps RingTaps(int o, int height, const TKernelPlan& plan)
{
    TRingTaps taps;
    const int s = plan.ringSize;
    taps.centre = o % s;
    // The largest distance at which both rows exist; beyond it, at most one side is still inside
    // the region.
    const int pairs = std::max(0, std::min({plan.reach, o, height - 1 - o}));
    for (int i = 1; i <= pairs; ++i) {
        taps.pairWeight.push_back(plan.w[static_cast<std::size_t>(i)]);
        taps.pairUp.push_back((o - i) % s);
        taps.pairDown.push_back((o + i) % s);
    }
    for (int i = pairs + 1; i <= plan.reach; ++i) {
        if (o - i >= 0) {
            taps.singleWeight.push_back(plan.w[static_cast<std::size_t>(i)]);
            taps.singleSlot.push_back((o - i) % s);
        }
        if (o + i < height) {
            taps.singleWeight.push_back(plan.w[static_cast<std::size_t>(i)]);
            taps.singleSlot.push_back((o + i) % s);
        }
    }
    taps.invW = plan.invColumn[static_cast<std::size_t>(o)];
    return taps;
}

// Whether the horizontal result at column x of a row is non-zero, summed
// directly (the rare columns the cheap test cannot settle).
bool HorizontalNonZero(const TBpp32* row, int width, int x, const TKernelPlan& plan)
{
    std::int64_t sa = 0;
    std::int64_t sr = 0;
    std::int64_t sg = 0;
    std::int64_t sb = 0;
    const int lo = std::max(0, x - plan.reach);
    const int hi = std::min(width - 1, x + plan.reach);
    for (int k = lo; k <= hi; ++k) {
        const std::int64_t wi = plan.w[static_cast<std::size_t>(std::abs(k - x))];
        const TBpp32 p = row[k];
        const std::int64_t a = wi * (p >> 24);
        sa += a;
        sr += a * ((p >> 16) & 0xff);
        sg += a * ((p >> 8) & 0xff);
        sb += a * (p & 0xff);
    }
    // Alpha is non-zero once sa reaches the sum of weights, a colour once its weighted sum reaches
    // sa. With weights of 100 in sum, sa = 60 and sr = 12000 still count through the red. The test
    // sa > 0 comes first because with empty sums sr >= sa would hold as 0 >= 0.
    return sa > 0 && (sa >= plan.rowWeight[static_cast<std::size_t>(x)] || sr >= sa || sg >= sa || sb >= sa);
}

bool HorizontalNonZero(const TBpp8* row, int width, int x, const TKernelPlan& plan)
{
    std::int64_t sum = 0;
    const int lo = std::max(0, x - plan.reach);
    const int hi = std::min(width - 1, x + plan.reach);
    for (int k = lo; k <= hi; ++k)
        sum += plan.w[static_cast<std::size_t>(std::abs(k - x))] * static_cast<std::int64_t>(row[k]);
    // The quotient reaches 1 exactly when the sum reaches the weights: of 100, a sum of 99 still
    // counts as 0.
    return sum >= plan.rowWeight[static_cast<std::size_t>(x)];
}

// A pixel whose own weighted value reaches the sum of weights makes its
// column's horizontal result non-zero whatever its neighbours hold.
inline bool Strong(TBpp32 p, std::int64_t weight)
{
    // For a weight sum of 6400 an alpha of 100 passes (64 x 100) and 99 does not (6336). The bound
    // carries over to the horizontal result where the centre weight is 64 or more.
    return 64 * static_cast<std::int64_t>(p >> 24) >= weight;
}

inline bool Strong(TBpp8 v, std::int64_t weight)
{
    return 64 * static_cast<std::int64_t>(v) >= weight;
}

// start(task) for each task, then visit(task, pixels) for each row of the
// region the task reads, on the threads; a task without a row buffer
// visits nothing.
template <class T, class Start, class Visit>
void VisitRegionRows(TiledImage<T>& layer, const TRegion<T>& region, int threads, const Start& start,
                     const Visit& visit)
{
    using Pixel = typename TiledImage<T>::Pixel;
    // RunSplit may use fewer tasks than threads, for instance in a region of few rows. start then
    // never runs for the remaining numbers and their per-task vectors stay empty, which the
    // merging loops have to skip.
    RunSplit(region.h, threads, 1, [&](int task, int first, int end) {
        start(task);
        Pixel* buffer = layer.WorkerRowBuffer(task);
        if (!buffer)
            return;
        for (int row = first; row < end; ++row)
            if (layer.ReadRow(buffer, region.x0, region.y0 + row, region.w))
                visit(task, static_cast<const Pixel*>(buffer + region.x0));
    });
}

// The column flags of a maskless run: a column is written when its
// horizontal results hold anything, or when the layer column is empty
// (then writing and keeping agree).
template <class T>
std::vector<std::uint8_t> KernelColumnFlags(TiledImage<T>& layer, const TRegion<T>& region, const TKernelPlan& plan,
                                            int threads)
{
    using Pixel = typename TiledImage<T>::Pixel;
    const std::size_t width = static_cast<std::size_t>(region.w);
    // One vector per task, merged after the threads are done, so no flag is written by two
    // threads.
    std::vector<std::vector<std::uint8_t>> content(static_cast<std::size_t>(threads));
    std::vector<std::vector<std::uint8_t>> strong(static_cast<std::size_t>(threads));
    VisitRegionRows(
        layer, region, threads,
        [&](int task) {
            content[static_cast<std::size_t>(task)].assign(width, 0);
            strong[static_cast<std::size_t>(task)].assign(width, 0);
        },
        [&](int task, const Pixel* p) {
            std::vector<std::uint8_t>& any = content[static_cast<std::size_t>(task)];
            std::vector<std::uint8_t>& sure = strong[static_cast<std::size_t>(task)];
            for (std::size_t x = 0; x < width; ++x) {
                // A pixel with alpha 0 but colour bits set counts as content too. It adds nothing
                // to the sums, so a column holding just such pixels, with nothing visible in
                // reach, keeps them instead of being written as 0.
                any[x] |= p[x] != 0;
                sure[x] |= Strong(p[x], plan.rowWeight[x]);
            }
        });
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(RoundUp8(region.w) + kLanes), 1);
    std::vector<int> open;
    for (std::size_t x = 0; x < width; ++x) {
        bool any = false;
        bool sure = false;
        for (int t = 0; t < threads; ++t) {
            if (content[static_cast<std::size_t>(t)].empty())
                continue;
            any = any || content[static_cast<std::size_t>(t)][x];
            sure = sure || strong[static_cast<std::size_t>(t)][x];
        }
        if (any && !sure) {
            // Closed until the second pass finds a non-zero horizontal result: a faint column
            // whose quotients all drop to 0 keeps its layer pixels.
            flags[x] = 0;
            open.push_back(static_cast<int>(x));
        }
    }
    if (open.empty())
        return flags;
    std::vector<std::vector<std::uint8_t>> found(static_cast<std::size_t>(threads));
    VisitRegionRows(
        layer, region, threads, [&](int task) { found[static_cast<std::size_t>(task)].assign(open.size(), 0); },
        [&](int task, const Pixel* p) {
            std::vector<std::uint8_t>& hit = found[static_cast<std::size_t>(task)];
            // Columns already settled by an earlier row of this task are skipped, as a direct sum
            // costs up to 2 reach + 1 pixels.
            for (std::size_t i = 0; i < open.size(); ++i)
                if (!hit[i] && HorizontalNonZero(p, region.w, open[i], plan))
                    hit[i] = 1;
        });
    for (std::size_t i = 0; i < open.size(); ++i)
        for (const auto& hit : found)
            if (!hit.empty() && hit[i])
                flags[static_cast<std::size_t>(open[i])] = 1;
    return flags;
}

// Horizontal results of one row into a ring slot, per pixel depth.
struct TRowScratch32 {
    std::vector<std::int32_t> planes;
    // These point into the storage of planes, so a copied scratch would still point at the
    // original's planes.
    std::int32_t* p[4] = {};
    std::vector<std::uint32_t> out;
    int padded = 0;

    TRowScratch32(int width, int reach)
    {
        padded = RoundUp8(width);
        // A plane has reach + kLanes zeros in front of its first value, and room for padded +
        // reach + kLanes entries from there on. That lets the kernel read beyond both ends of the
        // row without testing for the borders.
        const std::size_t length = static_cast<std::size_t>(padded + 2 * reach + 2 * kLanes);
        planes.assign(4 * length, 0);
        for (int c = 0; c < 4; ++c)
            p[c] = planes.data() + static_cast<std::size_t>(c) * length + reach + kLanes;
        out.assign(static_cast<std::size_t>(padded + kLanes), 0);
    }
};

void HorizontalIntoRing(const TBpp32* in, int width, const TKernelPlan& plan, TRowScratch32& scratch,
                        std::uint16_t* slot, std::size_t planeStride)
{
    std::uint16_t* planes[4];
    for (int c = 0; c < 4; ++c)
        planes[c] = slot + static_cast<std::size_t>(c) * planeStride;
    // A blank row gives a blank result, so the slot is cleared without running the kernel.
    // Clearing is still needed, as the slot holds an older row.
    if (AllZero(in, width)) {
        for (int c = 0; c < 4; ++c)
            std::memset(planes[c], 0, sizeof(std::uint16_t) * planeStride);
        return;
    }
    WeightedPlanes(in, width, scratch.p[0], scratch.p[1], scratch.p[2], scratch.p[3]);
    // Restores the zeros from the width to the end of each plane, which the kernel reads as pixels
    // outside the region; anything left there would bleed into the last columns.
    for (int c = 0; c < 4; ++c)
        std::fill(scratch.p[c] + width, scratch.p[c] + scratch.padded + plan.reach + kLanes, 0);
    KernelRow32(scratch.p[0], scratch.p[1], scratch.p[2], scratch.p[3], width, plan.w.data(), plan.reach,
                plan.invRow.data(), scratch.out.data());
    std::fill(scratch.out.begin() + width, scratch.out.end(), 0u);
    // The finished row is weighted by its new alpha, ready for the vertical sums. The largest
    // product is 255 x 255 = 65025, which fits the ring's 16 bits.
    WeightedPlanes(scratch.out.data(), width, planes[0], planes[1], planes[2], planes[3]);
}

struct TRowScratch8 {
    std::vector<std::int32_t> plane;
    std::int32_t* p = nullptr;
    int padded = 0;

    TRowScratch8(int width, int reach)
    {
        padded = RoundUp8(width);
        plane.assign(static_cast<std::size_t>(padded + 2 * reach + 2 * kLanes), 0);
        p = plane.data() + reach + kLanes;
    }
};

void HorizontalIntoRing(const TBpp8* in, int width, const TKernelPlan& plan, TRowScratch8& scratch,
                        std::uint8_t* slot, std::size_t rowStride)
{
    if (AllZero(in, width)) {
        std::memset(slot, 0, rowStride);
        return;
    }
    for (int x = 0; x < width; ++x)
        scratch.p[x] = in[x];
    std::fill(scratch.p + width, scratch.p + scratch.padded + plan.reach + kLanes, 0);
    // The finished bytes go straight into the ring: without an alpha there is nothing to weight
    // again.
    KernelRow8(scratch.p, width, plan.w.data(), plan.reach, plan.invRow.data(), slot);
}

// Picks the ring's element type, the row scratch and the planes per slot for an image depth.
template <class T>
struct TKernelDepth;

template <>
struct TKernelDepth<CImage32> {
    using Ring = std::uint16_t;
    using Scratch = TRowScratch32;
    static constexpr int kPlanes = 4;
};

template <>
struct TKernelDepth<CImage8> {
    using Ring = std::uint8_t;
    using Scratch = TRowScratch8;
    static constexpr int kPlanes = 1;
};

// Blurs the layer in place, using just the position and size of region, not its pixel copy or
// stride. kTooLarge is returned before anything is written, so the layer is unchanged then; after
// kNoMemory some rows may already hold blurred pixels.
template <class T>
EBlurResult StreamKernel(const TFilterContext& context, TiledImage<T>& layer, TRegion<T>& region, double s,
                         int threads, std::int64_t sampleMax)
{
    using Pixel = typename TiledImage<T>::Pixel;
    using Depth = TKernelDepth<T>;
    using Ring = typename Depth::Ring;
    const TKernelPlan plan = MakeKernelPlan(s, region.w, region.h);
    // The weighted sums are kept in 32-bit signed lanes, so the largest possible one must stay
    // below 2^31. With a sampleMax of 65025 a kernel total of 33000 passes (2145825000), one of
    // 33100 does not (2152327500).
    if (KernelTotal(plan.w) * sampleMax >= (std::int64_t{1} << 31))
        return EBlurResult::kTooLarge;
    const int reach = plan.reach;

    // Bands of whole tile rows, one per task.
    const int firstTileRow = region.y0 / kTileSize;
    const int tileRows = (region.y0 + region.h - 1) / kTileSize - firstTileRow + 1;
    const int tasks = std::max(1, std::min(threads, tileRows));
    // Band t covers the region rows from bandTop[t] up to bandTop[t + 1], so one more entry closes
    // the last band. The clamp cuts tile rows that start above the region or end below it: for
    // tiles of 64, y0 = 100, h = 100 and one tile row per task the entries are 0, 28, 92, 100.
    std::vector<int> bandTop(static_cast<std::size_t>(tasks) + 1);
    for (int t = 0; t <= tasks; ++t) {
        const TRowBand band = RowBand(tileRows, tasks, std::min(t, tasks - 1));
        const int tileRow = firstTileRow + (t == tasks ? band.top + band.rows : band.top);
        bandTop[static_cast<std::size_t>(t)] = std::clamp(tileRow * kTileSize - region.y0, 0, region.h);
    }

    // Layer rows beside each band, copied before any band writes.
    const std::size_t rowLength = static_cast<std::size_t>(RoundUp8(region.w) + kLanes);
    std::vector<std::vector<Pixel>> side(static_cast<std::size_t>(region.h));
    Pixel* buffer = layer.RowBuffer();
    if (!buffer)
        return EBlurResult::kNoMemory;
    for (int t = 1; t < tasks; ++t) {
        const int b = bandTop[static_cast<std::size_t>(t)];
        // Around the border b, the task above still needs rows b to b + reach - 1 and the task
        // below needs b - reach to b - 1. A row near two borders is copied twice with the same
        // content, as nothing has been written yet.
        for (int row = std::max(0, b - reach); row < std::min(region.h, b + reach); ++row) {
            std::vector<Pixel>& copy = side[static_cast<std::size_t>(row)];
            copy.assign(rowLength, 0);
            if (layer.ReadRow(buffer, region.x0, region.y0 + row, region.w))
                std::memcpy(copy.data(), buffer + region.x0, sizeof(Pixel) * static_cast<std::size_t>(region.w));
        }
    }

    // Stays empty with a mask; the column kernel then gets a null pointer and computes all
    // columns.
    std::vector<std::uint8_t> used;
    if (!context.mask)
        used = KernelColumnFlags(layer, region, plan, threads);
    ReportProgressPercent(context.progress, 10.0);

    std::atomic<bool> ok{true};
    const std::uint32_t missedBefore = layer.MissedTiles();
    // As many items as tasks, so a task's number is also its band's and the item bounds can be
    // ignored.
    RunSplit(tasks, tasks, 1, [&](int task, int, int) {
        const int top = bandTop[static_cast<std::size_t>(task)];
        const int bottom = bandTop[static_cast<std::size_t>(task) + 1];
        Pixel* row = layer.WorkerRowBuffer(task);
        if (!row) {
            ok = false;
            return;
        }
        const std::size_t stride = rowLength;
        std::vector<Ring> ring(static_cast<std::size_t>(plan.ringSize) * Depth::kPlanes * stride, 0);
        typename Depth::Scratch scratch(region.w, reach);
        std::vector<Pixel> in(rowLength, 0);
        std::vector<Pixel> out(rowLength, 0);
        // The next row to filter horizontally. It only moves forward, so a task filters each row
        // once. With top 100 and reach 3, the first output row loads 97 to 103; the second adds
        // 104, which takes the slot of 97 (both 6 modulo 7), no longer needed by then.
        int next = std::max(0, top - reach);
        for (int o = top; o < bottom; ++o) {
            for (const int last = std::min(region.h - 1, o + reach); next <= last; ++next) {
                const Pixel* source = nullptr;
                // Rows of the own band can come from the layer itself: next runs at or ahead of o,
                // and a row is written only after its output is computed, so it is still unblurred
                // here. Rows outside the band may already be overwritten by a neighbour and come
                // from the copies.
                if (next >= top && next < bottom) {
                    if (layer.ReadRow(row, region.x0, region.y0 + next, region.w)) {
                        std::memcpy(in.data(), row + region.x0, sizeof(Pixel) * static_cast<std::size_t>(region.w));
                        source = in.data();
                    }
                } else if (!side[static_cast<std::size_t>(next)].empty()) {
                    source = side[static_cast<std::size_t>(next)].data();
                }
                Ring* slot = ring.data() + static_cast<std::size_t>(next % plan.ringSize) * Depth::kPlanes * stride;
                // A row without a source counts as zeros. Its slot must be cleared, or the row
                // held there ringSize rows earlier would be summed again.
                if (source)
                    HorizontalIntoRing(source, region.w, plan, scratch, slot, stride);
                else
                    std::memset(slot, 0, sizeof(Ring) * Depth::kPlanes * stride);
            }
            const TRingTaps taps = RingTaps(o, region.h, plan);
            KernelColumnsRing(ring.data(), stride, region.w, plan.w[0], taps, used.empty() ? nullptr : used.data(),
                              out.data());
            const int y = region.y0 + o;
            // Reads the destination row afresh, since the buffer was last used for a row further
            // down. It still holds the layer's own pixels, which the closed columns keep and the
            // mask mixes in.
            if (!layer.ReadRow(row, region.x0, y, region.w)) {
                ok = false;
                continue;
            }
            Pixel* span = row + region.x0;
            if (!context.mask) {
                // In closed columns out may hold values of an earlier row, because the column
                // kernel leaves unused chunks alone; those must not reach the layer.
                for (int x = 0; x < region.w; ++x)
                    if (used[static_cast<std::size_t>(x)])
                        span[x] = out[static_cast<std::size_t>(x)];
            } else {
                // The mask is looked up by image position, while out counts from the region's left
                // edge.
                for (int x = 0; x < region.w; ++x)
                    span[x] = MergePixel(out[static_cast<std::size_t>(x)], span[x],
                                         MaskValueAt(context, region.x0 + x, y));
            }
            (void)layer.WriteRow(row, region.x0, y, region.w);
        }
    });
    ReportProgressPercent(context.progress, 100.0);
    // A tile memory ran out for leaves its rows unwritten.
    return ok && layer.MissedTiles() == missedBefore ? EBlurResult::kDone : EBlurResult::kNoMemory;
}

} // namespace

// The region must not be empty, as the tile row count is taken from its last row; SetupRegion's
// true result ensures that.
EBlurResult KernelStreamed(const TFilterContext& context, TiledImage32& layer, TRegion<CImage32>& region, double s,
                           int threads, std::int64_t sampleMax)
{
    return StreamKernel(context, layer, region, s, threads, sampleMax);
}

EBlurResult KernelStreamed(const TFilterContext& context, TiledImage8& layer, TRegion<CImage8>& region, double s,
                           int threads, std::int64_t sampleMax)
{
    return StreamKernel(context, layer, region, s, threads, sampleMax);
}

} // namespace vorn::gauss_detail
