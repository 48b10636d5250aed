// Tiled 1-, 8- and 32-bit stores drawn scaled into a 32-bit image, with the
// sample positions of the plain images' stretched blit so that a store and
// an image of equal pixels draw alike.
#include "engine/compose/row_blend.h"
#include "engine/compose/tiled_blit_rows.h"
#include "engine/image/tiled_draw.h"

#include <algorithm>
#include <cstdint>

namespace vorn {

namespace {

template <class TTile, class TRowFn>
bool StretchTiled(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                  const TiledImage<TTile>& src, double sx, double sy, double sw, double sh, TRowFn rowFn)
{
    using Store = TiledImage<TTile>;
    TScaledBlitRect r;
    r.srcX = sx;
    r.srcY = sy;
    r.srcWidth = sw;
    r.srcHeight = sh;
    r.dstX = dx;
    r.dstY = dy;
    r.dstWidth = dw;
    r.dstHeight = dh;
    if (!ClipScaledBlit(TSize{src.width, src.height}, TSize{dst.width, dst.height}, r))
        return false;
    const TBlitRowAccess<Store> in(src, op.workerSlot);
    if (!in.Usable())
        return true;
    const std::int64_t bias = op.subPixelOffset ? 512 : 0;
    const std::int64_t stepX = static_cast<std::int64_t>(r.stepX * 65536);
    const std::int64_t stepY = static_cast<std::int64_t>(r.stepY * 65536);
    const std::int64_t startX = static_cast<std::int64_t>(r.srcX * 65536) + bias;
    std::int64_t rowPos = static_cast<std::int64_t>(r.srcY * 65536) + bias;
    const int x = static_cast<int>(r.dstX);
    int count = static_cast<int>(r.dstWidth);
    const int end = static_cast<int>(r.dstY + r.dstHeight);
    const std::int64_t sourceEnd = std::int64_t{src.width} << 16;
    if (count <= 0 || startX >= sourceEnd)
        return true;
    // Strong magnification with the sub-pixel offset can carry the last
    // samples past the store's right edge; those pixels sample nothing.
    if (stepX > 0)
        count = static_cast<int>(std::min<std::int64_t>(count, (sourceEnd - startX + stepX - 1) / stepX));
    // Read exactly the span the samples reach, and pass positions relative to
    // the segment of the first sample so that they stay in int range however
    // wide the store is.
    const int first = static_cast<int>(startX >> 16);
    const int last = static_cast<int>((startX + (count - 1) * stepX) >> 16);
    const int base = first & ~(kTileSize - 1);
    const int start = static_cast<int>(startX - (std::int64_t{base} << 16));
    const int spanW = last - first + 1;
    const bool skipEmpty = SkipsEmptySource(op.mode);
    for (int i = static_cast<int>(r.dstY); i < end; ++i, rowPos += stepY) {
        const int s = static_cast<int>(rowPos / 65536);
        if (skipEmpty && !src.RowHasContent(first, s, spanW))
            continue;
        const auto* row = in.Read(src, first, s, spanW);
        TBpp32* to = dst.PixelPtr(0, i);
        if (row && to)
            rowFn(op, row + Store::Traits::ElementOf(base), to, x, count, start, static_cast<int>(stepX));
    }
    return true;
}

} // namespace

bool StretchTiled1ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                            const TiledImage1& src, double sx, double sy, double sw, double sh)
{
    return StretchTiled(op, dst, dx, dy, dw, dh, src, sx, sy, sw, sh, BlendRowScaled1To32);
}

bool StretchTiled8ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                            const TiledImage8& src, double sx, double sy, double sw, double sh)
{
    return StretchTiled(op, dst, dx, dy, dw, dh, src, sx, sy, sw, sh, BlendRowScaled8To32);
}

bool StretchTiled32ToImage32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh,
                             const TiledImage32& src, double sx, double sy, double sw, double sh)
{
    return StretchTiled(op, dst, dx, dy, dw, dh, src, sx, sy, sw, sh, BlendRowScaled32To32);
}

} // namespace vorn
