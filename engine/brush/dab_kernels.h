#pragma once
// The dab row kernels: one row walk for every target depth, with the pixel
// write chosen by a rule type. Included by dab_render.cpp and
// offset_copy.cpp only.
//
// Geometry is integer: positions and radii in eighths of a pixel (corner
// and centre tests) and in sub-pixel units S (edge sub-samples). Coverage c
// runs 0..255 for 1-, 8- and 32-bit targets and 0..65535 for 16- and 64-bit
// ones. A mask value m (0..255) scales the coverage to m (c + 1) / 256; a
// one-bit target draws only where m >= 128. Pixels outside the mask, with
// m = 0, or without coverage are left untouched.
#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_kernels64.h"
#include "engine/blend/blend_math.h"
#include "engine/blend/separable_rows.h"
#include "engine/brush/dab_colour_rows.h"
#include "engine/brush/dab_coverage.h"
#include "engine/brush/dab_half_widths.h"
#include "engine/brush/dab_params.h"
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace vorn::dab_detail {

// Scratch rows of the row passes (dab_row_passes.h), owned by whoever draws
// the rows: a row's coverage, per edge sub-sample row the largest |sx|
// inside the circle (-1: none), and the hard edge's coverage by count of
// sub-samples inside with the opacity, grid and antialias switch it is for,
// and the circle's half widths in eighths and in sub-samples by squared
// radius. Kept between dabs so that none allocates.
struct TDabScratch {
    std::vector<std::uint32_t> coverage;
    std::vector<std::int64_t> subLimits;
    std::vector<std::uint32_t> edgeCoverage;
    std::uint64_t edgeCoverageKey = 0;
    CHalfWidthCache outerWidths;
    CHalfWidthCache subWidths;
};

// n / d rounded down for 0 <= n < 2^52 and d > 0, from inv = 1.0 / d: the
// floating-point estimate is off by at most one, which the remainder
// corrects, so a 64-bit division per pixel becomes a multiplication.
inline std::int64_t FloorQuotient(std::int64_t n, std::int64_t d, double inv)
{
    std::int64_t q = static_cast<std::int64_t>(static_cast<double>(n) * inv);
    if (q * d > n)
        --q;
    else if ((q + 1) * d <= n)
        ++q;
    return q;
}

// The work record of one dab or one band of it. Each band owns a copy with
// its own scratch rows; the soft-edge tables are shared and read only.
template <class TParams>
struct TDabTask {
    using Value = decltype(TParams::value);

    double cx = 0.0;
    double cy = 0.0;
    double r = 0.0;
    int cx8 = 0;
    int cy8 = 0;
    // The current pixel's left edge and row's top minus the centre, eighths.
    std::int64_t cornerX8 = 0;
    std::int64_t cornerY8 = 0;
    // Mask coordinates of the row's first pixel and of the row.
    int maskX = 0;
    int maskY = 0;
    std::int64_t outer2 = 0;
    std::int64_t inner2 = 0;
    int subSamples = 0;
    int subStepX = 1;
    int subStepY = 1;
    std::int64_t subRadius2 = 0;
    std::int64_t subCx = 0;
    std::int64_t subCy = 0;
    std::uint8_t maximumMode = 0;
    int maximumLevel = 0;
    bool small = false;
    Value value{};
    std::shared_ptr<const std::vector<int>> profile;
    // Dabs of radius kDabWholeRadius or less that are not small.
    bool whole = false;
    // Soft dabs: coverage by key (SharedSoftEdgeKeys).
    std::shared_ptr<const std::vector<std::uint16_t>> keyCoverage;
    int profileN = 1;
    // The divisor of the soft profile index (outer2, or outer2 >> 8 for
    // dabs that are not small) and its reciprocal.
    std::int64_t profileDivisor = 1;
    double profileDivisorInverse = 1.0;
    const TParams* params = nullptr;
    TRect rect;
    // Band tasks only find tiles: the pre-pass made them.
    bool createTiles = true;
    // The row passes' scratch; the edge sub-sample grid's rows, the last
    // step across, the number of sub-samples and its reciprocal.
    TDabScratch* scratch = nullptr;
    int subRows = 0;
    std::int64_t subLastX = 0;
    int subCount = 1;
    double subCountInverse = 1.0;
    // Whole dabs whose grid has no steps across and at most kDabMaxSubRows
    // sub-sample rows: the row's counts in 32 bits.
    bool subCounts32 = false;
    // The half widths of outer2 and of subRadius2 (hard edges), from the
    // scratch's caches (TakeHalfWidths).
    THalfWidths outerWidths;
    THalfWidths subWidths;
};

// Radius up to which colour dabs are drawn whole (DabWholeColour): their
// rows are short, so per-row work and part-filled lane blocks would
// dominate.
constexpr double kDabWholeRadius = 24.0;
// The most sub-sample rows per pixel row such a dab counts in 32 bits.
constexpr int kDabMaxSubRows = 64;

// Fills the task for a dab of radius r at (cx, cy) over the clipped
// rectangle; takes the soft-edge tables when the dab is soft (the profile
// only for rows drawn pixel by pixel, `pixelByPixel` or small), and sizes
// the scratch for the rows.
template <class TParams>
void SetUpTask(TDabTask<TParams>& task, double cx, double cy, double r, const TParams& params, const TRect& rect,
               TDabScratch& scratch, bool pixelByPixel = false)
{
    task.cx = cx;
    task.cy = cy;
    task.r = r;
    task.cx8 = static_cast<int>(8.0 * cx);
    task.cy8 = static_cast<int>(8.0 * cy);
    const std::int64_t r8 = static_cast<std::int64_t>(8.0 * r);
    task.outer2 = r8 * r8;
    const std::int64_t ri8 = r > 2.0 ? static_cast<std::int64_t>(8.0 * (r - 2.0)) : 0;
    task.inner2 = ri8 * ri8;
    task.subSamples = params.subSamples;
    task.subStepX = std::max(1, params.subStepX);
    task.subStepY = std::max(1, params.subStepY);
    const std::int64_t subRadius = static_cast<std::int64_t>(params.subSamples * r);
    task.subRadius2 = subRadius * subRadius;
    task.subCx = static_cast<std::int64_t>(params.subSamples * cx);
    task.subCy = static_cast<std::int64_t>(params.subSamples * cy);
    task.maximumMode = params.maximumMode;
    task.maximumLevel = static_cast<int>(static_cast<std::uint64_t>(params.value) * params.opacity / 255);
    task.small = r <= 3.0;
    task.value = params.value;
    task.profileN = SoftEdgeProfileScale(r);
    task.profileDivisor = task.small ? task.outer2 : task.outer2 >> 8;
    if (params.softEdge) {
        task.profileDivisorInverse = task.profileDivisor > 0 ? 1.0 / static_cast<double>(task.profileDivisor) : 0.0;
        if (pixelByPixel || task.small)
            task.profile = SharedSoftEdgeProfile(r, params.opacity, params.hardness);
        task.keyCoverage = SharedSoftEdgeKeys(r, params.opacity, params.hardness, task.profileDivisor);
    }
    task.params = &params;
    task.rect = rect;
    task.whole = !task.small && r <= kDabWholeRadius;
    task.subCounts32 =
        task.whole && params.subSamples >= 1 && task.subStepX == 1 && params.subSamples <= kDabMaxSubRows;
    if (params.subSamples >= 1) {
        // Grids without steps, the usual ones, skip the divisions.
        const int s = params.subSamples;
        const bool stepped = task.subStepX > 1 || task.subStepY > 1;
        task.subRows = stepped ? (s + task.subStepY - 1) / task.subStepY : s;
        task.subLastX = stepped ? (s - 1) / task.subStepX * task.subStepX : s - 1;
        task.subCount = task.subRows * (stepped ? (s + task.subStepX - 1) / task.subStepX : s);
        task.subCountInverse = 1.0 / task.subCount;
    }
    task.scratch = &scratch;
    scratch.coverage.resize(static_cast<std::size_t>(std::max(rect.width, 0)));
    scratch.subLimits.resize(static_cast<std::size_t>(std::max(params.subSamples, 0)));
}

// The task's half-width tables, for the row passes of dabs that are not
// small (a whole colour dab's shape found in the cache needs none).
template <class TParams>
void TakeHalfWidths(TDabTask<TParams>& task)
{
    if (task.small)
        return;
    task.outerWidths = task.scratch->outerWidths.Get(task.outer2);
    if (!task.params->softEdge && task.subSamples >= 1)
        task.subWidths = task.scratch->subWidths.Get(task.subRadius2);
}

// Row y's per-row settings.
template <class TParams>
void SetRow(TDabTask<TParams>& task, int y, int maskOffsetX, int maskOffsetY)
{
    task.cornerX8 = 8 * static_cast<std::int64_t>(task.rect.x) - task.cx8;
    task.cornerY8 = 8 * static_cast<std::int64_t>(y) - task.cy8;
    task.maskX = task.rect.x + maskOffsetX;
    task.maskY = y + maskOffsetY;
}

// Number of edge sub-samples inside the circle for pixel (x, y) and the
// number taken.
template <class TParams>
void CountSubSamples(const TDabTask<TParams>& task, int x, int y, int& outInside, int& outCount)
{
    const std::int64_t s = task.subSamples;
    const std::int64_t sx0 = x * s - task.subCx;
    const std::int64_t sy0 = y * s - task.subCy;
    int inside = 0, count = 0;
    for (std::int64_t j = 0; j < s; j += task.subStepY) {
        const std::int64_t sy = sy0 + j;
        for (std::int64_t k = 0; k < s; k += task.subStepX) {
            const std::int64_t sx = sx0 + k;
            inside += sx * sx + sy * sy < task.subRadius2 ? 1 : 0;
            ++count;
        }
    }
    outInside = inside;
    outCount = count;
}

// --- Write rules -------------------------------------------------------------
// Each rule names its pixel, full coverage and whether grain applies, and
// writes one pixel from coverage c.

// Value targets, 8 or 16 bits: lerp toward the value, unite, or maximum.
template <class TPixel, std::uint32_t kFullValue>
struct TValueRule {
    using Pixel = TPixel;
    static constexpr std::uint32_t kFull = kFullValue;
    static constexpr bool kGrain = true;
    static constexpr bool kEarlyMaximum = kFullValue == 255;

    static std::uint32_t Div(std::uint64_t t)
    {
        if constexpr (kFullValue == 255)
            return static_cast<std::uint32_t>(((t + 1) + ((t + 1) >> 8)) >> 8);
        else
            return Div65535(t);
    }

    template <class TTask>
    static void Write(Pixel& p, std::uint32_t c, const TTask& task)
    {
        const std::uint64_t v = task.value;
        if (task.maximumMode) {
            if (c > p)
                p = static_cast<Pixel>(c);
        } else if (c == kFull) {
            p = static_cast<Pixel>(v);
        } else if (!task.params->unite) {
            p = static_cast<Pixel>(Div(v * c + std::uint64_t{p} * (kFull - c)));
        } else {
            const std::uint64_t vc = v * c;
            const std::uint64_t fp = std::uint64_t{kFull} * p;
            p = static_cast<Pixel>(Div(vc + fp - std::uint64_t{Div(fp)} * Div(vc)));
        }
    }

    // Write for n pixels of one coverage outside maximum mode, as flat loops.
    template <class TTask>
    static void WriteSpan(Pixel* __restrict p, int n, std::uint32_t c, const TTask& task)
    {
        const std::uint32_t v = task.value;
        if (c == kFull) {
            std::fill(p, p + n, static_cast<Pixel>(v));
        } else if (!task.params->unite) {
            const std::uint32_t vc = v * c, keep = kFull - c;
            for (int i = 0; i < n; ++i)
                p[i] = static_cast<Pixel>(Div(vc + std::uint64_t{p[i]} * keep));
        } else {
            for (int i = 0; i < n; ++i)
                Write(p[i], c, task);
        }
    }
};

using TRule8 = TValueRule<TBpp8, 255>;
using TRule16 = TValueRule<TBpp16, 65535>;

// 32-bit colour: blend keeping alpha, or paint over with straight alpha.
struct TRule32 {
    using Pixel = TBpp32;
    static constexpr std::uint32_t kFull = 255;
    static constexpr bool kGrain = true;
    static constexpr bool kEarlyMaximum = false;

    // A run of one coverage: Write is the normal blend of the colour at
    // opacity c (over, or colour-only without alphaOver), so a colour with
    // alpha runs the vector rows; a clear colour keeps the pixel rule.
    template <class TTask>
    static void WriteSpan(Pixel* __restrict p, int n, std::uint32_t c, const TTask& task)
    {
        const TBpp32 colour = task.value;
        if (ChA(colour) == 0) {
            for (int i = 0; i < n; ++i)
                Write(p[i], c, task);
            return;
        }
        TBpp32 source[kTileSize];
        std::fill_n(source, n, colour);
        VectorRow(task.params->alphaOver ? EPaintMode::kNormal : EPaintMode::kColourNormal)(source, p, n, c);
    }

    template <class TTask>
    static void Write(Pixel& p, std::uint32_t c, const TTask& task)
    {
        WriteDabColour(p, c, task.value, task.params->alphaOver != 0);
    }
};

// 64-bit colour. The paint-over case mixes alphas by coverage instead of
// uniting them when kMixAlpha is set (the mix brush's colour buffer), and
// the mix buffer takes no grain. Products are 64-bit: in 32 bits the sums
// of two 16-bit products overflow.
template <bool kMixAlpha>
struct TRule64 {
    using Pixel = TBpp64;
    static constexpr std::uint32_t kFull = 65535;
    static constexpr bool kGrain = !kMixAlpha;
    static constexpr bool kEarlyMaximum = false;

    template <class TTask>
    static void Write(Pixel& p, std::uint32_t c, const TTask& task)
    {
        const TBpp64 colour = task.value;
        if (!kMixAlpha && !task.params->alphaOver) {
            BlendColor64(p, colour, static_cast<std::uint16_t>(c));
            return;
        }
        const std::uint64_t A = Ch16(colour, 3), a = Ch16(p, 3);
        if (a == 0) {
            p = c == 65535 ? colour : WithAlpha16(colour, Div65535(A * c));
            return;
        }
        if (c == 65535 && A == 65535) {
            p = colour;
            return;
        }
        if (a == 65535) {
            const std::uint64_t s = Div65535(A * c);
            TBpp64 out = 0xffff000000000000ull;
            for (int i = 0; i < 3; ++i)
                out |= std::uint64_t{Div65535(Ch16(p, i) * (65535 - s) + Ch16(colour, i) * s)} << (16 * i);
            p = out;
            return;
        }
        const std::uint64_t s = Div65535(A * c);
        const std::uint64_t t = Div65535(65535 * a);
        const std::uint64_t out = Div65535(A * c + 65535 * a - s * t);
        if (out == 0)
            return;
        const std::uint64_t w = Div65535(t * (65535 - s));
        const std::uint64_t alpha = kMixAlpha ? Div65535(A * c + a * (65535 - c)) : out;
        TBpp64 result = alpha << 48;
        for (int i = 0; i < 3; ++i) {
            const std::uint64_t q = Ch16(p, i), Q = Ch16(colour, i);
            const std::uint64_t v = q == Q ? q : std::min<std::uint64_t>(65535, (q * w + Q * s) / out);
            result |= v << (16 * i);
        }
        p = result;
    }
};

// One-bit targets: the bit takes bit 0 of the value.
struct TRule1 {
    using Pixel = TBpp1;
    static constexpr std::uint32_t kFull = 255;
    static constexpr bool kGrain = true;
    static constexpr bool kEarlyMaximum = false;
};

// --- Row walk ------------------------------------------------------------------

// The mask value at (mx, my): -1 outside the mask; the tile of the last
// column asked for is kept.
struct TMaskReader {
    const TiledImage8* mask = nullptr;
    int column = -1;
    int row = -1;
    const TBpp8* tileRow = nullptr;
    TBpp8 fill = 0;

    int At(int mx, int my)
    {
        if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height)
            return -1;
        const int col = mx >> kTileShift;
        if (col != column || (my >> kTileShift) != row) {
            column = col;
            row = my >> kTileShift;
            const CImage8* tile = mask->FindTile(col, row);
            tileRow = tile ? tile->Data() + static_cast<std::ptrdiff_t>(my & (kTileSize - 1)) * kTileSize : nullptr;
            fill = tile ? 0 : mask->TileFill(col, row);
        }
        return tileRow ? tileRow[mx & (kTileSize - 1)] : fill;
    }
};

