/*
 * Turns the page guide's centimetre sizes into pixel positions around the target's centre and
 * draws the mark lines there. DrawCropMarks works out the edges, with separate branches for a
 * single page and a spread, and Corner draws the four lines of each outer corner. Every line goes
 * through DrawLineTiled32, which makes two passes of BlendLineTiled32; each pass clips to the
 * target by itself, so marks may be placed partly or wholly outside.
 */
#include "engine/compose/crop_marks.h"

#include "engine/support/clip.h"
#include "engine/support/comic_guide.h"
#include "engine/support/units.h"

#include <cmath>

namespace vorn {
namespace {

constexpr TBpp32 kMarkColour = 0xff000000u;
constexpr double kMarkLengthCm = 2.0;

struct TMarkPen {
    TiledImage32& target;
    void operator()(double x0, double y0, double x1, double y1) const
    {
        DrawLineTiled32(target, x0, y0, x1, y1, kMarkColour, 255);
    }
};

// The four marks of one outer corner: the bleed edge and the trim edge
// running away vertically, the bleed edge and the trim edge running away
// horizontally. dx and dy point away from the page.
void Corner(const TMarkPen& line, double bleedX, double trimX, double bleedY, double trimY, double dx, double dy,
            double u)
{
    line(bleedX, bleedY, bleedX, bleedY + dy * u);
    // The trim marks also start at the bleed edge, so no corner line runs into the bleed or the
    // page.
    line(trimX, bleedY, trimX, bleedY + dy * u);
    line(bleedX, bleedY, bleedX + dx * u, bleedY);
    line(bleedX, trimY, bleedX + dx * u, trimY);
}

} // namespace

void DrawCropMarks(const TComicGuide& guide, TiledImage32& target, int dpi)
{
    const TMarkPen line{target};
    const double c = CmToPixelF(guide.nuritashi, dpi);
    // Width and height include the bleed on both sides, so top and bottom below are bleed edges;
    // tt and bt, one bleed further in, are the trim edges.
    const double wp = CmToPixelF(2 * guide.nuritashi + guide.outerWidth, dpi);
    const double hp = CmToPixelF(2 * guide.nuritashi + guide.outerHeight, dpi);
    const double e = wp / 2;
    const double u = CmToPixelF(kMarkLengthCm, dpi);
    const double ox = target.width / 2.0;
    const double oy = target.height / 2.0;
    const double top = oy - hp / 2;
    const double bottom = oy + hp / 2;
    const double tt = top + c;
    const double bt = bottom - c;

    if (!guide.spread) {
        const double l = ox - e, r = ox + e;
        const double lt = l + c, rt = r - c;
        Corner(line, l, lt, top, tt, -1, -1, u);
        Corner(line, r, rt, top, tt, 1, -1, u);
        Corner(line, l, lt, bottom, bt, -1, 1, u);
        Corner(line, r, rt, bottom, bt, 1, 1, u);
        line(ox, top, ox, top - u);
        line(ox, bottom, ox, bottom + u);
        line(l, oy, l - u, oy);
        line(r, oy, r + u, oy);
        return;
    }

    const double hs = CmToPixelF(guide.spineWidth, dpi) / 2;
    line(ox, top, ox, top - u);
    line(ox, bottom, ox, bottom + u);
    // Without a spine these lines would fall on the centre marks just drawn.
    if (guide.spineWidth > 0) {
        line(ox + hs, top, ox + hs, top - u);
        line(ox + hs, bottom, ox + hs, bottom + u);
        line(ox - hs, top, ox - hs, top - u);
        line(ox - hs, bottom, ox - hs, bottom + u);
    }
    // A page of a spread has bleed on its outer side only, so one bleed is taken back from wp.
    // With ox = 500, hs = 5, c = 10 and a page width of 200, wp is 220 and e is 110: l = 285, lt =
    // 295 and the page's middle q = 395. The side mark at q - e starts at 285, which is l again.
    const double l = ox - hs - wp + c, lt = l + c, q = ox - e - hs + c;
    Corner(line, l, lt, top, tt, -1, -1, u);
    Corner(line, l, lt, bottom, bt, -1, 1, u);
    line(q, top, q, top - u);
    line(q, bottom, q, bottom + u);
    line(q - e, oy, q - e - u, oy);
    const double r = ox + hs + wp - c, rt = r - c, v = ox + e + hs - c;
    Corner(line, r, rt, top, tt, 1, -1, u);
    Corner(line, r, rt, bottom, bt, 1, 1, u);
    line(v, top, v, top - u);
    line(v, bottom, v, bottom + u);
    line(v + e, oy, v + e + u, oy);
}

void DrawLineTiled32(TiledImage32& target, double x0, double y0, double x1, double y1, TBpp32 colour,
                     std::uint8_t alpha)
{
    (void)BlendLineTiled32(target, x0, y0, x1, y1, colour, alpha);
    // A line at exactly 45 degrees takes the else branch and is doubled to the right.
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1))
        (void)BlendLineTiled32(target, x0, y0 + 1, x1, y1 + 1, colour, alpha);
    else
        (void)BlendLineTiled32(target, x0 + 1, y0, x1 + 1, y1, colour, alpha);
}

bool BlendLineTiled32(TiledImage32& target, double x0, double y0, double x1, double y1, TBpp32 colour,
                      std::uint8_t alpha)
{
    bool swapped = false, xMajor = true;
    if (!ClipLine(x0, y0, x1, y1, TRect(0, 0, target.width, target.height), swapped, xMajor))
        return false;
    // Along the major axis a, across it b.
    const double a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;
    const double b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;
    // A line clipped to a single point would divide by zero; slope 0 lets it draw one pixel.
    const double m = a1 == a0 ? 0.0 : (b1 - b0) / (a1 - a0);
    // The loop only counts upwards, so the clipped ends must be in rising order along the major
    // axis. From (10, 3) to (14, 5) the slope is 0.5 and steps is 4: columns 10 to 14 get rows 3,
    // 4, 4, 5, 5.
    const int steps = static_cast<int>(a1) - static_cast<int>(a0);
    const int aStart = static_cast<int>(a0 + 0.5);
    double b = b0;
    for (int k = 0; k <= steps; ++k, b += m) {
        const int a = aStart + k;
        const int across = static_cast<int>(b + 0.5);
        if (xMajor)
            target.BlendPixel(a, across, colour, alpha);
        else
            target.BlendPixel(across, a, colour, alpha);
    }
    return true;
}

} // namespace vorn
