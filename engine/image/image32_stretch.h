#pragma once
// The one stretched-blit walk into a 32-bit image, for plain 32-bit images and
// for tiled 1-, 8- and 32-bit stores alike, so that a store and an image of
// equal pixels draw alike. Included only by the stretch sources.
//
// The 16.16 samples decide what is read: each row reads exactly the span its
// samples reach, and destination pixels whose sample lies past the source's
// right edge (strong enlargement with the sub-pixel offset) are left alone.
// Positions reach the row function relative to the tile segment of the first
// sample, so they stay small however wide the source is.
#include "engine/blend/paint_op.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_blit_rows.h"
#include "engine/image/tiled_image.h"
#include "engine/support/clip.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace vorn {

namespace stretch_detail {

// Element of a row (as handed out by the row access) that holds pixel x.
template <class TStore>
int ElementOf(int x)
{
    if constexpr (TBlitRowAccess<TStore>::kTiled)
        return TStore::Traits::ElementOf(x);
    else
        return x;
}

} // namespace stretch_detail

// Draws the source rectangle (sx, sy, sw, sh) of src scaled onto (dx, dy, dw,
// dh) of dst through rowFn, a scaled row function. False when the clipped
// areas are empty or the source has no row buffer for the slot.
template <class TStore, class TRowFn>
bool StretchInto32(const TPaintOp32& op, CImage32& dst, double dx, double dy, double dw, double dh, const TStore& src,
                   double sx, double sy, double sw, double sh, TRowFn rowFn)
{
    static_assert(TBlitRowAccess<TStore>::kTiled || std::is_same_v<TStore, CImage32>,
                  "plain sources are read by pixel index");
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
    const TBlitRowAccess<TStore> in(src, op.workerSlot);
    if (!in.Usable())
        return false;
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
    if (stepX > 0)
        count = static_cast<int>(std::min<std::int64_t>(count, (sourceEnd - startX + stepX - 1) / stepX));
    const int first = static_cast<int>(startX >> 16);
    const int last = static_cast<int>((startX + (count - 1) * stepX) >> 16);
    const int base = first & ~(kTileSize - 1);
    const std::int64_t start = startX - (std::int64_t{base} << 16);
    const int spanW = last - first + 1;
    const bool skipEmpty = TBlitRowAccess<TStore>::kTiled && SkipsEmptySource(op.mode);
    for (int i = static_cast<int>(r.dstY); i < end; ++i, rowPos += stepY) {
        const int s = static_cast<int>(rowPos / 65536);
        if (skipEmpty && !src.RowHasContent(first, s, spanW))
            continue;
        const auto* row = in.Read(src, first, s, spanW);
        TBpp32* to = dst.PixelPtr(0, i);
        if (row && to)
            rowFn(op, row + stretch_detail::ElementOf<TStore>(base), to, x, count, start, stepX);
    }
    return true;
}

} // namespace vorn
