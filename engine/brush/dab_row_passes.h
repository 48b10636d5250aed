#pragma once
// The dab row kernels in two passes. Geometry first: the run of the row the
// dab can reach, the fully covered run inside it, and the coverage of every
// other pixel, from exact integer runs, a coverage table by squared distance
// (soft edges) and sub-sample counts per sub-sample row (hard edges), with
// no division per pixel. Then shading: the writes, tile segment by tile
// segment, the colour rule and the 16-bit value rule on vector lanes
// (dab_colour_rows.h, dab_value16_rows.h). The pixels, and the tiles made
// on the way, are those of DabRowScalar; one-bit targets and dabs of radius
// 3 or less take that row as it is. Included by dab_render.cpp only.
#include "engine/brush/dab_colour_rows.h"
#include "engine/brush/dab_kernels.h"
#include "engine/brush/dab_sub_samples.h"
#include "engine/brush/dab_value16_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace vorn::dab_detail {

// The pixels x of [x0, x1) with lo <= 8 x <= hi; an empty run has
// outX0 == outX1 == x1. (>> 3 of a negative number rounds down.)
inline void EighthsRun(std::int64_t lo, std::int64_t hi, int x0, int x1, int& outX0, int& outX1)
{
    const std::int64_t first = std::max<std::int64_t>(-((-lo) >> 3), x0);
    const std::int64_t end = std::min<std::int64_t>((hi >> 3) + 1, x1);
    outX0 = outX1 = x1;
    if (first < end) {
        outX0 = static_cast<int>(first);
        outX1 = static_cast<int>(end);
    }
}

// The runs below solve their corner or centre tests in closed form: with
// L = floor(sqrt(rest - 1)), t^2 < rest exactly when |t| <= L; L for
// rest = radius2 - t^2 is the half width of row t (dab_half_widths.h).

// The widest rectangle of a dab of radius up to kDabWholeRadius.
constexpr int kDabMaxSide = static_cast<int>(2.0 * kDabWholeRadius + 2.0);

// Hard edges: the pixels of the row with at least one corner strictly inside
// the radius (dy, the row's top minus the centre in eighths): a corner
// column, dx = 8 x - cx8 or dx + 8, within L. The pixels whose left column
// is within L form a run; those whose right column is are the same run one
// pixel to the left, so together they are that run widened by one pixel on
// the left, or nothing.
template <class TParams>
void OuterRun(const TDabTask<TParams>& task, std::int64_t dy, int x0, int x1, int& outX0, int& outX1)
{
    outX0 = outX1 = x1;
    const std::int64_t limit = task.outerWidths.At(std::min(std::abs(dy), std::abs(dy + 8)));
    if (limit < 0)
        return;
    const std::int64_t lo = task.cx8 - limit;
    const std::int64_t hi = task.cx8 + limit;
    if (-((-lo) >> 3) <= (hi >> 3))
        EighthsRun(lo - 8, hi, x0, x1, outX0, outX1);
}

// Hard edges: the pixels with all four corners strictly inside, fully
// covered: both corner columns within L. Every pixel whose top-left corner
// lies inside radius r - 2 is one of them, so this run holds InteriorRun's,
// and the pixels of OuterRun outside it have one to three corners inside:
// the edge pixels.
template <class TParams>
void FullRun(const TDabTask<TParams>& task, std::int64_t dy, int x0, int x1, int& outX0, int& outX1)
{
    outX0 = outX1 = x1;
    const std::int64_t limit = task.outerWidths.At(std::max(std::abs(dy), std::abs(dy + 8)));
    if (limit >= 0)
        EighthsRun(task.cx8 - limit, task.cx8 + limit - 8, x0, x1, outX0, outX1);
}

// Soft edges: the pixels whose centre lies strictly inside the radius
// (softY, the centre's height minus the row's middle in eighths):
// cx8 - 4 - 8 x within L.
template <class TParams>
void SoftRun(const TDabTask<TParams>& task, std::int64_t softY, int x0, int x1, int& outX0, int& outX1)
{
    outX0 = outX1 = x1;
    const std::int64_t limit = task.outerWidths.At(softY);
    if (limit >= 0)
        EighthsRun(task.cx8 - 4 - limit, task.cx8 - 4 + limit, x0, x1, outX0, outX1);
}

