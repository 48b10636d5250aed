// Blits of the 8-bit image: clipping and the row walk; the rows are combined
// by the 8-bit row function.
#include "engine/image/image8.h"

#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/image/image_rows.h"
#include "engine/support/rect.h"

#include <new>

namespace vorn {

CImage8::CImage8(const CImage8& other) : CImage8()
{
    // A copy left 1 x 1 by an allocation that failed would pass for a
    // whole one with everything that reads it at the other's size.
    if (!Resize(other.width, other.height))
        throw std::bad_alloc();
    (void)Assign(other);
}

bool CImage8::BlitRect(const TPaintOp8& op, int dx, int dy, const CImage8& source, int sx, int sy, int w, int h)
{
    return ForEachBlitRow(*this, dx, dy, source, sx, sy, w, h,
                          [&op](const TBpp8* sourceRow, int sourceX, TBpp8* row, int x, int count) {
                              BlendRow8To8(op, sourceRow, sourceX, row, x, count);
                          });
}

bool CImage8::Blit(const TPaintOp8& op, int dx, int dy, const CImage8& source)
{
    return BlitRect(op, dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage8::CopyRect(int dx, int dy, const CImage8& source, int sx, int sy, int w, int h)
{
    return BlitRect(TPaintOp8(), dx, dy, source, sx, sy, w, h);
}

bool CImage8::Copy(int dx, int dy, const CImage8& source)
{
    return CopyRect(dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage8::Assign(const CImage8& source)
{
    if (!Resize(source.width, source.height))
        return false;
    return Copy(0, 0, source);
}

bool CImage8::CopyRegion(const TRect& region, const CImage8& source)
{
    return CopyRect(region.x, region.y, source, region.x, region.y, region.width, region.height);
}

} // namespace vorn
