// Horizontal and vertical spans and discs of the 32-bit image.
#include "engine/image/image32.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_math.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/row_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn {
namespace {

// op x weight / 255. A span end before the first row has a negative
// fractional part, which would give a weight above 255; weights are kept
// within 0..255 so such an end paints at most the full opacity.
std::uint8_t ScaledOpacity(std::uint8_t opacity, int weight)
{
    return static_cast<std::uint8_t>(opacity * std::clamp(weight, 0, 255) / 255);
}

int Weight(double fraction)
{
    return static_cast<int>(fraction * 255);
}

double Frac(double v)
{
    double whole = 0;
    return std::modf(v, &whole);
}

} // namespace

bool CImage32::FillSpan(int x0, int x1, int y, TBpp32 colour, std::uint8_t opacity)
{
    TBpp32* row = PixelPtr(0, y);
    if (!row)
        return false;
    if (x1 < x0)
        std::swap(x0, x1);
    if (x1 < 0 || x0 >= width)
        return false;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    TFillOp32 op;
    op.mode = kFillOver;
    op.opacity = opacity;
    op.value = colour;
    FillRow32(op, row, x0, x1 - x0 + 1);
    return true;
}

bool CImage32::BlendVSpan(int x, int y0, int y1, TBpp32 colour, std::uint8_t opacity)
{
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width))
        return false;
    if (y1 < y0)
        std::swap(y0, y1);
    if (y1 < 0 || y0 >= height)
        return false;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height - 1);
    TBpp32* p = PixelPtrFast(x, y0);
    for (int y = y0; y <= y1; ++y, p += width) {
        if (ChA(*p) == 255)
            BlendNormalKeepAlpha32(*p, colour, opacity);
        else
            BlendNormal32(*p, colour, opacity);
    }
    return true;
}

bool CImage32::FillSpanF(double x0, double x1, int y, TBpp32 colour, std::uint8_t opacity)
{
    TBpp32* row = PixelPtr(0, y);
    if (!row)
        return false;
    TFillOp32 op;
    op.mode = kFillSet;
    op.opacity = opacity;
    op.value = colour;
    FillSpanAA32(op, row, width, x0, x1);
    return true;
}

bool CImage32::FillVSpanF(int x, double y0, double y1, TBpp32 colour, std::uint8_t opacity)
{
    if (x < 0 || x >= width)
        return false;
    if (y1 < y0)
        std::swap(y0, y1);
    if (y1 < 0 || y0 >= height)
        return false;
    const int i0 = static_cast<int>(y0);
    const int i1 = static_cast<int>(y1);
    const int first = std::max(i0, 0);
    const int last = std::min(i1, height - 1);
    // Both ends in one row: the pixel gets the covered fraction. When the
    // ends lie in different rows but clipping leaves one, the loop below gives
    // that row the weight of the end it holds.
    if (i0 == i1) {
        BlendPixel(x, first, colour, ScaledOpacity(opacity, Weight(Frac(y1) - Frac(y0))));
        return true;
    }
    const std::uint8_t startOpacity = ScaledOpacity(opacity, 255 - Weight(Frac(y0)));
    const std::uint8_t endOpacity = ScaledOpacity(opacity, Weight(Frac(y1)));
    for (int i = first; i <= last; ++i) {
        std::uint8_t op = opacity;
        if (i == i0)
            op = startOpacity;
        if (i == i1)
            op = endOpacity;
        BlendPixel(x, i, colour, op);
    }
    return true;
}

bool CImage32::FillCircle(double cx, double cy, double r, TBpp32 colour, std::uint8_t opacity, bool antiAlias)
{
    if (r <= 0 || cx + r < 0 || cy + r < 0 || cx - r > width || cy - r > height)
        return false;
    const int top = static_cast<int>(cy - r);
    const int bottom = static_cast<int>(cy + r);
    for (int i = std::max(top, 0); i <= bottom && i < height; ++i) {
        const double dy = i - cy;
        const double t = r * r - dy * dy;
        if (t <= 0)
            continue;
        const double half = std::sqrt(t);
        if (antiAlias)
            FillSpanF(cx - half, cx + half, i, colour, opacity);
        else
            FillSpan(static_cast<int>(cx - half), static_cast<int>(cx + half), i, colour, opacity);
    }
    return true;
}

} // namespace vorn
