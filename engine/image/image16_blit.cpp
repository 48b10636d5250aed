// Blits of the 16-bit image: clipping and the row walk; copies go through
// the 16-bit row copy.
#include "engine/image/image16.h"

#include "engine/blend/blend_math.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/value_kernels.h"
#include "engine/image/image_rows.h"
#include "engine/support/rect.h"

#include <new>

namespace vorn {
CImage16::CImage16(const CImage16& other) : CImage16()
{
    // A copy left 1 x 1 by an allocation that failed would pass for a
    // whole one with everything that reads it at the other's size.
    if (!Resize(other.width, other.height))
        throw std::bad_alloc();
    (void)Assign(other);
}

bool CImage16::BlitRect(const TPaintOp<TBpp16>& op, int dx, int dy, const CImage16& source, int sx, int sy, int w, int h)
{
    return ForEachBlitRow(*this, dx, dy, source, sx, sy, w, h,
                          [&op](const TBpp16* sourceRow, int sourceX, TBpp16* row, int x, int count) {
                              CopyRow16(op.mode, sourceRow, sourceX, row, x, count);
                          });
}

bool CImage16::Blit(const TPaintOp<TBpp16>& op, int dx, int dy, const CImage16& source)
{
    return BlitRect(op, dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage16::CopyRect(int dx, int dy, const CImage16& source, int sx, int sy, int w, int h)
{
    return BlitRect(TPaintOp<TBpp16>(), dx, dy, source, sx, sy, w, h);
}

bool CImage16::Copy(int dx, int dy, const CImage16& source)
{
    return CopyRect(dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage16::Assign(const CImage16& source)
{
    if (!Resize(source.width, source.height))
        return false;
    return Copy(0, 0, source);
}

// The 16-bit row copy only copies, so the blend blits blend each value with
// the value kernel.
bool CImage16::BlendRect(int dx, int dy, const CImage16& source, int sx, int sy, int w, int h, std::uint8_t opacity)
{
    const std::uint16_t op = static_cast<std::uint16_t>(Widen8To16(opacity));
    return ForEachBlitRow(*this, dx, dy, source, sx, sy, w, h,
                          [op](const TBpp16* sourceRow, int sourceX, TBpp16* row, int x, int count) {
                              for (int i = 0; i < count; ++i)
                                  BlendValue16(row[x + i], sourceRow[sourceX + i], op);
                          });
}

bool CImage16::Blend(int dx, int dy, const CImage16& source, std::uint8_t opacity)
{
    return BlendRect(dx, dy, source, 0, 0, source.width, source.height, opacity);
}

bool CImage16::CopyRegion(const TRect& region, const CImage16& source)
{
    return CopyRect(region.x, region.y, source, region.x, region.y, region.width, region.height);
}

} // namespace vorn
