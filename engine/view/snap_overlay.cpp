/*
 * Draws the canvas helpers that lie over the page: grid, document guides, guide lines, smooth
 * curves and square handles. Positions are kept in document coordinates and converted just before
 * drawing, by ToView through the view's own mapping or by ToImage with scale and origin alone.
 * DrawViewMarks draws the curve guide and the document guides, while DrawGridRows is a separate
 * entry that can paint the grid in bands of rows. Guide lines and curves share one thick two-tone
 * line routine, limited by clipRect when it is set.
 */
#include "engine/view/snap_overlay.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/image/line_draw.h"
#include "engine/support/catmull_rom.h"
#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"
#include "engine/support/units.h"
#include "engine/view/canvas_view.h"
#include "engine/view/guide_line.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr TBpp32 kGridBlue = 0xff0000ffu;
constexpr TBpp32 kDocumentGuideColour = 0xff4080ffu;
// The two values of settings.gridUnit that DrawGridRows draws; with another value there is no unit
// grid.
constexpr int kGridUnitPixels = 0;
constexpr int kGridUnitCentimetres = 1;

// The line drawn n pixels thick in black with n white pixels beside it,
// across the major axis given (y for a mostly horizontal line), inside area.
void DrawThickGuideLine(CImage32& image, TPointD p, TPointD q, bool acrossY, int n, std::uint8_t opacity,
                        const TRect& area)
{
    // Black grows from the line towards smaller coordinates and white towards larger ones. With n
    // = 2 across y at y = 10, black covers rows 10 and 9 and white rows 11 and 12, so the two
    // never overlap.
    const double ax = acrossY ? 0.0 : 1.0;
    const double ay = acrossY ? 1.0 : 0.0;
    for (int i = 0; i < n; ++i)
        PlotLine32(image, p.x - i * ax, p.y - i * ay, q.x - i * ax, q.y - i * ay, kOpaqueBlack, opacity, area);
    for (int i = 1; i <= n; ++i)
        PlotLine32(image, p.x + i * ax, p.y + i * ay, q.x + i * ax, q.y + i * ay, kOpaqueWhite, opacity, area);
}

// floor(origin + step x i) inside [low, high): the grid's line positions.
template <class Line>
void ForEachGridLine(double origin, double step, int count, int low, int high, Line line)
{
    // Starts at 1, so the document's own edge gets no line. Each position is computed from i
    // rather than summed, so rounding does not build up: origin 10 and step 2.5 give 12, 15, 17
    // and 20.
    for (int i = 1; i <= count; ++i) {
        const int at = static_cast<int>(std::floor(origin + step * i));
        // Stopping here relies on positions that do not decrease, so step must not be negative.
        if (at >= high)
            break;
        if (at >= low)
            line(i, at);
    }
}

} // namespace

// The view pointer is used without a null test throughout, so the owner must be valid and outlive
// the overlay.
CSnapOverlay::CSnapOverlay(CMangaView* owner)
    : view(owner)
    , horizontalRuler(std::make_unique<CImageView>())
    , verticalRuler(std::make_unique<CImageView>())
{
}

TSnapSettings* CSnapOverlay::Snap() const
{
    // Null without a document, so callers test the result. The settings are writable even from
    // const drawing methods, which store computed positions in them.
    return view->document != nullptr ? view->document->snapSettings : nullptr;
}

double CSnapOverlay::SizeFactor() const
{
    return UiScale() * ViewScale();
}

TPointD CSnapOverlay::ToImage(double x, double y) const
{
    // Scale and shift only: with workScale 0.5 and origin 20, document x = 100 lands on 70. Use
    // ToView for marks that must follow the view's full mapping.
    return TPointD{view->workScale * x + view->backdropOriginX, view->workScale * y + view->backdropOriginY};
}

TRect CSnapOverlay::ClipArea(const CImage32& image) const
{
    // A null clipRect means no restriction.
    return clipRect.IsNull() ? TRect(0, 0, image.width, image.height) : clipRect;
}

TPointD CSnapOverlay::ToView(double x, double y) const
{
    TPointD p;
    view->DocToView(x, y, p.x, p.y);
    return p;
}

bool CSnapOverlay::SetGuideImage(int slot, const CImage32& image)
{
    // An unknown slot is ignored and reported as success; false is returned only for a failed
    // copy.
    if (slot < 0 || slot >= kSnapOverlayIcons)
        return true;
    // Copied aside first: a failed copy leaves 1 x 1, which the bar would
    // draw stretched over the whole button.
    CImage32 copy;
    if (!copy.Assign(image))
        return false;
    // Swapping cannot half-finish the button: the old icon stays until the copy is complete, then
    // goes away with the local.
    buttonIcons[slot].SwapPixels(copy);
    return true;
}

void CSnapOverlay::ViewCentre(double& x, double& y) const
{
    // Integer halves: a width of 801 uses 400.
    view->DocToView(view->DocWidth() / 2, view->DocHeight() / 2, x, y);
}