// Row y's sub-sample rows: for each, the largest |sx| of a sub-sample inside
// the circle, or -1 when none is.
template <class TParams>
void SetSubLimits(TDabTask<TParams>& task, int y)
{
    const std::int64_t s = task.subSamples;
    const std::int64_t sy0 = y * s - task.subCy;
    std::size_t k = 0;
    for (std::int64_t j = 0; j < s; j += task.subStepY, ++k) {
        task.scratch->subLimits[k] = task.subWidths.At(sy0 + j);
    }
}

// The sub-samples of pixel x inside the circle, on the row whose limits are
// set: per sub-sample row, the steps k = 0, stepX, .. < S with
// |x S - subCx + k| within the limit. (CountSubSamples, without a square.)
template <class TParams>
VORN_PIXEL_INLINE int SubSamplesInside(const TDabTask<TParams>& task, int x)
{
    const std::int64_t* limits = task.scratch->subLimits.data();
    const std::int64_t sx0 = x * std::int64_t{task.subSamples} - task.subCx;
    int inside = 0;
    if (task.subStepX == 1) {
        // The overlap of [sx0, sx0 + last] with [-limit, limit], or 0 (also
        // for a limit of -1).
        const std::int64_t sx1 = sx0 + task.subLastX;
        for (int j = 0; j < task.subRows; ++j) {
            const std::int64_t limit = limits[j];
            const std::int64_t n = std::min(limit, sx1) - std::max(-limit, sx0) + 1;
            inside += static_cast<int>(std::max<std::int64_t>(n, 0));
        }
        return inside;
    }
    const std::int64_t step = task.subStepX;
    for (int j = 0; j < task.subRows; ++j) {
        const std::int64_t limit = limits[j];
        const std::int64_t lo = std::max<std::int64_t>(0, -limit - sx0);
        const std::int64_t hi = std::min<std::int64_t>(task.subLastX, limit - sx0);
        if (limit >= 0 && lo <= hi)
            inside += static_cast<int>(hi / step - (lo + step - 1) / step + 1);
    }
    return inside;
}

// The limits of the sub-sample rows of `pixelRows` rows from row y on,
// every sub-sample row in order (S per row, steps down or not), read from
// the table: a whole dab's (kDabMaxSubRows per row at most).
template <class TParams>
void SubLimitRows(const TDabTask<TParams>& task, int y, int pixelRows, std::int32_t* out)
{
    const std::int64_t first = y * std::int64_t{task.subSamples} - task.subCy;
    const int n = pixelRows * task.subSamples;
    for (int i = 0; i < n; ++i)
        out[i] = task.subWidths.Tabled(first + i);
}

// SubSamplesInside for the pixels of [from, to) of a whole dab's row but
// those of [skip0, skip1), for grids without steps across (stepX 1), in
// 32 bits on lanes (dab_sub_samples.h), from the row's SubLimitRows.
// counts[i] is pixel from + i's.
template <class TParams>
void RowSubSamplesInside(const TDabTask<TParams>& task, const std::int32_t* limits, int from, int to, int skip0,
                         int skip1, int* counts)
{
    TSubSampleRun run;
    run.sx0 = static_cast<int>(from * std::int64_t{task.subSamples} - task.subCx);
    run.s = task.subSamples;
    run.n = to - from;
    run.skip0 = skip0 - from;
    run.skip1 = skip1 - from;
    SubSampleCounts()(limits, task.subRows, task.subStepY, run, counts);
}

// The edge rule on coverage c for a pixel with `inside` of the grid's
// sub-samples inside: their share, or the on-off rule without
// antialiasing; kDabSkip for a pixel left alone.
template <class TParams>
std::uint32_t EdgeCoverageOfCount(const TDabTask<TParams>& task, std::uint32_t c, int inside)
{
    auto f = static_cast<std::uint32_t>(FloorQuotient(std::int64_t{inside} * 255, task.subCount, task.subCountInverse));
    if (!task.params->antialias) {
        if (f < 128)
            return kDabSkip;
        f = 255;
    }
    return c * f / 255;
}

