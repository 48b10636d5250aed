// Blits of the 1-bit image. Runs start at any bit; the 1-bit row function
// does the bit work.
#include "engine/image/image1.h"

#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/support/clip.h"
#include "engine/support/rect.h"

namespace vorn {

bool CImage1::BlitRect(const TPaintOp8& op, int dx, int dy, const CImage1& source, int sx, int sy, int w, int h)
{
    TBlitRect r{sx, sy, w, h, dx, dy};
    if (!ClipBlit(TSize{source.width, source.height}, TSize{width, height}, r))
        return false;
    // After clipping every row of both runs lies inside its image.
    for (int i = 0; i < r.height; ++i)
        BlendRow1To1(op.mode, source.Row(r.srcY + i), r.srcX, Row(r.dstY + i), r.dstX, r.width);
    return true;
}

bool CImage1::Blit(const TPaintOp8& op, int dx, int dy, const CImage1& source)
{
    return BlitRect(op, dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage1::Copy(int dx, int dy, const CImage1& source)
{
    return CopyRect(dx, dy, source, 0, 0, source.width, source.height);
}

bool CImage1::CopyRect(int dx, int dy, const CImage1& source, int sx, int sy, int w, int h)
{
    return BlitRect(TPaintOp8(), dx, dy, source, sx, sy, w, h);
}

} // namespace vorn