void CSnapOverlay::DrawGuideLine(CImage32& image, const TPointD& p, const TPointD& q, std::uint8_t opacity) const
{
    const TPointD a = ToView(p.x, p.y);
    const TPointD b = ToView(q.x, q.y);
    // At least one pixel per tone, so guides do not vanish at small scales. The major axis is
    // judged after mapping, since the view may turn the line.
    const int n = std::max(1, static_cast<int>(std::lround(SizeFactor())));
    DrawThickGuideLine(image, a, b, std::fabs(a.x - b.x) > std::fabs(a.y - b.y), n, opacity, ClipArea(image));
}

void CSnapOverlay::DrawSmoothCurve(CImage32& image, const TPointList& points, std::uint8_t opacity) const
{
    if (points.Size() < 2)
        return;
    // Two points have nothing to smooth and go out as a straight guide line.
    if (points.Size() == 2) {
        DrawGuideLine(image, points[0], points[1], opacity);
        return;
    }
    TPointList mapped;
    // Points are mapped before smoothing, so the curve is built in view pixels.
    for (const TPointD& p : points)
        mapped.Push(ToView(p.x, p.y));
    TPointList smooth;
    SmoothPointList(mapped, smooth);
    if (smooth.Size() < 2)
        return;
    // Decided once from the two ends, not per segment. Otherwise the white side would jump from
    // below to the right wherever the curve passes 45 degrees.
    const bool acrossY =
        std::fabs(mapped.Back().x - mapped.Front().x) > std::fabs(mapped.Back().y - mapped.Front().y);
    const int n = std::max(1, static_cast<int>(std::lround(SizeFactor())));
    for (std::size_t i = 1; i < smooth.Size(); ++i)
        DrawThickGuideLine(image, smooth[i - 1], smooth[i], acrossY, n, opacity, ClipArea(image));
}

void CSnapOverlay::DrawHandle(CImage32& image, const TPointD& p, bool inverted) const
{
    const TPointD v = ToView(p.x, p.y);
    const double s = SizeFactor();
    const int d = static_cast<int>(6.0 * s);
    // The inner square leaves a rim of about one scaled pixel: at factor 1 the squares are 6 and 4
    // wide.
    const int d2 = d - static_cast<int>(2.0 * s);
    const int x = static_cast<int>(v.x);
    const int y = static_cast<int>(v.y);
    (void)image.FillRect(x - d / 2, y - d / 2, d, d, inverted ? kOpaqueWhite : kOpaqueBlack);
    (void)image.FillRect(x - d2 / 2, y - d2 / 2, d2, d2, inverted ? kOpaqueBlack : kOpaqueWhite);
}

void CSnapOverlay::DrawDocumentGuides(CImage32& image, bool skip) const
{
    const CMangaDocument* document = view->document;
    if (skip || document == nullptr || !view->Settings().showGuides || document->guides.empty())
        return;
    const double w = view->DocWidth();
    const double h = view->DocHeight();
    for (const TGuide& guide : document->guides) {
        // Direction 0 is a line of constant x. Guides run from one document length before the page
        // to one after it, so they reach past its edges.
        const TPointD a = guide.dir == 0 ? ToView(guide.pos, -h) : ToView(-w, guide.pos);
        const TPointD b = guide.dir == 0 ? ToView(guide.pos, 2.0 * h) : ToView(2.0 * w, guide.pos);
        (void)DrawLine32(image, a.x, a.y, b.x, b.y, kDocumentGuideColour, 255);
    }
}