// The edge rule on coverage c at pixel x of the row whose limits are set.
template <class TParams>
std::uint32_t EdgeCoverage(const TDabTask<TParams>& task, std::uint32_t c, int x)
{
    if (task.subSamples < 1)
        return task.params->antialias ? 0u : kDabSkip;
    return EdgeCoverageOfCount(task, c, SubSamplesInside(task, x));
}

// The edge rule on coverage c for every count of sub-samples inside
// (0 .. subCount), for grids of at least one sub-sample. Dab after dab
// keeps the same opacity and grid, so the table stays in the scratch until
// one of them changes.
template <class TParams>
const std::uint32_t* EdgeCoverageByCount(const TDabTask<TParams>& task, std::uint32_t c)
{
    TDabScratch& scratch = *task.scratch;
    const std::uint64_t key = (std::uint64_t{c} << 33) | (static_cast<std::uint64_t>(task.subCount) << 1) |
                              (task.params->antialias ? 1u : 0u);
    if (scratch.edgeCoverageKey != key || scratch.edgeCoverage.empty()) {
        scratch.edgeCoverage.resize(static_cast<std::size_t>(task.subCount) + 1);
        for (int inside = 0; inside <= task.subCount; ++inside)
            scratch.edgeCoverage[static_cast<std::size_t>(inside)] = EdgeCoverageOfCount(task, c, inside);
        scratch.edgeCoverageKey = key;
    }
    return scratch.edgeCoverage.data();
}

