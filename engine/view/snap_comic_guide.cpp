// The comic page over the picture: the frames of the page (with bleed, the
// finished size, the inner frame for the panels), the spine of a spread and
// the crop marks, laid out about the view centre and turned with the view.
#include "engine/document/manga_document.h"
#include "engine/support/units.h"
#include "engine/view/canvas_view.h"
#include "engine/view/guide_line.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr TBpp32 kFrameColour = 0xff4de2e2u;
constexpr std::uint8_t kFrameOpacity = 196;
constexpr TBpp32 kCropColour = 0xff000000u;
// Crop marks are at most this long, in centimetres.
constexpr double kCropMarkCm = 2.0;

} // namespace

// Converts a length on the page to view pixels: centimetres to picture pixels by the document's
// dpi, then times the zoom. At 254 dpi and zoom 0.5, 1 cm is 100 picture pixels and 50 on the
// view.
double CSnapOverlay::ScreenCm(double cm) const
{
    return view->transform->zoom * CmToPixelF(cm, view->document->dpi);
}

// Takes end points laid out as if the view were upright and turns them about the view centre
// itself, so callers can work with plain horizontal and vertical offsets.
void CSnapOverlay::DrawViewLine(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour,
                                std::uint8_t opacity, bool thick) const
{
    double cx = 0.0;
    double cy = 0.0;
    ViewCentre(cx, cy);
    const CViewTransform& t = *view->transform;
    // Mirroring reverses the sense of the turn, so the sign of the angle follows it.
    const double turn = t.IsMirrored() ? t.angle : -t.angle;
    const double cs = std::cos(turn);
    const double sn = std::sin(turn);
    auto place = [&](double& x, double& y) {
        const double dx = x - cx;
        const double dy = y - cy;
        // Rounding up to whole pixels gives the same result for the same corner, so edges that
        // share a corner meet there.
        x = std::ceil(cx + dx * cs - dy * sn);
        y = std::ceil(cy + dx * sn + dy * cs);
    };
    place(x0, y0);
    place(x1, y1);
    TRect area(0, 0, image.width, image.height);
    if (!clipRect.IsNull()) {
        const double left = clipRect.x;
        const double top = clipRect.y;
        const double right = clipRect.x + clipRect.width;
        const double bottom = clipRect.y + clipRect.height;
        // Drops a line when both ends lie more than a pixel beyond the same side of the clip. The
        // spare pixel leaves room for the second stroke of a thick line. A slanted line that
        // passes outside a corner is not caught here and goes on to the plotting with the clip as
        // its area.
        if ((x0 - 1 > right && x1 - 1 > right) || (x0 + 1 < left && x1 + 1 < left) ||
            (y0 - 1 > bottom && y1 - 1 > bottom) || (y0 + 1 < top && y1 + 1 < top))
            return;
        area = clipRect;
    }
    PlotLine32(image, x0, y0, x1, y1, colour, opacity, area);
    if (!thick)
        return;
    // The second stroke is shifted across the line: down for a mostly horizontal one, right for
    // the others, including an exact diagonal.
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1))
        PlotLine32(image, x0, y0 + 1.0, x1, y1 + 1.0, colour, opacity, area);
    else
        PlotLine32(image, x0 + 1.0, y0, x1 + 1.0, y1, colour, opacity, area);
}

// The centre is in view pixels but the size is in centimetres, so the size is scaled here and
// halved to reach from the centre to each side.
void CSnapOverlay::DrawCentredRect(CImage32& image, double cx, double cy, double widthCm, double heightCm) const
{
    const double w = ScreenCm(widthCm) / 2.0;
    const double h = ScreenCm(heightCm) / 2.0;
    DrawViewLine(image, cx - w, cy - h, cx + w, cy - h, kFrameColour, kFrameOpacity, false);
    DrawViewLine(image, cx + w, cy - h, cx + w, cy + h, kFrameColour, kFrameOpacity, false);
    DrawViewLine(image, cx + w, cy + h, cx - w, cy + h, kFrameColour, kFrameOpacity, false);
    DrawViewLine(image, cx - w, cy + h, cx - w, cy - h, kFrameColour, kFrameOpacity, false);
}

void CSnapOverlay::DrawCentreCross(CImage32& image, double cx, double cy) const
{
    // The zoom is multiplied in before the conversion, so each arm is half a centimetre long at
    // the scale of the picture.
    const double k = CmToPixelF(view->transform->zoom * 0.5, view->document->dpi);
    DrawViewLine(image, cx - k, cy, cx + k, cy, kFrameColour, kFrameOpacity, false);
    DrawViewLine(image, cx, cy - k, cx, cy + k, kFrameColour, kFrameOpacity, false);
}

