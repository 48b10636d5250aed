/*
 * Fills, blits and single-pixel blends for images of four 16-bit channels. The rectangle fills
 * build a fill record and meet in FillRectOp, which clips and gives each remaining row to
 * FillRow64. The blits and copies meet in BlitRect in the same way, and its rows go to
 * BlendRow64To64. Assign and the copy constructor set the size first, because the copy itself
 * writes into whatever size the image already has.
 */
#include "engine/image/image64.h"

#include "engine/blend/average2x2.h"
#include "engine/blend/blend_kernels64.h"
#include "engine/blend/blend_math.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/row_fill.h"
#include "engine/image/image_rows.h"
#include "engine/support/rect.h"

#include <new>

namespace vorn {
namespace {

// FillRect passes mode 0 with full opacity, FillRectBlend mode 1 with the caller's; the record's
// remaining fields, if any, keep their defaults.
TFillOp64 MakeFill(int mode, std::uint16_t opacity, TBpp64 value)
{
    TFillOp64 op;
    op.mode = mode;
    op.opacity = opacity;
    op.value = value;
    return op;
}

} // namespace

// Delegating to the default constructor gives a complete object first, so its destructor runs if
// the body throws.
CImage64::CImage64(const CImage64& other) : CImage64()
{
    // A copy left 1 x 1 by an allocation that failed would pass for a
    // whole one with everything that reads it at the other's size.
    if (!Resize(other.width, other.height))
        throw std::bad_alloc();
    (void)Assign(other);
}

void CImage64::BlendPixel(int x, int y, TBpp64 pixel, std::uint16_t opacity)
{
    if (TBpp64* p = PixelPtr(x, y))
        BlendOver64(*p, pixel, opacity);
}

void CImage64::BlendPixelOpaque(int x, int y, TBpp64 pixel, std::uint16_t opacity)
{
    if (TBpp64* p = PixelPtr(x, y))
        BlendColor64(*p, pixel, opacity);
}

TBpp64 CImage64::Average2x2(int x, int y) const
{
    // The block also needs column x + 1 and row y + 1: with width 4, x = 2 is the last column
    // accepted and x = 3 gives 0.
    if (x < 0 || y < 0 || x + 1 >= width || y + 1 >= height)
        return 0;
    return Average2x2Fast(x, y);
}

TBpp64 CImage64::Average2x2Fast(int x, int y) const
{
    // Nothing is checked here, so the caller must know that the whole block lies inside. The width
    // serves as the step to the second row.
    return Average2x2Weighted64(ConstPixelPtrFast(x, y), width);
}

bool CImage64::FillRectOp(const TFillOp64& op, int x, int y, int w, int h)
{
    return ForEachClippedRow(*this, x, y, w, h,
                             [&op](TBpp64* row, int x0, int count, int) { FillRow64(op, row, x0, count); });
}

bool CImage64::FillOp(const TFillOp64& op)
{
    return FillRectOp(op, 0, 0, width, height);
}

// The byte opacity of the blend fills and blits is widened to the 16-bit
// scale of the 64-bit records, so 255 means full as at every other depth.
bool CImage64::FillRectBlend(int x, int y, int w, int h, std::uint32_t low, std::uint32_t high,
                             std::uint8_t opacity)
{
    // MakePixel64 puts low into bits 0..31 and high into bits 32..63: low 0x00020001 with high
    // 0xffff0003 becomes 0xffff000300020001.
    return FillRectOp(MakeFill(1, static_cast<std::uint16_t>(Widen8To16(opacity)), MakePixel64(low, high)), x, y, w, h);
}

bool CImage64::FillBlend(std::uint32_t low, std::uint32_t high, std::uint8_t opacity)
{
    return FillRectBlend(0, 0, width, height, low, high, opacity);
}

bool CImage64::FillRect(int x, int y, int w, int h, std::uint32_t low, std::uint32_t high)
{
    return FillRectOp(MakeFill(0, 0xffff, MakePixel64(low, high)), x, y, w, h);
}

bool CImage64::BlitRect(const TPaintOp64& op, int dx, int dy, const CImage64& source, int sx, int sy, int w, int h)
{
    return ForEachBlitRow(*this, dx, dy, source, sx, sy, w, h,
                          [&op](const TBpp64* sourceRow, int sourceX, TBpp64* row, int x, int count) {
                              BlendRow64To64(op, sourceRow, sourceX, row, x, count);
                          });
}

bool CImage64::Blit(const TPaintOp64& op, int dx, int dy, const CImage64& source)
{
    return BlitRect(op, dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage64::CopyRect(int dx, int dy, const CImage64& source, int sx, int sy, int w, int h)
{
    // The default paint record stands for a plain copy. Copy, Assign, CopyRegion and the copy
    // constructor all rest on those defaults.
    return BlitRect(TPaintOp64(), dx, dy, source, sx, sy, w, h);
}

bool CImage64::Copy(int dx, int dy, const CImage64& source)
{
    return CopyRect(dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage64::Assign(const CImage64& source)
{
    if (!Resize(source.width, source.height))
        return false;
    return Copy(0, 0, source);
}

bool CImage64::BlendRect(int dx, int dy, const CImage64& source, int sx, int sy, int w, int h, std::uint8_t opacity)
{
    TPaintOp64 op;
    op.mode = EPaintMode::kColourNormal;
    // Without widening, 255 would be only about 0.4 percent of the full 65535.
    op.opacity = static_cast<std::uint16_t>(Widen8To16(opacity));
    return BlitRect(op, dx, dy, source, sx, sy, w, h);
}

bool CImage64::Blend(int dx, int dy, const CImage64& source, std::uint8_t opacity)
{
    return BlendRect(dx, dy, source, 0, 0, source.width, source.height, opacity);
}

bool CImage64::CopyRegion(const TRect& region, const CImage64& source)
{
    // The region's corner is used on both sides, so pixel (10, 20) of the source lands on (10, 20)
    // here.
    return CopyRect(region.x, region.y, source, region.x, region.y, region.width, region.height);
}

} // namespace vorn
