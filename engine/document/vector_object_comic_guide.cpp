// The comic page guide object: the page's frames and the printer's crop
// marks, centred on the document and measured in centimetres.
#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "engine/image/line_draw.h"
#include "engine/support/units.h"

namespace vorn {

namespace {

constexpr TBpp32 kGuideColour = 0xff0040ffu;
constexpr std::uint8_t kGuideOpacity = 96;
constexpr TBpp32 kMarkColour = 0xff000000u;
constexpr std::uint8_t kMarkOpacity = 255;

// Cuts toward zero, so 99.9 becomes 99 and -0.5 becomes 0.
int T(double v)
{
    return static_cast<int>(v);
}

void Line(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour, std::uint8_t opacity)
{
    (void)DrawLine32(image, T(x0), T(y0), T(x1), T(y1), colour, opacity);
}

// Thick lines are parallel one-pixel lines: 2 pixels reach up or left of
// the line, 3 pixels lie on both sides.
void DrawLine2Horizontal(CImage32& image, double x0, double y, double x1, TBpp32 colour, std::uint8_t opacity)
{
    Line(image, x0, y, x1, y, colour, opacity);
    // The row is cut to an integer before 1 is taken off, which keeps the two lines exactly one
    // pixel apart. With y 0.5 this gives rows 0 and -1, where cutting y - 1 would give row 0
    // twice.
    Line(image, x0, T(y) - 1, x1, T(y) - 1, colour, opacity);
}

void DrawLine2Vertical(CImage32& image, double x, double y0, double y1, TBpp32 colour, std::uint8_t opacity)
{
    Line(image, x, y0, x, y1, colour, opacity);
    Line(image, T(x) - 1, y0, T(x) - 1, y1, colour, opacity);
}

void DrawLine3Horizontal(CImage32& image, double x0, double y, double x1)
{
    // A y of 10 paints rows 11, 10 and 9.
    for (int d = 1; d >= -1; --d)
        Line(image, x0, T(y) + d, x1, T(y) + d, kMarkColour, kMarkOpacity);
}

void DrawLine3Vertical(CImage32& image, double x, double y0, double y1)
{
    for (int d = 1; d >= -1; --d)
        Line(image, T(x) + d, y0, T(x) + d, y1, kMarkColour, kMarkOpacity);
}

// Turns the style's centimetres into pixels. Cm answers in document pixels, so callers multiply by
// sx or sy to reach target pixels. RenderComicGuide replaces the default values with those of the
// render and the document.
struct TPageMeasures {
    double sx = 1.0;
    double sy = 1.0;
    int dpi = 600;