template <class TRule>
struct TValueRuleTraits {
    static constexpr bool kIsValueRule = false;
};
template <class TPixel, std::uint32_t kFullValue>
struct TValueRuleTraits<TValueRule<TPixel, kFullValue>> {
    static constexpr bool kIsValueRule = true;
};

// The run [outX0, outX1) of row pixels x0..x1-1 whose top-left corner
// (8 x - cx8, dy) lies strictly inside inner2; an empty run has
// outX0 == outX1.
template <class TParams>
void InteriorRun(const TDabTask<TParams>& task, std::int64_t dy, int x0, int x1, int& outX0, int& outX1)
{
    outX0 = outX1 = x1;
    const std::int64_t rest = task.inner2 - dy * dy;
    if (rest <= 0)
        return;
    auto inside = [&](std::int64_t x) {
        const std::int64_t dx = 8 * x - task.cx8;
        return dx * dx < rest;
    };
    // The square root brackets the run to within a pixel; the integer test
    // settles its ends exactly (the run is one interval).
    const double half = std::sqrt(static_cast<double>(rest)) / 8.0;
    const double centre = task.cx8 / 8.0;
    std::int64_t a = static_cast<std::int64_t>(std::floor(centre - half)) - 1;
    std::int64_t b = static_cast<std::int64_t>(std::ceil(centre + half)) + 1;
    while (a <= b && !inside(a))
        ++a;
    if (a > b)
        return;
    while (!inside(b))
        --b;
    const std::int64_t first = std::max<std::int64_t>(a, x0);
    const std::int64_t end = std::min<std::int64_t>(b + 1, x1);
    if (first < end) {
        outX0 = static_cast<int>(first);
        outX1 = static_cast<int>(end);
    }
}