void CSnapOverlay::DrawComicGuide(CImage32& image) const
{
    if (view->document == nullptr)
        return;
    const TComicGuide& g = view->document->comicGuide;
    const double b = g.nuritashi;
    const double fw = g.outerWidth;
    const double fh = g.outerHeight;
    // The inner frame is drawn when both of its sides are positive; a zero in either one leaves it
    // out.
    const bool inner = g.innerWidth > 0.0 && g.innerHeight > 0.0;
    double cx = 0.0;
    double cy = 0.0;
    ViewCentre(cx, cy);
    if (!g.spread) {
        // The bleed is added on both sides, so a width of 18.2 with a bleed of 0.3 gives an outer
        // frame 18.8 wide.
        DrawCentredRect(image, cx, cy, fw + 2.0 * b, fh + 2.0 * b);
        DrawCentredRect(image, cx, cy, fw, fh);
        if (inner)
            DrawCentredRect(image, cx, cy, g.innerWidth, g.innerHeight);
        DrawCentreCross(image, cx, cy);
    } else {
        const double sp = g.spineWidth;
        if (sp > 0.0) {
            DrawCentredRect(image, cx, cy, sp, fh);
            DrawCentreCross(image, cx, cy);
        }
        // Each page centre lies half a page and half a spine from the middle. With a page width of
        // 18 and a spine of 2 the centres are 10 cm to either side, and the pages touch the
        // spine's edges.
        const double left = cx - ScreenCm((fw + sp) / 2.0);
        const double right = left + ScreenCm(fw + sp);
        const double half = ScreenCm(b) / 2.0;
        for (const double page : {left, right}) {
            // The bleed lies on the outer side of each page only.
            const double outer = page == left ? page - half : page + half;
            // Widening by one bleed and shifting by half of it keeps the inner edge in place. For
            // a page 18 wide with a bleed of 0.3, the frame is 18.3 wide and its centre moves 0.15
            // outward, reaching 9 cm inward and 9.3 outward.
            DrawCentredRect(image, outer, cy, fw + b, fh + 2.0 * b);
            DrawCentredRect(image, page, cy, fw, fh);
            if (inner)
                DrawCentredRect(image, page, cy, g.innerWidth, g.innerHeight);
            DrawCentreCross(image, page, cy);
        }
    }
    DrawCropMarks(image);
}

void CSnapOverlay::DrawCropMarks(CImage32& image) const
{
    if (view->document == nullptr)
        return;
    const TComicGuide& g = view->document->comicGuide;
    const double b = g.nuritashi;
    const double fw = g.outerWidth;
    const double fh = g.outerHeight;
    // Half the width and height of the finished size with bleed, measured from the page centre;
    // the marks start at this edge and run outward.
    const double m = ScreenCm(fw + 2.0 * b) / 2.0;
    const double o = ScreenCm(fh + 2.0 * b) / 2.0;
    const double d = ScreenCm(b);
    // The length is capped at a tenth of the mean of the document's sides, so small pictures get
    // shorter marks. A 1000 by 1400 document at zoom 1 allows at most 120 pixels.
    const double n = std::min(ScreenCm(kCropMarkCm),
                              view->transform->zoom * (view->DocWidth() + view->DocHeight()) / 2.0 / 10.0);
    auto line = [&](double x0, double y0, double x1, double y1) {
        DrawViewLine(image, x0, y0, x1, y1, kCropColour, 255, true);
    };
    // Marks at the bleed edge and at the finished edge on both sides of a
    // bleed corner whose outside lies toward (sx, sy).
    auto corner = [&](double x, double y, double sx, double sy) {
        line(x, y, x, y + sy * n);
        // Subtracting sx * d steps back from the bleed edge to the finished edge. At the top left
        // corner sx is -1, so this mark stands d to the right of the first one and runs up by n.
        line(x - sx * d, y, x - sx * d, y + sy * n);
        line(x, y, x + sx * n, y);
        line(x, y - sy * d, x + sx * n, y - sy * d);
    };
    double cx = 0.0;
    double cy = 0.0;
    ViewCentre(cx, cy);
    auto topAndBottom = [&](double x) {
        line(x, cy - o, x, cy - o - n);
        line(x, cy + o, x, cy + o + n);
    };
    if (!g.spread) {
        corner(cx - m, cy - o, -1, -1);
        corner(cx + m, cy - o, 1, -1);
        corner(cx - m, cy + o, -1, 1);
        corner(cx + m, cy + o, 1, 1);
        topAndBottom(cx);
        line(cx - m, cy, cx - m - n, cy);
        line(cx + m, cy, cx + m + n, cy);
        return;
    }
    const double sp = g.spineWidth;
    topAndBottom(cx);
    // Without a spine width both marks would fall on the middle mark already drawn.
    if (sp > 0.0) {
        topAndBottom(cx + ScreenCm(sp / 2.0));
        topAndBottom(cx - ScreenCm(sp / 2.0));
    }
    // These page centres must agree with those in DrawComicGuide, or the marks would not line up
    // with the frames.
    const double left = cx - ScreenCm(sp / 2.0) - ScreenCm(fw / 2.0);
    const double right = left + ScreenCm(fw + sp);
    // In a spread the corner marks go on the outer side of each page, since the inner sides face
    // the spine and have no bleed.
    corner(left - m, cy - o, -1, -1);
    corner(left - m, cy + o, -1, 1);
    topAndBottom(left);
    line(left - m, cy, left - m - n, cy);
    corner(right + m, cy - o, 1, -1);
    corner(right + m, cy + o, 1, 1);
    topAndBottom(right);
    line(right + m, cy, right + m + n, cy);
}

} // namespace vorn
