/*
 * Cuts copy areas, rectangles and lines down to the bounds they must stay in, changing the
 * caller's values in place. The blit clippers move source and destination together, so each
 * remaining pixel keeps its counterpart. A false result means there is nothing to draw, and the
 * values may already have been partly changed by then.
 */
#include "engine/support/clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vorn {

using rect_detail::Saturate;

bool ClipBlit(const TSize& src, const TSize& dst, TBlitRect& r)
{
    // Sums of positions and sizes are taken in 64 bits: blit areas may come
    // from stored data, and an int sum could wrap past a test.
    std::int64_t sx = r.srcX, sy = r.srcY, w = r.width, h = r.height, dx = r.dstX, dy = r.dstY;
    if (!(w + dx > 0 && h + dy > 0 && dx < dst.width && dy < dst.height && sx < src.width && sy < src.height
          && w + sx >= 0 && h + sy >= 0))
        return false;

    // Cutting the far edge first works even with a negative origin: sx = -3, w = 20 and a source
    // width of 10 give w = 13, and the next step takes off 3 to leave 10.
    if (w + sx >= src.width)
        w = src.width - sx;
    if (h + sy >= src.height)
        h = src.height - sy;
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    // The source origin advances by what the destination loses. w + sx stays the same, so the
    // earlier cut at the source's far edge still holds.
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    if (dx + w > dst.width)
        w = dst.width - dx;
    if (dy + h > dst.height)
        h = dst.height - dy;

    // Once the first test has passed, r is rewritten even if the result is false, as the shifts
    // can leave a width or height of zero or less.
    r.srcX = Saturate(sx);
    r.srcY = Saturate(sy);
    r.width = Saturate(w);
    r.height = Saturate(h);
    r.dstX = Saturate(dx);
    r.dstY = Saturate(dy);
    return w > 0 && h > 0;
}

bool ClipScaledBlit(const TSize& src, const TSize& dst, TScaledBlitRect& r)
{
    if (r.dstWidth <= 0.0 || r.dstHeight <= 0.0)
        return false;
    const double entrySrcW = r.srcWidth, entrySrcH = r.srcHeight;
    const double entryDstW = r.dstWidth, entryDstH = r.dstHeight;
    // Source pixels per destination pixel; the positive destination sizes checked above keep the
    // division defined.
    const double fx = r.srcWidth / r.dstWidth;
    const double fy = r.srcHeight / r.dstHeight;

    // With fx = 2, a srcX of -10 moves dstX right by 5 and takes 5 off dstWidth.
    if (r.srcX < 0.0) {
        r.dstX += -r.srcX / fx;
        r.dstWidth += r.srcX / fx;
        r.srcX = 0.0;
    }
    if (r.srcY < 0.0) {
        r.dstY += -r.srcY / fy;
        r.dstHeight += r.srcY / fy;
        r.srcY = 0.0;
    }
    // With fx = 2, a dstX of -4 moves srcX on by 8, and takes 8 off srcWidth and 4 off dstWidth.
    if (r.dstX < 0.0) {
        r.srcX -= fx * r.dstX;
        r.srcWidth += fx * r.dstX;
        r.dstWidth += r.dstX;
        r.dstX = 0.0;
    }
    if (r.dstY < 0.0) {
        r.srcY -= fy * r.dstY;
        r.srcHeight += fy * r.dstY;
        r.dstHeight += r.dstY;
        r.dstY = 0.0;
    }
    if (r.dstX + r.dstWidth > dst.width)
        r.dstWidth = dst.width - r.dstX;
    if (r.dstY + r.dstHeight > dst.height)
        r.dstHeight = dst.height - r.dstY;

    // The overrun is measured in source pixels and converted back: srcX = 0, fx = 2 and dstWidth =
    // 60 against a source width of 100 run over by 20, which leaves 50.
    const double overX = r.srcX + fx * r.dstWidth - src.width;
    if (overX > 0.0)
        r.dstWidth -= overX / fx;
    r.dstWidth = std::ceil(r.dstWidth);
    const double overY = r.srcY + fy * r.dstHeight - src.height;
    if (overY > 0.0)
        r.dstHeight -= overY / fy;
    r.dstHeight = std::ceil(r.dstHeight);

    if (r.dstWidth + r.dstX <= 0.0 || r.dstHeight + r.dstY <= 0.0 || dst.width <= r.dstX || dst.height <= r.dstY
        || r.dstWidth <= 0.0 || r.dstHeight <= 0.0 || r.srcWidth <= 0.0 || r.srcHeight <= 0.0)
        return false;

    // Taken from the sizes on entry, so neither clipping nor the rounding up of the destination
    // size alters the scale.
    r.stepX = entrySrcW / entryDstW;
    r.stepY = entrySrcH / entryDstH;

    // A destination origin between pixels moves the source origin back by
    // the same fraction, so sampling starts where the whole pixel begins.
    r.srcX -= fx * (r.dstX - std::trunc(r.dstX));
    r.srcY -= fy * (r.dstY - std::trunc(r.dstY));
    // The shift back can pass the source's edge when the origin was at or near 0.
    if (r.srcX < 0.0)
        r.srcX = 0.0;
    if (r.srcY < 0.0)
        r.srcY = 0.0;
    return true;
}

bool ClipRectToSize(const TSize& s, TRect& r)
{
    const std::int64_t right = rect_detail::End(r.x, r.width);
    const std::int64_t bottom = rect_detail::End(r.y, r.height);
    if (r.width <= 0 || r.height <= 0 || r.x >= s.width || r.y >= s.height || right <= 0 || bottom <= 0)
        return false;
    if (r.x < 0)
        r.x = 0;
    if (r.y < 0)
        r.y = 0;
    // right was taken before the origin moved: x = -5 and width 20 end at 15, which a size of 10
    // cuts to a width of 10.
    r.width = Saturate(std::min<std::int64_t>(right, s.width) - r.x);
    r.height = Saturate(std::min<std::int64_t>(bottom, s.height) - r.y);
    return true;
}

bool ClipLine(double& x0, double& y0, double& x1, double& y1, const TRect& r, bool& swapped, bool& xMajor)
{
    swapped = false;
    xMajor = true;
    const double left = r.x;
    const double top = r.y;
    const double right = static_cast<double>(rect_detail::End(r.x, r.width));
    const double bottom = static_cast<double>(rect_detail::End(r.y, r.height));
    // Rejects only lines with both ends beyond the same side. A line that passes outside a corner
    // can still get through.
    if ((x0 < left && x1 < left) || (y0 < top && y1 < top) || (x0 > right && x1 > right)
        || (y0 > bottom && y1 > bottom))
        return false;

    // Only the longer axis is clipped, so the other coordinate may still lie outside r on return.
    // Ends are ordered along that axis, and swapped tells the caller they were exchanged.
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1)) {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            swapped = true;
        }
        const double k = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
        // With slope 0.5, moving x0 from -10 to a left edge of 0 adds 5 to y0.
        if (x0 < left) {
            y0 += k * (left - x0);
            x0 = left;
        }
        if (x1 > right) {
            y1 -= k * (x1 - right);
            x1 = right;
        }
    } else {
        xMajor = false;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            swapped = true;
        }
        // Equal extents also come here, so a line of zero length has y1 == y0 and needs the zero
        // slope to avoid dividing by zero.
        const double k = y1 == y0 ? 0.0 : (x1 - x0) / (y1 - y0);
        if (y0 < top) {
            x0 += k * (top - y0);
            y0 = top;
        }
        if (y1 > bottom) {
            x1 -= k * (y1 - bottom);
            y1 = bottom;
        }
    }
    return true;
}

} // namespace vorn
