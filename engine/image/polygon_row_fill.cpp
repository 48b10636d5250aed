/*
 * Paints one row of a polygon from its prepared edges. The fills share a path: crossings are
 * collected at a height inside the row, sorted, and paired into spans by the even-odd or non-zero
 * rule. Spans then go straight into the image or into the coverage scratch, which is blended over
 * the touched columns and zeroed in the same pass. The next row relies on that zeroing, so a fill
 * that gives up early does so before any span has reached the scratch.
 */
#include "engine/image/polygon_row_fill.h"

#include "engine/blend/blend_kernels.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/polygon_fill.h"
#include "engine/support/scanline_crossings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace vorn {
namespace {

constexpr int kSubScanlines = 4;

// A span ending exactly at 0 still meets the row, one starting at the width does not: at width 10,
// -3 to 0 passes and 10 to 12 fails.
bool SpanMeetsRow(double x0, double x1, int width)
{
    // Also false for NaN ends.
    return x1 >= 0.0 && x0 < width;
}

// The bounds of a span that meets the row: its start (0 when left of the
// row) and its end rounded up, at most the width.
void UniteSpanBounds(TPolygonFill& options, double x0, double x1, int width, int y)
{
    x0 = ClampSpanEnd(x0, width);
    x1 = ClampSpanEnd(x1, width);
    // A span from 2.3 to 5.6 adds the points 2 and 6, so the right bound may lie one past the last
    // pixel painted.
    options.bounds.UnitePoint(x0 < 0.0 ? 0 : static_cast<int>(std::floor(x0)), y);
    options.bounds.UnitePoint(static_cast<int>(std::ceil(std::min(x1, static_cast<double>(width)))), y);
}

// One span painted straight into the image row.
void PaintSpanDirect(CImage32& image, int y, double x0, double x1, TBpp32 colour, std::uint8_t opacity,
                     TPolygonFill& options)
{
    const int w = image.width;
    if (!SpanMeetsRow(x0, x1, w))
        return;
    x0 = ClampSpanEnd(x0, w);
    x1 = ClampSpanEnd(x1, w);
    if (options.antialias) {
        image.FillSpanF(x0, x1, y, colour, opacity);
    } else {
        const TPixelSpan s = RoundSpan(x0, x1);
        image.FillSpan(s.first, s.last, y, colour, opacity);
    }
    UniteSpanBounds(options, x0, x1, w, y);
}

// One span written into coverage row `row` at the value, at full strength,
// so that spans meeting on one row never add up. Only the image's width of
// the (possibly wider) scratch is used.
void PaintSpanCoverage(CImage8& coverage, int row, int width, double x0, double x1, std::uint8_t value,
                       bool antialias, TTouchedSpan& touched)
{
    if (!SpanMeetsRow(x0, x1, width))
        return;
    x0 = ClampSpanEnd(x0, width);
    x1 = std::min(ClampSpanEnd(x1, width), static_cast<double>(width));
    if (antialias) {
        coverage.FillSpanF(x0, x1, row, value, 255);
        // The touched range must include each byte written, since only that range is blended and
        // zeroed later. At width 10 an end of 5.6 gives pixel 5, and an end of 10 gives 9, the
        // last column.
        const int last = x1 < width ? static_cast<int>(x1) : width - 1;
        touched.Add(static_cast<int>(std::max(x0, 0.0)), last);
        return;
    }
    const TPixelSpan s = RoundSpan(x0, x1);
    const int first = std::max(s.first, 0);
    const int last = std::min(s.last, width - 1);
    // Both ends are inclusive, so first > last means that no pixel is left after rounding and
    // clipping.
    if (first > last)
        return;
    coverage.FillSpan(first, last, row, value, 255);
    touched.Add(first, last);
}

// Coverage t of the colour written into a pixel: a transparent pixel takes
// the colour at t, an opaque one keeps its alpha, a partly transparent one
// is composited.
void ApplyCoverage(TBpp32& p, TBpp32 colour, std::uint32_t t)
{
    const std::uint32_t ca = colour >> 24;
    const std::uint32_t pa = p >> 24;
    // Full coverage of an opaque colour replaces the pixel whatever its alpha, so this case is
    // tested first. In a transparent pixel, coverage 128 of a colour with alpha 200 stores alpha
    // 128 * 200 / 255 = 100.
    if (t == 255 && ca == 255)
        p = colour;
    else if (pa == 255)
        BlendNormalKeepAlpha32(p, colour, static_cast<std::uint8_t>(t));
    else if (pa != 0)
        BlendNormal32(p, colour, static_cast<std::uint8_t>(t));
    else
        p = t == 255 ? colour : ((colour & 0x00ffffffu) | ((t * ca / 255) << 24));
}

bool JobIsUsable(const TPolygonRowJob& job, int coverageRows)
{
    return job.image && job.coverage && job.options && job.edges && job.coverage->width >= job.image->width
        && job.coverage->height >= coverageRows && job.y >= 0 && job.y < job.image->height;
}

// All sub-scanlines are collected and checked before the first span is painted, so giving up on
// one of them leaves image and scratch as they were.
template <bool NonZero>
void FillRowSubScanlines(const TPolygonRowJob& job)
{
    if (!JobIsUsable(job, kSubScanlines))
        return;
    CImage32& image = *job.image;
    CImage8& coverage = *job.coverage;
    const int w = image.width;
    const std::uint8_t opacity = static_cast<std::uint8_t>(job.opacity & 0xff);

    TScanlineCrossings sub[kSubScanlines];
    for (int k = 0; k < kSubScanlines; ++k) {
        if (!CollectCrossings(*job.edges, job.y + (k + 0.5) / kSubScanlines, sub[k]))
            return;
        if (sub[k].count % 2 != 0)
            return;
        SortCrossings(sub[k]);
    }

    TTouchedSpan touched;
    for (int k = 0; k < kSubScanlines; ++k) {
        const auto paint = [&](double x0, double x1) {
            PaintSpanCoverage(coverage, k, w, x0, x1, opacity, job.options->antialias, touched);
        };
        if constexpr (NonZero)
            ForEachNonZeroSpan(sub[k], paint);
        else
            ForEachEvenOddSpan(sub[k], paint);
    }
    if (!touched.Any())
        return;

    TBpp8* rows[kSubScanlines];
    for (int k = 0; k < kSubScanlines; ++k)
        rows[k] = coverage.PixelPtr(0, k);
    TBpp32* out = image.PixelPtr(0, job.y);
    for (int x = touched.first; x <= touched.last; ++x) {
        // The coverage bytes already hold the opacity: at opacity 200 a pixel covered whole on
        // three of the four sub-scanlines sums to 600 and gets t = 150. A sum below 4 divides to
        // 0, yet its bytes are still cleared.
        std::uint32_t sum = 0;
        for (TBpp8* row : rows) {
            sum += row[x];
            row[x] = 0;
        }
        // No coverage leaves the pixel as it was, colour bytes included.
        if (const std::uint32_t t = sum / kSubScanlines)
            ApplyCoverage(out[x], job.colour, t);
    }
    job.options->bounds.UnitePoint(touched.first, job.y);
    job.options->bounds.UnitePoint(touched.last, job.y);
}

} // namespace

