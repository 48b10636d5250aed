// Pixel writes with opacity, span and rectangle fills and blits of the 1-, 8-
// and 32-bit tiled stores: each one a walk over the row interface that hands
// the row buffer to the row function of the pixel kind.
#include "engine/blend/row_blend.h"
#include "engine/blend/row_fill.h"
#include "engine/image/tiled_image.h"
#include "engine/support/clip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn {

namespace {

// Maps a tile class to its pixel and row functions, so the members below are written once and
// choose the pixel kind at compile time. Row data goes from ReadRow through one of these functions
// to WriteRow, in the store's shared row buffer, so two of these row members must not run on one
// store at once. The single-pixel members skip the buffer and change the tile directly. There is
// no specialisation for the 16- and 64-bit tiles, so these members cannot be instantiated for
// them.
template <class TTile>
struct TTiledPaint;

template <>
struct TTiledPaint<CImage1> {
    static void BlendPixel(CImage1& tile, int x, int y, TBpp1 v, std::uint8_t opacity)
    {
        tile.BlendPixel(x, y, v, opacity);
    }
    // x and count stay in pixels although the row is packed: pixel 300 is bit 4 of byte 37.
    static void FillRow(const TFillOp1& op, TBpp1* row, int x, int count) { FillRow1(op, row, x, count); }
    static void FillSpanAA(const TFillOp1& op, TBpp1* row, int length, double x0, double x1)
    {
        FillSpanRange1(op, row, length, x0, x1);
    }
    // Only the mode is passed on; the other fields of op have no effect on a 1-bit blit.
    static void BlendRow(const TPaintOp8& op, const TBpp1* src, int sx, TBpp1* dst, int dx, int count)
    {
        BlendRow1To1(op.mode, src, sx, dst, dx, count);
    }
};

template <>
struct TTiledPaint<CImage8> {
    // The store's BlendPixel maps to the tile's BlendPixelOp here; the tile's own BlendPixel is
    // reached through MixPixel.
    static void BlendPixel(CImage8& tile, int x, int y, TBpp8 v, std::uint8_t opacity)
    {
        tile.BlendPixelOp(x, y, v, opacity);
    }
    static void FillRow(const TFillOp8& op, TBpp8* row, int x, int count) { FillRow8(op, row, x, count); }
    static void FillSpanAA(const TFillOp8& op, TBpp8* row, int length, double x0, double x1)
    {
        FillSpanAA8(op, row, length, x0, x1);
    }
    static void BlendRow(const TPaintOp8& op, const TBpp8* src, int sx, TBpp8* dst, int dx, int count)
    {
        BlendRow8To8(op, src, sx, dst, dx, count);
    }
};

template <>
struct TTiledPaint<CImage32> {
    static void BlendPixel(CImage32& tile, int x, int y, TBpp32 v, std::uint8_t opacity)
    {
        tile.BlendPixel(x, y, v, opacity);
    }
    static void FillRow(const TFillOp32& op, TBpp32* row, int x, int count) { FillRow32(op, row, x, count); }
    static void FillSpanAA(const TFillOp32& op, TBpp32* row, int length, double x0, double x1)
    {
        FillSpanAA32(op, row, length, x0, x1);
    }
    static void BlendRow(const TPaintOp32& op, const TBpp32* src, int sx, TBpp32* dst, int dx, int count)
    {
        BlendRow32To32(op, src, sx, dst, dx, count);
    }
};

} // namespace

template <class T>
void TiledImage<T>::BlendPixel(int x, int y, Pixel v, std::uint8_t opacity)
{
    if (!Contains(x, y))
        return;
    // TileForWrite gives null when v equals what the absent tile reads as, or when the tile cannot
    // be made; either way nothing is written. It is not told the opacity, so a differing v creates
    // the tile even at opacity 0. The mask gives the position inside the tile: x = 300 lies in
    // column 2 at 300 & 127 = 44.
    if (T* tile = TileForWrite(x, y, v))
        TTiledPaint<T>::BlendPixel(*tile, x & (kTileSize - 1), y & (kTileSize - 1), v, opacity);
}