// The shading of n pixels from their coverage.
template <class TRule, class TPixel, class TTask>
void ShadeRow(TPixel* __restrict p, const std::uint32_t* __restrict coverage, int n, const TTask& task)
{
    if constexpr (std::is_same_v<TRule, TRule32>) {
        DabColourRow()(p, coverage, n, task.value, task.params->alphaOver != 0);
    } else {
        if constexpr (std::is_same_v<TRule, TRule16>) {
            if (!task.maximumMode) {
                static const TDabValue16RowFn row = DabValue16RowBuilds().Fastest();
                row(p, coverage, n, task.value, task.params->unite != 0);
                return;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (coverage[i] == kDabSkip)
                continue;
            if constexpr (TRule::kEarlyMaximum)
                if (task.maximumMode && static_cast<int>(p[i]) >= task.maximumLevel)
                    continue;
            TRule::Write(p[i], coverage[i], task);
        }
    }
}

// The pixels of a row the dab reaches, [reach0, reach1), and its fully
// covered run [full0, full1) (hard edges; empty runs sit at reach1), over
// [x0, limit). Sets the row's sub-sample limits for hard edges.
struct TRowRuns {
    int reach0 = 0;
    int reach1 = 0;
    int full0 = 0;
    int full1 = 0;
};

// The fully covered run cut to the reached pixels, [outFull0, outFull1):
// the reached pixels outside it are the row's edges.
inline void FullWithinReach(const TRowRuns& runs, int& outFull0, int& outFull1)
{
    outFull0 = std::clamp(runs.full0, runs.reach0, runs.reach1);
    outFull1 = std::clamp(runs.full1, outFull0, runs.reach1);
}

// The runs of a hard row whose top is dy eighths below the centre.
template <class TParams>
VORN_PIXEL_INLINE TRowRuns HardRowRuns(const TDabTask<TParams>& task, std::int64_t dy, int x0, int limit)
{
    TRowRuns runs{limit, limit, limit, limit};
    OuterRun(task, dy, x0, limit, runs.reach0, runs.reach1);
    FullRun(task, dy, x0, limit, runs.full0, runs.full1);
    if (runs.full0 >= runs.full1)
        runs.full0 = runs.full1 = runs.reach1;
    return runs;
}

template <class TParams>
TRowRuns RowRuns(TDabTask<TParams>& task, int y, int x0, int limit)
{
    if (task.params->softEdge) {
        TRowRuns runs{limit, limit, limit, limit};
        SoftRun(task, task.cy8 - 4 - 8 * static_cast<std::int64_t>(y), x0, limit, runs.reach0, runs.reach1);
        return runs;
    }
    if (task.subSamples >= 1)
        SetSubLimits(task, y);
    return HardRowRuns(task, task.cornerY8, x0, limit);
}

// The coverage a dab's value rule starts from: the maximum level in an
// 8-bit target's maximum mode, else the opacity.
template <class TRule, class TParams>
std::uint32_t StartCoverage(const TDabTask<TParams>& task)
{
    return (TRule::kEarlyMaximum && task.maximumMode) ? static_cast<std::uint32_t>(task.maximumLevel)
                                                      : static_cast<std::uint32_t>(task.params->opacity);
}

// The geometry pass of row y: out[x - runs.reach0] for every reached pixel
// x, its coverage or kDabSkip. x0 is the rectangle's left edge.
template <class TRule, class TParams>
void RowCoverage(TDabTask<TParams>& task, const TiledImage8* mask, int y, int x0, const TRowRuns& runs,
                 std::uint32_t* out)
{
    const TParams& params = *task.params;
    const bool soft = params.softEdge != 0;
    const bool grain = TRule::kGrain && params.grain != 0;
    const std::uint32_t start = StartCoverage<TRule>(task);
    const int reach0 = runs.reach0, reach1 = runs.reach1, full0 = runs.full0, full1 = runs.full1;
    std::uint32_t* coverage = out - reach0;
    const std::int64_t softY = task.cy8 - 4 - 8 * static_cast<std::int64_t>(y);
    if (!soft && !mask && !grain) {
        // Plain hard edges at coverage start: the rule looked up by count.
        const std::uint32_t* edgeByCount = task.subSamples >= 1 ? EdgeCoverageByCount(task, start) : nullptr;
        if (edgeByCount && task.subCounts32 && reach1 - reach0 <= kDabMaxSide) {
            // The edges' counts in one pass over the row.
            int counts[kDabMaxSide];
            int skip0 = 0, skip1 = 0;
            FullWithinReach(runs, skip0, skip1);
            std::int32_t limits[kDabMaxSubRows];
            SubLimitRows(task, y, 1, limits);
            RowSubSamplesInside(task, limits, reach0, reach1, skip0, skip1, counts);
            for (int x = reach0; x < skip0; ++x)
                coverage[x] = edgeByCount[counts[x - reach0]];
            for (int x = skip1; x < reach1; ++x)
                coverage[x] = edgeByCount[counts[x - reach0]];
        } else {
            const auto edges = [&](int from, int to) {
                for (int x = from; x < to; ++x)
                    coverage[x] = edgeByCount ? edgeByCount[SubSamplesInside(task, x)] : EdgeCoverage(task, start, x);
            };
            edges(reach0, std::min(full0, reach1));
            edges(std::max(full1, reach0), reach1);
        }
        if (full0 < full1)
            std::fill(coverage + full0, coverage + full1, start);
    } else if (soft && !mask && !grain) {
        const std::uint16_t* keys = task.keyCoverage->data();
        const std::int64_t softY2 = softY * softY;
        for (int x = reach0; x < reach1; ++x) {
            const std::int64_t sx = task.cx8 - 4 - 8 * static_cast<std::int64_t>(x);
            const std::uint32_t c = keys[(sx * sx + softY2) >> 8];
            coverage[x] = c == 0 ? kDabSkip : c;
        }
    } else {
        TMaskReader maskReader{mask};
        for (int x = reach0; x < reach1; ++x) {
            std::uint32_t& pixelCoverage = coverage[x];
            pixelCoverage = kDabSkip;
            int m = 255;
            if (mask) {
                m = maskReader.At(task.maskX + (x - x0), task.maskY);
                if (m <= 0)
                    continue;
            }
            std::uint32_t c = start;
            bool edge = false;
            if (soft) {
                const std::int64_t sx = task.cx8 - 4 - 8 * static_cast<std::int64_t>(x);
                c = (*task.keyCoverage)[static_cast<std::size_t>((sx * sx + softY * softY) >> 8)];
                if (c == 0)
                    continue;
            } else {
                edge = x < full0 || x >= full1;
            }
            if (m != 255)
                c = static_cast<std::uint32_t>(m) * (c + 1) >> 8;
            if (edge) {
                c = EdgeCoverage(task, c, x);
                if (c == kDabSkip)
                    continue;
            }
            if (grain) {
                if (c < NoiseAt(x, y))
                    continue;
                c = TRule::kFull;
            }
            pixelCoverage = c;
        }
    }
}

// The row's tiles from the rectangle's first column, as the pixel walk
// fetches them; the first that cannot be had ends the row there, and the
// answer is the row's end. A rectangle is at most 2002 pixels wide.
constexpr int kDabMaxColumns = 20;

template <class TTile, class TParams>
int RowTiles(TiledImage<TTile>& target, const TDabTask<TParams>& task, int y, TTile** tiles)
{
    const int x0 = task.rect.x;
    const int x1 = task.rect.x + task.rect.width;
    const int tileRowIndex = y >> kTileShift;
    const int firstColumn = x0 >> kTileShift;
    for (int col = firstColumn; col <= (x1 - 1) >> kTileShift; ++col) {
        TTile* tile = nullptr;
        if (target.IsInGrid(col, tileRowIndex))
            tile = task.createTiles ? target.GetTile(col, tileRowIndex)
                                    : target.tiles[tileRowIndex * target.tilesAcross + col];
        if (!tile)
            return std::max(x0, col << kTileShift);
        tiles[col - firstColumn] = tile;
    }
    return x1;
}

// Draws row y of the task's rectangle; the same pixels as DabRowScalar.
template <class TTile, class TRule, class TParams>
void DabRowPasses(TiledImage<TTile>& target, const TiledImage8* mask, TDabTask<TParams>& task, int y)
{
    if constexpr (std::is_same_v<TTile, CImage1>) {
        DabRowScalar<TTile, TRule>(target, mask, task, y);
    } else {
        if (task.small) {
            DabRowScalar<TTile, TRule>(target, mask, task, y);
            return;
        }
        const TParams& params = *task.params;
        const bool grain = TRule::kGrain && params.grain != 0;
        const std::uint32_t start = StartCoverage<TRule>(task);
        const int x0 = task.rect.x;

        TTile* tiles[kDabMaxColumns];
        const int firstColumn = x0 >> kTileShift;
        const int limit = RowTiles(target, task, y, tiles);
        const auto pixelRow = [&](int x) {
            return TTiledTraits<TTile>::TileRow(*tiles[(x >> kTileShift) - firstColumn], y & (kTileSize - 1))
                 + (x & (kTileSize - 1));
        };

        const TRowRuns runs = RowRuns(task, y, x0, limit);
        const int reach0 = runs.reach0, reach1 = runs.reach1;
        if (reach0 >= reach1)
            return;

        const bool plainHard = !params.softEdge && !mask && !grain;
        constexpr bool kIsValueRule = TValueRuleTraits<TRule>::kIsValueRule;
        if (kIsValueRule && plainHard && !task.maximumMode) {
            // The fully covered run in flat loops, its edges pixel by pixel.
            const std::uint32_t* edgeByCount =
                task.subSamples >= 1 ? EdgeCoverageByCount(task, start) : nullptr;
            const auto edges = [&](int from, int to) {
                for (int x = from; x < to; ++x) {
                    const std::uint32_t c =
                        edgeByCount ? edgeByCount[SubSamplesInside(task, x)] : EdgeCoverage(task, start, x);
                    if (c != kDabSkip)
                        TRule::Write(*pixelRow(x), c, task);
                }
            };
            edges(reach0, std::min(runs.full0, reach1));
            if constexpr (kIsValueRule) {
                for (int x = runs.full0; x < runs.full1;) {
                    const int end = std::min(runs.full1, ((x >> kTileShift) + 1) << kTileShift);
                    TRule::WriteSpan(pixelRow(x), end - x, start, task);
                    x = end;
                }
            }
            edges(std::max(runs.full1, reach0), reach1);
            return;
        }

        std::uint32_t* coverage = task.scratch->coverage.data();
        RowCoverage<TRule>(task, mask, y, x0, runs, coverage + (reach0 - x0));
        for (int x = reach0; x < reach1;) {
            const int end = std::min(reach1, ((x >> kTileShift) + 1) << kTileShift);
            ShadeRow<TRule>(pixelRow(x), coverage + (x - x0), end - x, task);
            x = end;
        }
    }
}

// The geometry of a plain hard dab of radius up to kDabWholeRadius whose
// grid has no steps across (subCounts32), relative to its rectangle: per
// row its runs (RowRuns over the whole width) and the sub-samples inside of
// its edge pixels. It follows from the key alone, so dab after dab of one
// size and sub-pixel phase (a stroke of one size: a few dozen phases) reads
// it from a cache instead of working it out.
struct TDabShapeKey {
    std::int64_t outer2 = 0;
    std::int64_t subRadius2 = 0;
    // The centre from the rectangle's corner in eighths and in sub-samples.
    std::int64_t cornerX8 = 0, cornerY8 = 0, cornerXS = 0, cornerYS = 0;
    int subSamples = 0;
    int subStepY = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TDabShapeKey& o) const
    {
        return outer2 == o.outer2 && subRadius2 == o.subRadius2 && cornerX8 == o.cornerX8 && cornerY8 == o.cornerY8 &&
               cornerXS == o.cornerXS && cornerYS == o.cornerYS && subSamples == o.subSamples &&
               subStepY == o.subStepY && width == o.width && height == o.height;
    }
};

