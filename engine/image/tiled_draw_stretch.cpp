// Tiled 1-, 8- and 32-bit stores drawn scaled into a 32-bit image, through
// the walk of the plain images' stretched blit.
#include "engine/blend/row_blend.h"
#include "engine/image/image32_stretch.h"
#include "engine/image/tiled_draw.h"

namespace vorn {

bool StretchTiled1ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                            const TiledImage1& src, double sx, double sy, double sw, double sh)
{
    return StretchInto32(op, dst, dx, dy, dw, dh, src, sx, sy, sw, sh, BlendRowScaled1To32);
}

bool StretchTiled8ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                            const TiledImage8& src, double sx, double sy, double sw, double sh)
{
    return StretchInto32(op, dst, dx, dy, dw, dh, src, sx, sy, sw, sh, BlendRowScaled8To32);
}

bool StretchTiled32ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                             const TiledImage32& src, double sx, double sy, double sw, double sh)
{
    return StretchInto32(op, dst, dx, dy, dw, dh, src, sx, sy, sw, sh, BlendRowScaled32To32);
}

} // namespace vorn