template <>
void TiledImage<CImage8>::MixPixel(int x, int y, TBpp8 v, std::uint8_t opacity)
{
    if (!Contains(x, y))
        return;
    if (CImage8* tile = TileForWrite(x, y, v))
        tile->BlendPixel(x & (kTileSize - 1), y & (kTileSize - 1), v, opacity);
}

template <>
void TiledImage<CImage32>::BlendPixelOpaque(int x, int y, TBpp32 v, std::uint8_t opacity)
{
    if (!Contains(x, y))
        return;
    if (CImage32* tile = TileForWrite(x, y, v))
        tile->BlendPixelOpaque(x & (kTileSize - 1), y & (kTileSize - 1), v, opacity);
}

template <class T>
bool TiledImage<T>::FillSpan(int x0, int x1, int y, Pixel v, std::uint8_t opacity)
{
    // The unsigned comparison also refuses a negative y, which wraps to a huge value.
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height))
        return false;
    if (x0 > x1)
        std::swap(x0, x1);
    // Tested before clamping: a span wholly outside would otherwise be clamped into a reversed
    // one.
    if (x1 < 0 || x0 >= width)
        return false;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    // Both ends are painted, hence the + 1: 5..5 is one pixel. After clamping, the sum cannot
    // overflow.
    const int w = x1 - x0 + 1;
    Pixel* buffer = ReadRow(rowBuffer, x0, y, w);
    if (!buffer)
        return false;
    // The buffer is indexed by absolute x, so x0 is passed as it is and not as an offset from the
    // first segment.
    TTiledPaint<T>::FillRow(FillOp{kFillOver, opacity, v}, buffer, x0, w);
    (void)WriteRow(buffer, x0, y, w);
    // True means the span met the store, not that every pixel was stored; a tile that could not be
    // made shows only in MissedTiles.
    return true;
}

// False only for a row outside the store; a span that covers nothing still gives true, unlike in
// FillSpan.
template <class T>
bool TiledImage<T>::FillSpanF(double x0, double x1, int y, Pixel v, std::uint8_t opacity)
{
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height))
        return false;
    if (x0 > x1)
        std::swap(x0, x1);
    // The segments are chosen in doubles first: a span far outside the store
    // must not overflow the int arguments of the row members.
    const double start = std::trunc(x0);
    // For x0 = 125.5 and x1 = 128.2, start is 125 and count is trunc(3.7) = 3. ReadRow takes
    // columns 125 / 128 to 128 / 128, so the tile holding the partly covered pixel 128 is loaded
    // too.
    const double count = std::trunc(x1 - x0 + 1);
    // Written as !(count > 0) so that a NaN end also leaves here, before the casts to int.
    if (start + count <= 0 || start >= width || !(count > 0))
        return true;
    const int xs = static_cast<int>(std::max(start, -1.0));
    // The end is kept when the start is clamped: -1000 to 5 gives start + count = 6, xs = -1 and
    // ws = 7.
    const int ws = static_cast<int>(std::min(start + count, static_cast<double>(width)) - xs);
    Pixel* buffer = ReadRow(rowBuffer, xs, y, ws);
    if (!buffer)
        return true;
    // Takes the unclamped ends and the full store width, since the buffer is addressed from x = 0;
    // xs and ws only choose which segments are loaded and stored.
    TTiledPaint<T>::FillSpanAA(FillOp{kFillSet, opacity, v}, buffer, width, x0, x1);
    (void)WriteRow(buffer, xs, y, ws);
    return true;
}

// Clips once, then runs op on each row between a read and a write. op is called for every row, so
// it is used as an lvalue and never forwarded.
template <class T>
template <class TRowOp>
bool TiledImage<T>::FillRows(int x, int y, int w, int h, TRowOp&& op)
{
    TRect r(x, y, w, h);
    if (!rowBuffer || !ClipRectToSize(TSize{width, height}, r))
        return false;
    for (int row = r.y; row < r.y + r.height; ++row) {
        Pixel* buffer = ReadRow(rowBuffer, r.x, row, r.width);
        op(buffer, r.x, r.width);
        (void)WriteRow(buffer, r.x, row, r.width);
    }
    return true;
}