// The most edge pixels a shape holds: a circle's rows add up to about 14
// per unit of radius (the outer and full runs' ends move by at most the
// radius per quarter, plus a few pixels per row), so a whole dab's fit.
constexpr int kDabMaxEdges = 8 * kDabMaxSide;

struct TDabShape {
    TDabShapeKey key;
    bool valid = false;
    // Per row: reach0, reach1, full0, full1 from the rectangle's left edge,
    // and the row's first entry in counts.
    std::int16_t runs[kDabMaxSide][5] = {};
    // The edge pixels' sub-samples inside, row after row, each row's left
    // edge then its right edge: only the touched part of a slot is read.
    std::uint16_t counts[kDabMaxEdges] = {};
};

template <class TParams>
TDabShapeKey DabShapeKey(const TDabTask<TParams>& task)
{
    TDabShapeKey key;
    key.outer2 = task.outer2;
    key.subRadius2 = task.subRadius2;
    key.cornerX8 = task.cx8 - 8 * std::int64_t{task.rect.x};
    key.cornerY8 = task.cy8 - 8 * std::int64_t{task.rect.y};
    key.cornerXS = task.subCx - std::int64_t{task.subSamples} * task.rect.x;
    key.cornerYS = task.subCy - std::int64_t{task.subSamples} * task.rect.y;
    key.subSamples = task.subSamples;
    key.subStepY = task.subStepY;
    key.width = task.rect.width;
    key.height = task.rect.height;
    return key;
}