    // At 600 dpi, 2.54 cm come to 600 pixels.
    double Cm(double v) const { return CmToPixelF(v, dpi); }
};

void DrawCentredRect(CImage32& image, double cx, double cy, double w, double h)
{
    // The box is given by its centre; the second outline starts one pixel further out and is two
    // pixels larger, which makes the border two pixels thick.
    const double x = cx - w / 2;
    const double y = cy - h / 2;
    (void)DrawRectOutline32(image, T(x), T(y), T(w), T(h), kGuideColour, kGuideOpacity);
    (void)DrawRectOutline32(image, T(x - 1), T(y - 1), T(w + 2), T(h + 2), kGuideColour, kGuideOpacity);
}

// The inner frame, the page and the bleed around one page centre, and the
// centre cross.
void DrawPageFrames(CImage32& image, const TVectorStyle& s, const TPageMeasures& m, double cx, double cy)
{
    DrawCentredRect(image, cx, cy, m.Cm(s.innerWidth) * m.sx, m.Cm(s.innerHeight) * m.sy);
    DrawCentredRect(image, cx, cy, m.Cm(s.outerWidth) * m.sx, m.Cm(s.outerHeight) * m.sy);
    // The bleed adds cutSize on both sides, hence the factor 2: a 20 cm page with a 0.3 cm cut
    // gives a 20.6 cm box.
    DrawCentredRect(image, cx, cy, m.Cm(2 * s.cutSize + s.outerWidth) * m.sx,
                    m.Cm(2 * s.cutSize + s.outerHeight) * m.sy);
    // Each arm of the cross is 1 cm long. Both directions use sx, so the arms stay equal even when
    // the two scales differ.
    const double c = m.Cm(1.0) * m.sx;
    DrawLine2Horizontal(image, cx - c, cy, cx + c, kGuideColour, kGuideOpacity);
    DrawLine2Vertical(image, cx, cy - c, cy + c, kGuideColour, kGuideOpacity);
}

// The four lines at each corner of the bleed box (L, T, R, B).
void DrawCornerMarks(CImage32& image, double l, double t, double r, double b, double cut, double pad)
{
    // Every corner gets two lines per direction, one on the bleed edge and one moved inward by
    // cut, onto the page edge. All run away from the box by pad, so the marks stay outside it.
    // With l 100, cut 10 and pad 50, the upright lines stand at x 100 and 110 and reach from t up
    // to t - 50.
    DrawLine3Vertical(image, l, t, t - pad);
    DrawLine3Horizontal(image, l, t, l - pad);
    DrawLine3Vertical(image, l + cut, t, t - pad);
    DrawLine3Horizontal(image, l, t + cut, l - pad);

    // On the right side the signs along x flip: cut is subtracted and pad added.
    DrawLine3Vertical(image, r, t, t - pad);
    DrawLine3Horizontal(image, r, t, r + pad);
    DrawLine3Vertical(image, r - cut, t, t - pad);
    DrawLine3Horizontal(image, r, t + cut, r + pad);

    // At the bottom the upright lines run down from b, and the page-edge line lies cut above it.
    DrawLine3Vertical(image, l, b, b + pad);
    DrawLine3Horizontal(image, l, b, l - pad);
    DrawLine3Vertical(image, l + cut, b, b + pad);
    DrawLine3Horizontal(image, l, b - cut, l - pad);

    DrawLine3Vertical(image, r, b, b + pad);
    DrawLine3Horizontal(image, r, b, r + pad);
    DrawLine3Vertical(image, r - cut, b, b + pad);
    DrawLine3Horizontal(image, r, b - cut, r + pad);
}

} // namespace

// Works out the whole guide in target pixels around the document's centre; the object's box and a
// pending move play no part. The frames go first, so the crop marks are painted over them where
// they meet.
void CMangaVectorObject::RenderComicGuide(CImage32& target, const TVectorRenderParams& params) const
{
    if (!document)
        return;
    TPageMeasures m;
    m.sx = params.scaleX;
    m.sy = params.scaleY;
    m.dpi = document->GetResolution();
    // The offset is already in target pixels, so it is added after the scaling.
    const double cx = document->width * m.sx * 0.5 + params.offsetX;
    const double cy = document->height * m.sy * 0.5 + params.offsetY;
    const double pad = m.Cm(2.0) * m.sx;
    const double cut = m.Cm(cutSize) * m.sx;
    const double hw = m.Cm(outerWidth) * m.sx / 2;
    const double hh = m.Cm(outerHeight) * m.sy / 2;
    // The outer edges of the bleed, shared by the single page and the open spread below.
    const double top = cy - hh - cut;
    const double bottom = cy + hh + cut;

    if (!open) {
        // A plain render leaves out the frames but still gets the crop marks.
        if (!params.plain)
            DrawPageFrames(target, *this, m, cx, cy);
        const double left = cx - hw - cut;
        const double right = cx + hw + cut;
        DrawCornerMarks(target, left, top, right, bottom, cut, pad);
        // Centre marks on the four sides, each covering the pad-long stretch just outside the
        // bleed.
        DrawLine3Vertical(target, cx, top - pad, top);
        DrawLine3Vertical(target, cx, bottom + pad, bottom);
        DrawLine3Horizontal(target, left - pad, cy, left);
        DrawLine3Horizontal(target, right + pad, cy, right);
        return;
    }

    // Each page moves away from the middle by this much, so the gap between the two is twice as
    // wide.
    const double off = m.Cm(openOffset) * m.sx;
    const double ow = 2 * hw;
    if (!params.plain) {
        DrawPageFrames(target, *this, m, cx - ow / 2 - off, cy);
        DrawPageFrames(target, *this, m, cx + ow / 2 + off, cy);
    }
    // With cx 500, hw 100, off 10 and cut 5, the pages are centred at 390 and 610, and the bleed
    // runs from 285 to 715.
    const double left = cx - ow - off - cut;
    const double right = cx + ow + off + cut;
    // The spread gets one set of corner marks around both pages, not one per page.
    DrawCornerMarks(target, left, top, right, bottom, cut, pad);
    DrawLine3Horizontal(target, left - pad, cy, left);
    DrawLine3Horizontal(target, right + pad, cy, right);
    // These are the same centres the page frames use, so the top and bottom marks line up with the
    // middle of each page.
    for (const double pageX : {cx - hw - off, cx + hw + off}) {
        DrawLine3Vertical(target, pageX, top - pad, top);
        DrawLine3Vertical(target, pageX, bottom + pad, bottom);
    }
}

} // namespace vorn
