// Rectangle blits and scaled blits of the 32-bit image. Rows are combined by
// the row functions; this file only clips and walks rows.
#include "engine/image/image32.h"

#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/image/image32_stretch.h"
#include "engine/image/image_rows.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <new>

namespace vorn {

CImage32::CImage32(const CImage32& other) : CImage32()
{
    // A copy left 1 x 1 by an allocation that failed would pass for a
    // whole one with everything that reads it at the other's size.
    if (!Resize(other.width, other.height))
        throw std::bad_alloc();
    (void)Assign(other);
}

bool CImage32::BlitRect(const TPaintOp32& op, int dx, int dy, const CImage32& source, int sx, int sy, int w, int h)
{
    return ForEachBlitRow(*this, dx, dy, source, sx, sy, w, h,
                          [&op](const TBpp32* sourceRow, int sourceX, TBpp32* row, int x, int count) {
                              BlendRow32To32(op, sourceRow, sourceX, row, x, count);
                          });
}

bool CImage32::Blit(const TPaintOp32& op, int dx, int dy, const CImage32& source)
{
    return BlitRect(op, dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage32::CopyRect(int dx, int dy, const CImage32& source, int sx, int sy, int w, int h)
{
    return BlitRect(TPaintOp32(), dx, dy, source, sx, sy, w, h);
}

bool CImage32::Copy(int dx, int dy, const CImage32& source)
{
    return CopyRect(dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage32::Assign(const CImage32& source)
{
    // A failed resize leaves 1 x 1; the copy then covers only that pixel and
    // still reports true, so the size decides.
    if (!Resize(source.width, source.height))
        return false;
    return Copy(0, 0, source);
}

bool CImage32::BlendRect(int dx, int dy, const CImage32& source, int sx, int sy, int w, int h, std::uint8_t opacity)
{
    TPaintOp32 op;
    op.mode = EPaintMode::kColourNormal;
    op.opacity = opacity;
    return BlitRect(op, dx, dy, source, sx, sy, w, h);
}

bool CImage32::Blend(int dx, int dy, const CImage32& source, std::uint8_t opacity)
{
    return BlendRect(dx, dy, source, 0, 0, source.width, source.height, opacity);
}

bool CImage32::CopyRegion(const TRect& region, const CImage32& source)
{
    return CopyRect(region.x, region.y, source, region.x, region.y, region.width, region.height);
}

bool CImage32::StretchBlitRect(const TPaintOp32& op, int dx, int dy, int dw, int dh, const CImage32& source, int sx,
                               int sy, int sw, int sh)
{
    return StretchInto32(op, *this, dx, dy, dw, dh, source, sx, sy, sw, sh, BlendRowScaled32To32);
}

bool CImage32::StretchBlit(const TPaintOp32& op, int dx, int dy, int dw, int dh, const CImage32& source)
{
    return StretchBlitRect(op, dx, dy, dw, dh, source, 0, 0, source.width, source.height);
}

bool CImage32::StretchCopy(const CImage32& source)
{
    return StretchBlit(TPaintOp32(), 0, 0, width, height, source);
}

bool CImage32::StretchCopyTo(int dx, int dy, int dw, int dh, const CImage32& source)
{
    return StretchBlit(TPaintOp32(), dx, dy, dw, dh, source);
}

} // namespace vorn
