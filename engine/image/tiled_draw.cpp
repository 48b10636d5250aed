// The rectangle blits between tiled stores and plain images: each is the one
// row walk of tiled_blit_rows.h with the row blend of its pair of pixel kinds.
// The blits into plain images serve the compositor, the layer copies into
// images and the banded exports alike, so the empty-row rule is the mode's
// SkipsEmptySource for all of them.
#include "engine/image/tiled_draw.h"

#include "engine/image/tiled_blit_rows.h"

namespace vorn {

// --- Tiled stores into plain images -------------------------------------------

bool BlitTiled1ToImage32(TPaintOp32& op, CImage32& dst, int dx, int dy, const TiledImage1& src, int sx, int sy,
                         int w, int h)
{
    return BlitStores<EChangedRect::kUniteRowEnds>(op, dst, dx, dy, src, sx, sy, w, h);
}

bool BlitTiled8ToImage32(TPaintOp32& op, CImage32& dst, int dx, int dy, const TiledImage8& src, int sx, int sy,
                         int w, int h)
{
    return BlitStores<EChangedRect::kUniteRowEnds>(op, dst, dx, dy, src, sx, sy, w, h);
}

bool BlitTiled32ToImage32(TPaintOp32& op, CImage32& dst, int dx, int dy, const TiledImage32& src, int sx, int sy,
                          int w, int h)
{
    return BlitStores<EChangedRect::kUniteRowEnds>(op, dst, dx, dy, src, sx, sy, w, h);
}

bool BlitTiled32ToImage8(TPaintOp8& op, CImage8& dst, int dx, int dy, const TiledImage32& src, int sx, int sy,
                         int w, int h)
{
    return BlitStores<EChangedRect::kUniteRowEnds>(op, dst, dx, dy, src, sx, sy, w, h);
}

bool BlitTiled32ToImage1(TPaintOp8& op, CImage1& dst, int dx, int dy, const TiledImage32& src, int sx, int sy,
                         int w, int h)
{
    return BlitStores<EChangedRect::kUniteRowEnds>(op, dst, dx, dy, src, sx, sy, w, h);
}

bool BlitTiledAll1ToImage32(TPaintOp32& op, CImage32& dst, int x, int y, const TiledImage1& src)
{
    return BlitTiled1ToImage32(op, dst, x, y, src, 0, 0, src.width, src.height);
}

bool BlitTiledAll8ToImage32(TPaintOp32& op, CImage32& dst, int x, int y, const TiledImage8& src)
{
    return BlitTiled8ToImage32(op, dst, x, y, src, 0, 0, src.width, src.height);
}

bool BlitTiledAll32ToImage32(TPaintOp32& op, CImage32& dst, int x, int y, const TiledImage32& src)
{
    return BlitTiled32ToImage32(op, dst, x, y, src, 0, 0, src.width, src.height);
}

// --- Plain 1-bit images into tiled stores ---------------------------------------

bool BlitImage1ToTiled1(const TPaintOp8& op, TiledImage1& dst, int dx, int dy, const CImage1& src, int sx, int sy,
                        int w, int h)
{
    return BlitStores<EChangedRect::kKeep>(op, dst, dx, dy, src, sx, sy, w, h);
}

bool BlitImage1ToTiled8(const TPaintOp8& op, TiledImage8& dst, int dx, int dy, const CImage1& src, int sx, int sy,
                        int w, int h)
{
    return BlitStores<EChangedRect::kKeep>(op, dst, dx, dy, src, sx, sy, w, h);
}

// --- 64-bit store into a 32-bit store -------------------------------------------

bool BlitTiled64ToTiled32(TPaintOp32& op, TiledImage32& dst, int dx, int dy, const TiledImage64& src, int sx,
                          int sy, int w, int h)
{
    return BlitStores<EChangedRect::kUniteRowEnds>(op, dst, dx, dy, src, sx, sy, w, h);
}

} // namespace vorn
