// Every member is the one row walk of tiled_blit_rows.h with the row blend of
// its pair of pixel kinds; they differ only in the stores they take.
#include "engine/compose/tiled_blit.h"

#include "engine/image/tiled_blit_rows.h"

namespace vorn {

namespace {

// Fixes the changed-rectangle policy to kKeep for the whole family, so a caller that needs the
// touched area has to work it out from its own rectangle. The image types are deduced from the
// arguments, so the members below name no template parameters.
template <class TOp, class TDst, class TSrc>
bool Blit(const TOp& op, TDst& dst, int dx, int dy, const TSrc& src, int sx, int sy, int w, int h)
{
    return BlitStores<EChangedRect::kKeep>(op, dst, dx, dy, src, sx, sy, w, h);
}

// Takes the rectangle from src itself and leaves clipping to the row walk, so x and y may be
// negative: a source 200 wide placed at x = -50 loses its columns 0 to 49, and column 50 lands in
// column 0 of dst.
template <class TOp, class TDst, class TSrc>
bool BlitAll(const TOp& op, TDst& dst, int x, int y, const TSrc& src)
{
    return Blit(op, dst, x, y, src, 0, 0, src.width, src.height);
}

} // namespace

// --- Tiled source into tiled destination ------------------------------------

bool BlitTiled32To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage32& src,
                     int srcX, int srcY, int width, int height)
{
    // Positions and sizes are plain ints, so a swapped pair would still compile. With dst (100,
    // 50), src (10, 20) and a size of 64 x 32, source pixel (10, 20) lands on (100, 50) and the
    // last one, (73, 51), on (163, 81).
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

// dst and src share a type here, so one store can be passed as both; the call then gives false.
bool BlitTiledAll32To32(const TPaintOp32& op, TiledImage32& dst, int x, int y, const TiledImage32& src)
{
    return BlitAll(op, dst, x, y, src);
}

// Both stores are tiled, so a worker slot in op needs its row buffer in src as well as in dst.
bool BlitTiled8To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                    int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

// True does not mean that a pixel changed: a source whose rows read as default fill can be skipped
// throughout and still give true.
bool BlitTiledAll8To32(const TPaintOp32& op, TiledImage32& dst, int x, int y, const TiledImage8& src)
{
    return BlitAll(op, dst, x, y, src);
}

bool BlitTiled1To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage1& src, int srcX,
                    int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitTiled8To8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                   int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitTiledAll8To8(const TPaintOp8& op, TiledImage8& dst, int x, int y, const TiledImage8& src)
{
    return BlitAll(op, dst, x, y, src);
}

// Tasks that share dst must split at its 128-row bands, not at those of src. For dstY = 100, srcY
// = 0 and height 128, one task takes 28 rows from there and another takes 100 rows with dstY = 128
// and srcY = 28.
bool BlitTiled32To8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const TiledImage32& src, int srcX,
                    int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitTiled1To8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const TiledImage1& src, int srcX,
                   int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

// The type of the record follows the destination's depth, not the source's: 32-bit destinations
// take TPaintOp32, 8-bit and 1-bit ones TPaintOp8.
bool BlitTiled8To1(const TPaintOp8& op, TiledImage1& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                   int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitTiledAll8To1(const TPaintOp8& op, TiledImage1& dst, int x, int y, const TiledImage8& src)
{
    return BlitAll(op, dst, x, y, src);
}

bool BlitTiled32To1(const TPaintOp8& op, TiledImage1& dst, int dstX, int dstY, const TiledImage32& src, int srcX,
                    int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitTiled1To1(const TPaintOp8& op, TiledImage1& dst, int dstX, int dstY, const TiledImage1& src, int srcX,
                   int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

// --- Plain image into tiled destination ---------------------------------------

bool BlitImage32ToTiled32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const CImage32& src,
                          int srcX, int srcY, int width, int height)
{
    // The source is plain, so only dst needs a row buffer for the slot in op.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitImage32ToTiled32All(const TPaintOp32& op, TiledImage32& dst, int x, int y, const CImage32& src)
{
    return BlitAll(op, dst, x, y, src);
}

bool BlitImage8ToTiled32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const CImage8& src, int srcX,
                         int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitImage8ToTiled32All(const TPaintOp32& op, TiledImage32& dst, int x, int y, const CImage8& src)
{
    return BlitAll(op, dst, x, y, src);
}

bool BlitImage8ToTiled8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const CImage8& src, int srcX,
                        int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitImage8ToTiled8All(const TPaintOp8& op, TiledImage8& dst, int x, int y, const CImage8& src)
{
    return BlitAll(op, dst, x, y, src);
}

bool BlitImage32ToTiled8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const CImage32& src, int srcX,
                         int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

// --- Plain image into plain image ---------------------------------------------

bool BlitImage32To32(const TPaintOp32& op, CImage32& dst, int dstX, int dstY, const CImage32& src, int srcX,
                     int srcY, int width, int height)
{
    // With no row buffers involved, false here means an empty clipped rectangle or the same image
    // on both sides.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

// Blends the whole of src although its name lacks the "All"; the 8-bit source goes through the
// same row walk as the other pairs.
bool BlitMask8(const TPaintOp32& op, CImage32& dst, int x, int y, const CImage8& src)
{
    return BlitAll(op, dst, x, y, src);
}

bool BlitImage32To8(const TPaintOp8& op, CImage8& dst, int dstX, int dstY, const CImage32& src, int srcX, int srcY,
                    int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

bool BlitImage1To8All(const TPaintOp8& op, CImage8& dst, int x, int y, const CImage1& src)
{
    return BlitAll(op, dst, x, y, src);
}

bool BlitImage32To1(const TPaintOp8& op, CImage1& dst, int dstX, int dstY, const CImage32& src, int srcX, int srcY,
                    int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height);
}

} // namespace vorn