template <class T>
bool TiledImage<T>::FillRectOp(const FillOp& op, int x, int y, int w, int h)
{
    return FillRows(x, y, w, h, [&op](Pixel* row, int from, int count) {
        TTiledPaint<T>::FillRow(op, row, from, count);
    });
}

template <class T>
bool TiledImage<T>::FillRect(int x, int y, int w, int h, Pixel v)
{
    return FillRectOp(FillOp{kFillSet, 255, v}, x, y, w, h);
}

template <class T>
bool TiledImage<T>::FillRectBlend(int x, int y, int w, int h, Pixel v, std::uint8_t opacity)
{
    // The opacity and the colour-only mode both travel in the op; FillRect differs only in using
    // kFillSet at 255.
    return FillRectOp(FillOp{kFillColourOnly, opacity, v}, x, y, w, h);
}

template <class T>
bool TiledImage<T>::BlitRect(const PaintOp& op, int dx, int dy, const TiledImage& src, int sx, int sy, int w,
                             int h)
{
    // Source and destination rows must be in different buffers: within one store the second
    // ReadRow would overwrite the first. The source's shared buffer is used as scratch although
    // src is const, so nothing else may be using it meanwhile.
    if (&src == this || !rowBuffer || !src.rowBuffer)
        return false;
    TBlitRect r{sx, sy, w, h, dx, dy};
    if (!ClipBlit(TSize{src.width, src.height}, TSize{width, height}, r))
        return false;
    // Depends on the mode alone, so it is asked once. Modes that do not allow skipping must
    // process empty source rows as well.
    const bool skipEmpty = SkipsEmptySource(op.mode);
    for (int i = 0; i < r.height; ++i) {
        const int s = r.srcY + i;
        const int d = r.dstY + i;
        // Looks at tiles and fill values, not pixels, so a row over an allocated tile of zeros is
        // still blended.
        if (skipEmpty && !src.RowHasContent(r.srcX, s, r.width))
            continue;
        const Pixel* from = src.ReadRow(src.rowBuffer, r.srcX, s, r.width);
        Pixel* to = ReadRow(rowBuffer, r.dstX, d, r.width);
        TTiledPaint<T>::BlendRow(op, from, r.srcX, to, r.dstX, r.width);
        (void)WriteRow(to, r.dstX, d, r.width);
    }
    return true;
}

template <class T>
bool TiledImage<T>::Blit(const PaintOp& op, int dx, int dy, const TiledImage& src)
{
    return BlitRect(op, dx, dy, src, 0, 0, src.width, src.height);
}

template <>
bool TiledImage<CImage32>::Copy(int dx, int dy, const TiledImage& src)
{
    // Relies on a default-constructed PaintOp meaning a plain copy; changing that default changes
    // this member.
    return Blit(PaintOp{}, dx, dy, src);
}

// The member bodies are visible only in this source file, so other files link against the
// instantiations listed here. A new member template called from elsewhere needs its own line;
// FillRows needs none, as FillRectOp instantiates it.
#define VORN_TILED_PAINT_MEMBERS(T)                                                                              \
    template void TiledImage<T>::BlendPixel(int, int, Pixel, std::uint8_t);                                     \
    template bool TiledImage<T>::FillSpan(int, int, int, Pixel, std::uint8_t);                                  \
    template bool TiledImage<T>::FillSpanF(double, double, int, Pixel, std::uint8_t);                           \
    template bool TiledImage<T>::FillRect(int, int, int, int, Pixel);                                           \
    template bool TiledImage<T>::FillRectBlend(int, int, int, int, Pixel, std::uint8_t);                        \
    template bool TiledImage<T>::FillRectOp(const FillOp&, int, int, int, int);                                 \
    template bool TiledImage<T>::Blit(const PaintOp&, int, int, const TiledImage&);                             \
    template bool TiledImage<T>::BlitRect(const PaintOp&, int, int, const TiledImage&, int, int, int, int);

// Another pixel kind needs a TTiledPaint specialisation before it can be added here.
VORN_TILED_PAINT_MEMBERS(CImage1)
VORN_TILED_PAINT_MEMBERS(CImage8)
VORN_TILED_PAINT_MEMBERS(CImage32)

#undef VORN_TILED_PAINT_MEMBERS

} // namespace vorn