// The shapes one thread keeps: one slot per hash, the newest kept. A shape
// goes into its slot the second time its key is asked for (the keys asked
// for once are remembered by hash), and until then is worked out in the
// staging shape: the dabs of a stroke at changing sizes and places seldom
// meet a key twice, and writing every one into a slot would only fill the
// caches with slots nobody reads.
struct TDabShapeCache {
    static constexpr std::size_t kSlots = 512;
    static constexpr std::size_t kSeen = 4096;
    std::unique_ptr<TDabShape[]> slots = std::make_unique<TDabShape[]>(kSlots);
    std::unique_ptr<std::uint32_t[]> seen = std::make_unique<std::uint32_t[]>(kSeen);
    TDabShape staging;
};

// The shape of the task's dab, from the calling thread's cache or worked
// out; null for a shape of more edge pixels than a slot holds.
template <class TParams>
const TDabShape* SharedDabShape(TDabTask<TParams>& task)
{
    thread_local std::unique_ptr<TDabShapeCache> cache;
    if (!cache)
        cache = std::make_unique<TDabShapeCache>();
    const TDabShapeKey key = DabShapeKey(task);
    // Two fields a step: squared radii below 2^32, the rest far smaller.
    const auto pair = [](std::int64_t a, std::int64_t b) {
        return static_cast<std::uint64_t>(a) ^ (static_cast<std::uint64_t>(b) << 32);
    };
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (const std::uint64_t v :
         {pair(key.outer2, key.subRadius2), pair(key.cornerX8, key.cornerY8), pair(key.cornerXS, key.cornerYS),
          pair(key.subSamples, key.subStepY), pair(key.width, key.height)})
        h = (h ^ v) * 0xff51afd7ed558ccdull;
    // A product's low bits see only its factors' low bits: fold the high
    // half down before the slot, the seen entry and the tag take theirs.
    h = (h ^ (h >> 32)) * 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    TDabShape& slot = cache->slots[(h >> 40) % TDabShapeCache::kSlots];
    if (slot.valid && slot.key == key)
        return &slot;
    std::uint32_t& seen = cache->seen[(h >> 20) % TDabShapeCache::kSeen];
    const auto tag = static_cast<std::uint32_t>(h) | 1u;
    TDabShape& shape = seen == tag ? slot : cache->staging;
    seen = tag;
    shape.key = key;
    shape.valid = false;
    TakeHalfWidths(task);
    int edges = 0;
    const int x0 = task.rect.x;
    const int x1 = task.rect.x + task.rect.width;
    std::int32_t limits[kDabMaxSide * kDabMaxSubRows];
    SubLimitRows(task, task.rect.y, task.rect.height, limits);
    for (int row = 0; row < task.rect.height; ++row) {
        const int y = task.rect.y + row;
        const TRowRuns runs = HardRowRuns(task, 8 * std::int64_t{y} - task.cy8, x0, x1);
        shape.runs[row][0] = static_cast<std::int16_t>(runs.reach0 - x0);
        shape.runs[row][1] = static_cast<std::int16_t>(runs.reach1 - x0);
        shape.runs[row][2] = static_cast<std::int16_t>(runs.full0 - x0);
        shape.runs[row][3] = static_cast<std::int16_t>(runs.full1 - x0);
        shape.runs[row][4] = static_cast<std::int16_t>(edges);
        if (runs.reach0 >= runs.reach1)
            continue;
        int counts[kDabMaxSide];
        int skip0 = 0, skip1 = 0;
        FullWithinReach(runs, skip0, skip1);
        if (edges + (runs.reach1 - runs.reach0) - (skip1 - skip0) > kDabMaxEdges)
            return nullptr;
        RowSubSamplesInside(task, limits + row * task.subSamples, runs.reach0, runs.reach1, skip0, skip1, counts);
        for (int i = 0; i < skip0 - runs.reach0; ++i)
            shape.counts[edges++] = static_cast<std::uint16_t>(counts[i]);
        for (int i = skip1 - runs.reach0; i < runs.reach1 - runs.reach0; ++i)
            shape.counts[edges++] = static_cast<std::uint16_t>(counts[i]);
    }
    shape.valid = true;
    return &shape;
}

