// Each member is the one row walk of tiled_blit_rows.h with the row function
// of its pair of pixel kinds.
#include "engine/brush/stroke_composite_blit.h"

#include "engine/image/image16.h"
#include "engine/image/tiled_blit_rows.h"

namespace vorn {

namespace {

// Moves rectangles of pixels between stores of different depths. Each public function passes its
// rectangle to Blit together with a small row function, and Blit hands both to BlitRows, which
// drives that function with source and destination rows, their start columns and a pixel count.
// The pixel arithmetic therefore sits in the row functions, while the result of BlitRows goes back
// to the caller unchanged.
template <class TOp, class TDst, class TSrc, class TRowFn>
bool Blit(const TOp& op, TDst& dst, int dx, int dy, const TSrc& src, int sx, int sy, int w, int h, TRowFn&& fn)
{
    // BlitRows works on this copy, so the caller's record stays as passed. The row functions
    // capture the original record, so a change made to the copy does not reach them either.
    TOp copy = op;
    return BlitRows<EChangedRect::kKeep>(copy, dst, dx, dy, src, sx, sy, w, h, fn);
}

} // namespace

// Serves two uses in the composite: painting air coverage as a level and copying the finger and
// mix plane back.
bool BlitTiled16To8(const TPaintOp8& op, TiledImage8& dst, int dstX, int dstY, const TiledImage16& src, int srcX,
                    int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp16* s, int sx, TBpp8* d, int dx, int n) { BlendRow16To8(op, s, sx, d, dx, n); });
}

bool BlitTiled8To16(const TPaintOp8& op, TiledImage16& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                    int srcY, int width, int height)
{
    // Only the mode is passed on, so a colour or opacity set in the record has no effect on this
    // pair.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp8* s, int sx, TBpp16* d, int dx, int n) { CopyRow8To16(op.mode, s, sx, d, dx, n); });
}

bool BlitTiled16To16(const TPaintOp8& op, TiledImage16& dst, int dstX, int dstY, const TiledImage16& src,
                     int srcX, int srcY, int width, int height)
{
    // As with 8 to 16 bits, the row function sees the mode alone.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp16* s, int sx, TBpp16* d, int dx, int n) { CopyRow16(op.mode, s, sx, d, dx, n); });
}

bool BlitTiled16To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage16& src,
                     int srcX, int srcY, int width, int height)
{
    // The whole record is passed because the source is mere coverage and the colour has to come
    // from the record.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp16* s, int sx, TBpp32* d, int dx, int n) { BlendRow16To32(op, s, sx, d, dx, n); });
}

bool BlitTiled64To32(const TPaintOp32& op, TiledImage32& dst, int dstX, int dstY, const TiledImage64& src,
                     int srcX, int srcY, int width, int height)
{
    // The source has colour of its own. Watercolour blends it with a coverage mode, finger and mix
    // with a default record.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp64* s, int sx, TBpp32* d, int dx, int n) { BlendRow64To32(op, s, sx, d, dx, n); });
}

bool BlitTiled8To64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const TiledImage8& src, int srcX,
                    int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp8* s, int sx, TBpp64* d, int dx, int n) { BlendRow8To64(op, s, sx, d, dx, n); });
}

bool BlitTiled32To64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const TiledImage32& src,
                     int srcX, int srcY, int width, int height)
{
    // Used by LoadCells32 to fill the working plane, the reverse of the 64 to 32 blit.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp32* s, int sx, TBpp64* d, int dx, int n) { BlendRow32To64(op, s, sx, d, dx, n); });
}

bool BlitTiled64To64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const TiledImage64& src,
                     int srcX, int srcY, int width, int height)
{
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp64* s, int sx, TBpp64* d, int dx, int n) { BlendRow64To64(op, s, sx, d, dx, n); });
}

bool BlitImage8ToTiled64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const CImage8& src, int srcX,
                         int srcY, int width, int height)
{
    // The source is a plain image instead of a tiled store, but its rows have the same pixel type,
    // so the row function of the tiled 8-bit source fits unchanged.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp8* s, int sx, TBpp64* d, int dx, int n) { BlendRow8To64(op, s, sx, d, dx, n); });
}

bool BlitImage32ToTiled64(const TPaintOp64& op, TiledImage64& dst, int dstX, int dstY, const CImage32& src,
                          int srcX, int srcY, int width, int height)
{
    // Shares its row function with the tiled 32-bit source for the same reason.
    return Blit(op, dst, dstX, dstY, src, srcX, srcY, width, height,
                [&op](const TBpp32* s, int sx, TBpp64* d, int dx, int n) { BlendRow32To64(op, s, sx, d, dx, n); });
}

} // namespace vorn