void FillPolygonRow32(CImage32& image, int y, TBpp32 colour, int opacity, TPolygonFill& options,
                      const TPolygonEdges& edges)
{
    if (y < 0 || y >= image.height)
        return;
    TScanlineCrossings c;
    if (!CollectCrossings(edges, y + 0.5, c))
        return;
    SortCrossings(c);
    const std::uint8_t op = static_cast<std::uint8_t>(opacity & 0xff);
    ForEachEvenOddSpan(c, [&](double x0, double x1) { PaintSpanDirect(image, y, x0, x1, colour, op, options); });
}

void FillPolygonRowNonZero32(const TPolygonRowJob& job)
{
    if (!JobIsUsable(job, 1))
        return;
    CImage32& image = *job.image;
    TPolygonFill& options = *job.options;
    TScanlineCrossings c;
    if (!CollectCrossings(*job.edges, job.y + 0.5, c))
        return;
    SortCrossings(c);
    const std::uint8_t opacity = static_cast<std::uint8_t>(job.opacity & 0xff);
    if (opacity == 255) {
        ForEachNonZeroSpan(c, [&](double x0, double x1) {
            PaintSpanDirect(image, job.y, x0, x1, job.colour, 255, options);
        });
        return;
    }

    const int w = image.width;
    TTouchedSpan touched;
    ForEachNonZeroSpan(c, [&](double x0, double x1) {
        // Tested here as well as in PaintSpanCoverage, because UniteSpanBounds expects a span that
        // meets the row and would otherwise grow the bounds for one outside it.
        if (!SpanMeetsRow(x0, x1, w))
            return;
        PaintSpanCoverage(*job.coverage, 0, w, x0, x1, opacity, options.antialias, touched);
        UniteSpanBounds(options, x0, x1, w, job.y);
    });
    if (!touched.Any())
        return;
    TBpp8* row = job.coverage->PixelPtr(0, 0);
    TBpp32* out = image.PixelPtr(0, job.y);
    for (int x = touched.first; x <= touched.last; ++x) {
        // The opacity went into the coverage as its value, so the byte is the blend strength as it
        // stands and is not scaled again.
        if (row[x] != 0)
            BlendNormal32(out[x], job.colour, row[x]);
        row[x] = 0;
    }
}

void FillPolygonRowAA32(const TPolygonRowJob& job)
{
    FillRowSubScanlines<false>(job);
}

void FillPolygonRowAANonZero32(const TPolygonRowJob& job)
{
    FillRowSubScanlines<true>(job);
}

} // namespace vorn
