/*
 * Storage, point access, fills, bit operations and tests for images of one byte per pixel. Pixels
 * live either in an allocated block or in the member fallback_, which carries the 1 x 1 image of a
 * new object or of a failed allocation. Rectangle work goes through ForEachClippedRow, while Fill
 * and IsUniform run over the buffer as one block of width x height bytes. Releasing an allocated
 * block leaves the pointer null and the size fields unchanged, so Resize has to come before the
 * next pixel access.
 */
#include "engine/image/image8.h"

#include "engine/blend/average2x2.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/row_fill.h"
#include "engine/blend/value_kernels.h"
#include "engine/image/image_rows.h"
#include "engine/support/numeric.h"
#include "engine/support/rect.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vorn {
namespace {

TFillOp8 MakeFill(int mode, std::uint8_t opacity, TBpp8 value)
{
    TFillOp8 op;
    op.mode = mode;
    op.opacity = opacity;
    op.value = value;
    return op;
}

} // namespace

CImage8::CImage8()
{
    pixels = &fallback_;
    SetGeometry(1, 1, 1);
}

// The result of Resize is dropped, so a caller learns of a failed allocation by finding the size 1
// x 1.
CImage8::CImage8(int w, int h) : CImage8()
{
    (void)Resize(w, h);
}

CImage8::~CImage8()
{
    // The address of fallback_ tells FreePixels which pointer is part of this object and must not
    // be freed.
    FreePixels(&fallback_);
}

void CImage8::Release()
{
    FreePixels(&fallback_);
}

bool CImage8::Resize(int w, int h)
{
    // The pointer test matters after Release: the old size would still match, and Resize would
    // report success without a buffer.
    if (w == width && h == height && pixels)
        return true;
    // The old block goes before the new one is requested, so the previous pixels are lost even
    // when the allocation fails.
    Release();
    return AllocatePixels(w, h, 8, &fallback_);
}

void CImage8::SetPixel(int x, int y, TBpp8 value)
{
    if (TBpp8* p = PixelPtr(x, y))
        *p = value;
}

void CImage8::BlendPixel(int x, int y, TBpp8 value, std::uint8_t opacity)
{
    if (TBpp8* p = PixelPtr(x, y))
        BlendValue8(*p, value, opacity);
}

void CImage8::SetPixelMax(int x, int y, TBpp8 value)
{
    TBpp8* p = PixelPtr(x, y);
    if (p && value >= *p)
        *p = value;
}

void CImage8::SetPixelMin(int x, int y, TBpp8 value)
{
    TBpp8* p = PixelPtr(x, y);
    if (p && value <= *p)
        *p = value;
}

TBpp8 CImage8::GetPixel(int x, int y) const
{
    const TBpp8* p = ConstPixelPtr(x, y);
    return p ? *p : 0;
}

TBpp8 CImage8::GetPixelWrapped(int x, int y) const
{
    // With width 8, x = -1 reads column 7 and x = 9 reads column 1.
    return Data()[Offset(PositiveMod(x, width), PositiveMod(y, height))];
}

TBpp8 CImage8::Average2x2(int x, int y) const
{
    if (x < 0 || y < 0 || x + 1 >= width || y + 1 >= height)
        return 0;
    return Average2x2Fast(x, y);
}

TBpp8 CImage8::Average2x2Fast(int x, int y) const
{
    return Average2x2_8(Data() + Offset(x, y), width);
}

bool CImage8::FillRectOp(const TFillOp8& op, int x, int y, int w, int h)
{
    return ForEachClippedRow(*this, x, y, w, h,
                             [&op](TBpp8* row, int x0, int count, int) { FillRow8(op, row, x0, count); });
}

bool CImage8::FillOp(const TFillOp8& op)
{
    return FillRectOp(op, 0, 0, width, height);
}

bool CImage8::FillRectBlend(int x, int y, int w, int h, TBpp8 value, std::uint8_t opacity)
{
    return FillRectOp(MakeFill(1, opacity, value), x, y, w, h);
}

bool CImage8::FillBlend(TBpp8 value, std::uint8_t opacity)
{
    return FillRectBlend(0, 0, width, height, value, opacity);
}

bool CImage8::FillRect(int x, int y, int w, int h, TBpp8 value)
{
    return FillRectOp(MakeFill(0, 255, value), x, y, w, h);
}

bool CImage8::Fill(TBpp8 value)
{
    // One memset covers the image because rows follow each other without padding.
    std::memset(Data(), value, static_cast<std::size_t>(PixelCount()));
    return true;
}

bool CImage8::FillSpan(int x0, int x1, int y, TBpp8 value, std::uint8_t opacity)
{
    TBpp8* row = PixelPtr(0, y);
    if (!row)
        return false;
    if (x1 < x0)
        std::swap(x0, x1);
    // Spans wholly outside must leave before the clamping: at width 10, the span 12..15 would
    // become 12..9 with a count of -2. A span 12..-3 is swapped to -3..12, clamped to 0..9 and
    // fills 10 pixels.
    if (x1 < 0 || x0 >= width)
        return false;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    FillRow8(MakeFill(1, opacity, value), row, x0, x1 - x0 + 1);
    return true;
}

bool CImage8::FillSpanF(double x0, double x1, int y, TBpp8 value, std::uint8_t opacity)
{
    TBpp8* row = PixelPtr(0, y);
    if (!row)
        return false;
    // The ends go on unclipped together with the width. Unlike FillSpan, this uses fill mode 0.
    FillSpanAA8(MakeFill(0, opacity, value), row, width, x0, x1);
    return true;
}

bool CImage8::BitOpRect(int x, int y, int w, int h, int kind, TBpp8 value)
{
    // The generic lambda makes a separate loop for each operation, so kind is tested once per call
    // and not per pixel. The operators yield int, and the cast keeps the low byte: NOT of 0x0f
    // stores 0xf0.
    auto apply = [this, x, y, w, h](auto op) {
        return ForEachClippedRow(*this, x, y, w, h, [&op](TBpp8* row, int x0, int count, int) {
            for (int i = x0; i < x0 + count; ++i)
                row[i] = static_cast<TBpp8>(op(row[i]));
        });
    };
    switch (kind) {
    case 0:
        return apply([value](TBpp8 p) { return p & value; });
    case 1:
        return apply([value](TBpp8 p) { return p | value; });
    case 2:
        return apply([value](TBpp8 p) { return p ^ value; });
    case 3:
        return apply([](TBpp8 p) { return ~p; });
    default:
        // An unknown kind still walks the rows, so the result tells whether the rectangle met the
        // image, as for the other kinds.
        return apply([](TBpp8 p) { return p; });
    }
}

bool CImage8::BitOp(int kind, TBpp8 value)
{
    return BitOpRect(0, 0, width, height, kind, value);
}

bool CImage8::IsUniform(TBpp8 value) const
{
    const TBpp8* p = Data();
    const std::int64_t count = PixelCount();
    for (std::int64_t i = 0; i < count; ++i)
        if (p[i] != value)
            return false;
    return true;
}

bool CImage8::IsUniformGet(TBpp8& outValue) const
{
    // outValue is written even when the answer is false.
    outValue = Data()[0];
    return IsUniform(outValue);
}

TRect FromNonZero8(const CImage8& image)
{
    TRect bounds;
    bounds.Clear();
    for (int y = 0; y < image.height; ++y) {
        const TBpp8* row = image.ConstPixelPtr(0, y);
        for (int x = 0; x < image.width; ++x)
            if (row[x] != 0)
                bounds.UnitePoint(x, y);
    }
    return bounds;
}

} // namespace vorn