void CSnapOverlay::DrawGridRows(CImage32& image, const TRect& area, int rowFrom, int rowTo) const
{
    const CMangaDocument* document = view->document;
    if (document == nullptr)
        return;
    const CEngineSettings& settings = view->Settings();
    const TSnapSettings* snap = Snap();
    if (settings.hideGridWhileSnapping && snap != nullptr && snap->snapKind != kSnapOff)
        return;
    TRect bounds;
    // Everything below is limited to the part of area that lies in the image; an empty overlap
    // draws nothing.
    bounds.SetIntersection(area, TRect(0, 0, image.width, image.height));
    if (bounds.width <= 0 || bounds.height <= 0)
        return;
    const double scale = view->workScale;
    const double ox = view->backdropOriginX;
    const double oy = view->backdropOriginY;
    const int docW = view->DocWidth();
    const int docH = view->DocHeight();
    // Lines run over the document only, inside the area.
    const int top = std::max(bounds.y, static_cast<int>(oy));
    const int bottom = std::min(bounds.y + bounds.height, static_cast<int>(oy) + static_cast<int>(scale * docH));
    const int left = std::max(bounds.x, static_cast<int>(ox));
    const int right = std::min(bounds.x + bounds.width, static_cast<int>(ox) + static_cast<int>(scale * docW));
    // Which lines there are follows from the area alone; the rows only clip
    // what is drawn.
    const int drawTop = std::max(top, rowFrom);
    const int drawBottom = std::min(bottom, rowTo);
    // Columns are cut to the row band, and rows are drawn only if they fall in it. The band is
    // half open, so adjoining bands do not blend a line twice.
    auto column = [&](int x, TBpp32 colour, std::uint8_t opacity) {
        if (drawBottom > drawTop)
            (void)image.FillRectBlend(x, drawTop, 1, drawBottom - drawTop, colour, opacity);
    };
    auto row = [&](int y, TBpp32 colour, std::uint8_t opacity) {
        if (right > left && y >= rowFrom && y < rowTo)
            (void)image.FillRectBlend(left, y, right - left, 1, colour, opacity);
    };
    const int xLow = bounds.x;
    const int xHigh = bounds.x + bounds.width;
    const int yLow = bounds.y;
    const int yHigh = bounds.y + bounds.height;

    if (view->transform->zoom >= settings.pixelGridMinZoom && settings.showPixelGrid) {
        const int p = std::max(1, settings.pixelGridMajor);
        auto strength = [p](int i) -> std::uint8_t { return i % (p * p) == 0 ? 112 : i % p == 0 ? 64 : 32; };
        ForEachGridLine(ox, scale, docW, xLow, xHigh, [&](int i, int x) {
            column(x, kOpaqueBlack, strength(i));
            if (x + 1 < xHigh)
                column(x + 1, kOpaqueWhite, strength(i));
        });
        ForEachGridLine(oy, scale, docH, yLow, yHigh, [&](int i, int y) {
            row(y, kOpaqueBlack, strength(i));
            if (y + 1 < yHigh)
                row(y + 1, kOpaqueWhite, strength(i));
        });
        // Once zoomed in far enough, the pixel grid replaces the unit grid instead of lying under
        // it.
        return;
    }
    if (!settings.showGrid)
        return;
    if (settings.gridUnit == kGridUnitPixels) {
        const int sub = settings.gridSub;
        // No subdivisions or no spacing: there are no lines to draw.
        if (sub <= 0 || settings.gridPixelX <= 0 || settings.gridPixelY <= 0)
            return;
        auto strength = [sub](int i) -> std::uint8_t { return i % sub == 0 ? 80 : 24; };
        // Cells are rounded up so a partly filled last one is divided too: width 250 with cells of
        // 100 and sub = 4 gives 3 * 4 = 12 steps of 25 pixels. Each fourth line is a cell border
        // and drawn stronger.
        const int across = (docW + settings.gridPixelX - 1) / settings.gridPixelX * sub;
        const int down = (docH + settings.gridPixelY - 1) / settings.gridPixelY * sub;
        ForEachGridLine(ox, scale * settings.gridPixelX / sub, across, xLow, xHigh,
                        [&](int i, int x) { column(x, kGridBlue, strength(i)); });
        ForEachGridLine(oy, scale * settings.gridPixelY / sub, down, yLow, yHigh,
                        [&](int i, int y) { row(y, kGridBlue, strength(i)); });
        return;
    }
    if (settings.gridUnit != kGridUnitCentimetres || settings.gridCmX <= 0.0 || settings.gridCmY <= 0.0)
        return;
    const int dpi = document->dpi;
    const double widthCm = PixelToCm(docW, dpi);
    const double heightCm = PixelToCm(docH, dpi);
    const double stepX = CmToPixelF(settings.gridCmX, dpi);
    const double stepY = CmToPixelF(settings.gridCmY, dpi);
    const int across = static_cast<int>(widthCm / settings.gridCmX);
    const int down = static_cast<int>(heightCm / settings.gridCmY);
    // Millimetre lines appear only for a 1 x 1 cm grid whose centimetre is wider than 100 pixels
    // at this zoom.
    if (settings.gridCmX == 1.0 && settings.gridCmY == 1.0 && view->transform->zoom * stepX > 100.0) {
        // The half-centimetre line is a little stronger. Whole centimetres need no case, as the
        // main lines below are blended over them.
        auto strength = [](int i) -> std::uint8_t { return i % 10 == 5 ? 48 : 32; };
        // Ten more lines cover the started centimetre that across drops: 21.5 cm gives 21 * 10 +
        // 10 = 220.
        ForEachGridLine(ox, scale * stepX / 10.0, across * 10 + 10, xLow, xHigh,
                        [&](int i, int x) { column(x, kGridBlue, strength(i)); });
        ForEachGridLine(oy, scale * stepY / 10.0, down * 10 + 10, yLow, yHigh,
                        [&](int i, int y) { row(y, kGridBlue, strength(i)); });
    }
    ForEachGridLine(ox, scale * stepX, across, xLow, xHigh, [&](int, int x) { column(x, kGridBlue, 64); });
    ForEachGridLine(oy, scale * stepY, down, yLow, yHigh, [&](int, int y) { row(y, kGridBlue, 64); });
}

void CSnapOverlay::DrawViewMarks(CImage32& image, const TRect& area, bool quick) const
{
    (void)quick;
    // The curve is drawn on quick renders too: strokes and the pointer read
    // the polyline and the control rectangles this drawing refreshes.
    DrawCurveGuide(image, area, false);
    // Drawn second, so document guides lie over the curve where they cross.
    DrawDocumentGuides(image, false);
}

} // namespace vorn