// n words from `from` to `to`, and n copies of v into `to`, four words a
// step: the runs of a small dab's rows are too short for a call to pay.
inline void CopyWords(void* to, const void* from, int n)
{
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        std::memcpy(out + 4 * i, in + 4 * i, 16);
    for (; i < n; ++i)
        std::memcpy(out + 4 * i, in + 4 * i, 4);
}

inline void FillWords(std::uint32_t* to, std::uint32_t v, int n)
{
    const std::uint32_t four[4] = {v, v, v, v};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        std::memcpy(to + i, four, 16);
    for (; i < n; ++i)
        to[i] = v;
}

// Colour dabs of radius up to kDabWholeRadius without mask or grain: the
// geometry of every row into one run of coverage, the reached pixels copied
// beside it, one shading pass over them all and the pixels copied back. A
// row of such a dab fills few lane blocks; gathered, the blocks are full.
// The same pixels, and tiles made, as DabRowPasses row by row.
inline bool TakesWholeColourDab(const TDabTask<TDabParams32>& task, const TiledImage8* mask)
{
    return !mask && task.whole && !task.params->grain;
}

inline void DabWholeColour(TiledImage32& target, TDabTask<TDabParams32>& task)
{
    constexpr int kMaxPixels = kDabMaxSide * kDabMaxSide;
    struct TSegment {
        TBpp32* pixels;
        int count;
    };
    TBpp32 pixels[kMaxPixels];
    std::uint32_t coverage[kMaxPixels];
    TSegment segments[2 * kDabMaxSide];
    int n = 0, segmentCount = 0;
    const int x0 = task.rect.x;
    const int x1 = task.rect.x + task.rect.width;
    const int firstColumn = x0 >> kTileShift;
    // Plain hard edges of a counted grid: the rows from the dab's shape.
    const std::uint32_t start = task.params->opacity;
    const bool shaped = !task.params->softEdge && task.subCounts32;
    const TDabShape* shape = shaped ? SharedDabShape(task) : nullptr;
    const std::uint32_t* edgeByCount = shaped ? EdgeCoverageByCount(task, start) : nullptr;
    if (!shape)
        TakeHalfWidths(task);
    // A tile row's tiles, once all were had, serve its later rows.
    CImage32* tiles[kDabMaxColumns];
    int tilesRow = -1;
    int limit = x0;
    for (int y = task.rect.y; y < task.rect.y + task.rect.height; ++y) {
        if ((y >> kTileShift) != tilesRow || limit != x1) {
            limit = RowTiles(target, task, y, tiles);
            tilesRow = y >> kTileShift;
        }
        TRowRuns runs;
        if (shape) {
            const std::int16_t* r = shape->runs[y - task.rect.y];
            const TRowRuns whole{x0 + r[0], x0 + r[1], x0 + r[2], x0 + r[3]};
            runs = {whole.reach0, std::min(whole.reach1, limit), whole.full0, whole.full1};
            if (runs.reach0 >= runs.reach1)
                continue;
            // A row cut short by a missing tile keeps the pixels before it,
            // whose counts sit where the whole row put them.
            int skip0 = 0, skip1 = 0, wholeSkip0 = 0, wholeSkip1 = 0;
            FullWithinReach(runs, skip0, skip1);
            FullWithinReach(whole, wholeSkip0, wholeSkip1);
            const std::uint16_t* counts = shape->counts + r[4];
            const int rightCounts = wholeSkip0 - runs.reach0 - wholeSkip1;
            std::uint32_t* out = coverage + n;
            for (int x = runs.reach0; x < skip0; ++x)
                out[x - runs.reach0] = edgeByCount[counts[x - runs.reach0]];
            FillWords(out + (skip0 - runs.reach0), start, skip1 - skip0);
            for (int x = skip1; x < runs.reach1; ++x)
                out[x - runs.reach0] = edgeByCount[counts[x + rightCounts]];
        } else {
            SetRow(task, y, 0, 0);
            runs = RowRuns(task, y, x0, limit);
            if (runs.reach0 >= runs.reach1)
                continue;
            RowCoverage<TRule32>(task, nullptr, y, x0, runs, coverage + n);
        }
        for (int x = runs.reach0; x < runs.reach1;) {
            const int end = std::min(runs.reach1, ((x >> kTileShift) + 1) << kTileShift);
            TBpp32* row = TTiledTraits<CImage32>::TileRow(*tiles[(x >> kTileShift) - firstColumn],
                                                          y & (kTileSize - 1)) +
                          (x & (kTileSize - 1));
            CopyWords(pixels + n, row, end - x);
            segments[segmentCount++] = {row, end - x};
            n += end - x;
            x = end;
        }
    }
    DabColourRow()(pixels, coverage, n, task.value, task.params->alphaOver != 0);
    const TBpp32* from = pixels;
    for (int i = 0; i < segmentCount; ++i) {
        CopyWords(segments[i].pixels, from, segments[i].count);
        from += segments[i].count;
    }
}

} // namespace vorn::dab_detail
