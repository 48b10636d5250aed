#pragma once
// The two row walks every plain image of 8 bits per pixel or more is built
// on: a rectangle clipped to the image, and a blit area clipped against a
// source and a destination. Each hands whole row runs to a row function, so a
// fill or blit is written once for all depths. Rows are reached through the
// bounds-tested address operations, one row at a time; a row whose address
// is null (a view without it) is skipped.
#include "engine/support/clip.h"
#include "engine/support/rect.h"

namespace vorn {

// Calls fn(row, x, count, y) for each row y of the rectangle clipped to the
// image, row pointing at pixel 0 of the row. False when nothing is left.
template <class TImage, class TFn>
bool ForEachClippedRow(TImage& image, int x, int y, int w, int h, TFn&& fn)
{
    TRect r(x, y, w, h);
    if (!ClipRectToSize(TSize{image.width, image.height}, r))
        return false;
    for (int i = r.y; i < r.y + r.height; ++i) {
        if (auto* row = image.PixelPtr(0, i))
            fn(row, r.x, r.width, i);
    }
    return true;
}

// Clips the blit of the source rectangle (sx, sy, w, h) to (dx, dy) against
// both images, then calls fn(sourceRow, sourceX, destinationRow,
// destinationX, count) for each row pair, both rows pointing at pixel 0.
// False when nothing is left.
template <class TDst, class TSrc, class TFn>
bool ForEachBlitRow(TDst& destination, int dx, int dy, const TSrc& source, int sx, int sy, int w, int h, TFn&& fn)
{
    TBlitRect r{sx, sy, w, h, dx, dy};
    if (!ClipBlit(TSize{source.width, source.height}, TSize{destination.width, destination.height}, r))
        return false;
    for (int i = 0; i < r.height; ++i) {
        const auto* sourceRow = source.ConstPixelPtr(0, r.srcY + i);
        auto* destinationRow = destination.PixelPtr(0, r.dstY + i);
        if (sourceRow && destinationRow)
            fn(sourceRow, r.srcX, destinationRow, r.dstX, r.width);
    }
    return true;
}

} // namespace vorn