// Writes the fully covered run [from, to) of row y tile segment by tile
// segment; false when a tile cannot be had (the row ends there). Leaves
// `tile` at the run's last tile.
template <class TTile, class TRule, class TParams>
bool WriteRun(TiledImage<TTile>& target, const TDabTask<TParams>& task, TTile*& tile, int y, int from, int to,
              std::uint32_t c)
{
    const int tileRowIndex = y >> kTileShift;
    for (int x = from; x < to;) {
        const int col = x >> kTileShift;
        if (!target.IsInGrid(col, tileRowIndex))
            return false;
        tile = task.createTiles ? target.GetTile(col, tileRowIndex)
                                : target.tiles[tileRowIndex * target.tilesAcross + col];
        if (!tile)
            return false;
        const int end = std::min(to, (col + 1) << kTileShift);
        auto* row = TTiledTraits<TTile>::TileRow(*tile, y & (kTileSize - 1));
        TRule::WriteSpan(row + (x & (kTileSize - 1)), end - x, c, task);
        x = end;
    }
    return true;
}

// Draws row y of the task's rectangle pixel by pixel, each pixel's coverage
// worked out and written on its own: the twin of the row passes
// (dab_row_passes.h), and the way of one-bit targets and small dabs. A tile
// outside the grid, or one that cannot be had, ends the row.
template <class TTile, class TRule, class TParams>
void DabRowScalar(TiledImage<TTile>& target, const TiledImage8* mask, const TDabTask<TParams>& task, int y)
{
    using Pixel = typename TiledImage<TTile>::Pixel;
    const TParams& params = *task.params;
    const bool soft = params.softEdge != 0;
    const bool antialias = params.antialias != 0;
    const bool grain = TRule::kGrain && params.grain != 0;
    constexpr bool kOneBit = std::is_same_v<TTile, CImage1>;
    const std::uint32_t startCoverage =
        (TRule::kEarlyMaximum && task.maximumMode) ? static_cast<std::uint32_t>(task.maximumLevel) : params.opacity;

    TMaskReader maskReader{mask};
    const int x0 = task.rect.x;
    const int x1 = task.rect.x + task.rect.width;
    const int tileRowIndex = y >> kTileShift;
    const std::int64_t softY = task.cy8 - 4 - 8 * static_cast<std::int64_t>(y);
    const std::int64_t dy = task.cornerY8;
    TTile* tile = nullptr;

    // Hard dabs: the pixels whose top-left corner lies inside radius r - 2
    // are fully covered; they form one run [fullX0, fullX1) of the row and
    // skip the geometry. Without mask, grain or maximum mode a value target
    // writes the run in flat loops.
    int fullX0 = x1, fullX1 = x1;
    if (!soft && !task.small)
        InteriorRun(task, dy, x0, x1, fullX0, fullX1);
    constexpr bool kHasSpanWrite = TValueRuleTraits<TRule>::kIsValueRule || std::is_same_v<TRule, TRule32>;
    const bool spanWrite = kHasSpanWrite && !mask && !grain && !task.maximumMode && fullX0 < fullX1;

    for (int x = x0; x < x1; ++x) {
        if constexpr (kHasSpanWrite) {
            if (spanWrite && x == fullX0) {
                if (!WriteRun<TTile, TRule>(target, task, tile, y, fullX0, fullX1, startCoverage))
                    return;
                x = fullX1 - 1;
                continue;
            }
        }
        if (x == x0 || (x & (kTileSize - 1)) == 0) {
            const int col = x >> kTileShift;
            if (!target.IsInGrid(col, tileRowIndex))
                return;
            tile = task.createTiles ? target.GetTile(col, tileRowIndex)
                                    : target.tiles[tileRowIndex * target.tilesAcross + col];
            if (!tile)
                return;
        }
        const int tx = x & (kTileSize - 1);
        const int ty = y & (kTileSize - 1);

        int m = 255;
        if (mask) {
            m = maskReader.At(task.maskX + (x - x0), task.maskY);
            if (m <= 0)
                continue;
        }

        Pixel* pixel = nullptr;
        if constexpr (!kOneBit) {
            pixel = TTiledTraits<TTile>::TileRow(*tile, ty) + tx;
            if constexpr (TRule::kEarlyMaximum)
                if (task.maximumMode && static_cast<int>(*pixel) >= task.maximumLevel)
                    continue;
        }

        std::uint32_t c = startCoverage;
        bool edge = false;
        int profileEntry = 0;
        if (!soft) {
            if (task.small) {
                edge = true;
            } else if (x < fullX0 || x >= fullX1) {
                const std::int64_t dx = task.cornerX8 + 8 * static_cast<std::int64_t>(x - x0);
                if (dx * dx + dy * dy >= task.inner2) {
                    const std::int64_t dx1 = dx + 8, dy1 = dy + 8;
                    const int corners = (dx * dx + dy * dy < task.outer2) + (dx1 * dx1 + dy * dy < task.outer2)
                                      + (dx * dx + dy1 * dy1 < task.outer2) + (dx1 * dx1 + dy1 * dy1 < task.outer2);
                    if (corners == 0)
                        continue;
                    edge = corners < 4;
                }
            }
        } else {
            const std::int64_t sx = task.cx8 - 4 - 8 * static_cast<std::int64_t>(x);
            const std::int64_t d2 = sx * sx + softY * softY;
            if (d2 >= task.outer2)
                continue;
            const std::int64_t i = FloorQuotient((task.small ? d2 : d2 >> 8) * task.profileN, task.profileDivisor,
                                                 task.profileDivisorInverse);
            profileEntry = (*task.profile)[static_cast<std::size_t>(i)];
            if (profileEntry == 0)
                continue;
            c = static_cast<std::uint32_t>(profileEntry);
            edge = task.small && !kOneBit;
        }

        if constexpr (kOneBit) {
            if (m < 128)
                continue;
            if (edge) {
                if (task.subSamples < 1)
                    continue;
                int inside = 0, count = 0;
                CountSubSamples(task, x, y, inside, count);
                if (inside * 255 / count <= 127)
                    continue;
            }
            if (grain) {
                const int g = NoiseAt(x, y);
                if (soft ? g > profileEntry : g > params.opacity)
                    continue;
            }
            std::uint8_t& byte = TTiledTraits<TTile>::TileRow(*tile, ty)[tx >> 3];
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << (tx & 7));
            byte = (task.value & 1) ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
        } else {
            if (m != 255)
                c = static_cast<std::uint32_t>(m) * (c + 1) >> 8;
            if (edge) {
                if (task.subSamples < 1) {
                    if (!antialias)
                        continue;
                    c = 0;
                } else {
                    int inside = 0, count = 0;
                    CountSubSamples(task, x, y, inside, count);
                    std::uint32_t f = static_cast<std::uint32_t>(inside * 255 / count);
                    if (!antialias) {
                        if (f < 128)
                            continue;
                        f = 255;
                    }
                    c = c * f / 255;
                }
            }
            if (grain) {
                if (c < NoiseAt(x, y))
                    continue;
                c = TRule::kFull;
            }
            TRule::Write(*pixel, c, task);
        }
    }
}

} // namespace vorn::dab_detail
