// The drawing guides of the snap kinds, the curve guide with its controls
// and the marks of selected vector objects.
#include "engine/document/manga_document.h"
#include "engine/brush/current_tool.h"
#include "engine/document/manga_layer.h"
#include "engine/document/snap_settings.h"
#include "engine/document/vector_object.h"
#include "engine/image/line_draw.h"
#include "engine/support/catmull_rom.h"
#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"
#include "engine/view/canvas_view.h"
#include "engine/view/guide_line.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr TBpp32 kRed = 0xffff0000u;
constexpr std::uint8_t kEditingOpacity = 196;
constexpr int kCrossHalf = 30;
constexpr int kParallelSpacing = 50;
constexpr int kCrisscrossSpacing = 100;
constexpr int kRadialRays = 32;
constexpr double kRadialGap = 25.0;
constexpr int kVanishingRays = 9;
constexpr int kPanelMinWidth = 150;
constexpr int kPanelMargin = 15;
// Edge pixels are tested on a 5 x 5 grid, so a dab's edge has 25 levels of coverage.
constexpr int kSubSamples = 5;

// A two-tone guide segment inside area: red, and white one pixel beside it
// (below a mostly horizontal line, right of a steep one).
void DrawClippedGuide(CImage32& image, double x0, double y0, double x1, double y1, const TRect& area,
                      std::uint8_t opacity)
{
    // Ends on a 1/1024 pixel grid: moved by the whole pixels of a partial
    // redraw they keep their differences exactly, so a 45-degree dash keeps
    // its major axis.
    const auto fine = [](double v) { return std::round(v * 1024.0) / 1024.0; };
    x0 = fine(x0);
    y0 = fine(y0);
    x1 = fine(x1);
    y1 = fine(y1);
    PlotLine32(image, x0, y0, x1, y1, kRed, opacity, area);
    // The white line is shifted across the minor axis, so it lies beside the red one instead of
    // running along it. An exact 45-degree line fails this test and gets its white pixel on the
    // right.
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1))
        PlotLine32(image, x0, y0 + 1.0, x1, y1 + 1.0, kOpaqueWhite, opacity, area);
    else
        PlotLine32(image, x0 + 1.0, y0, x1 + 1.0, y1, kOpaqueWhite, opacity, area);
}

void DrawGuide(CImage32& image, double x0, double y0, double x1, double y1, std::uint8_t opacity)
{
    // Clips to the whole image. Guides that have to stay inside a redraw area call
    // DrawClippedGuide with that area instead.
    DrawClippedGuide(image, x0, y0, x1, y1, TRect(0, 0, image.width, image.height), opacity);
}

void DrawGuide(CImage32& image, TPointD a, TPointD b, std::uint8_t opacity)
{
    DrawGuide(image, a.x, a.y, b.x, b.y, opacity);
}

void DrawCross(CImage32& image, double x, double y, double half, std::uint8_t opacity)
{
    DrawGuide(image, x - half, y, x + half, y, opacity);
    DrawGuide(image, x, y - half, x, y + half, opacity);
}

// The crossing of the infinite lines a0-a1 and b0-b1; false when they are
// parallel (or a line has no length).
bool IntersectLines(TPointD a0, TPointD a1, TPointD b0, TPointD b1, TPointD& out)
{
    // Solves a0 + t * da on line b with cross products. For (0,0)-(10,0) and (5,-5)-(5,5), det is
    // 100, t is 50 / 100 = 0.5 and the crossing is (5,0). t is not limited to 0..1, so the
    // crossing may lie outside both segments.
    const double dax = a1.x - a0.x;
    const double day = a1.y - a0.y;
    const double dbx = b1.x - b0.x;
    const double dby = b1.y - b0.y;
    const double det = dax * dby - day * dbx;
    // det is also the divisor below, so this test must come first. On false, out is left
    // untouched.
    if (std::fabs(det) < 1e-12)
        return false;
    const double t = ((b0.x - a0.x) * dby - (b0.y - a0.y) * dbx) / det;
    out = TPointD{a0.x + t * dax, a0.y + t * day};
    return true;
}

} // namespace

void DrawRoundDab32(CImage32& image, TBpp32 colour, std::uint8_t opacity, double cx, double cy, double r)
{
    // Written as a negated range so that a NaN radius is refused too. A zero or negative radius
    // draws nothing, which DrawCurveControls can reach with its inner disc when the interface
    // scale is small.
    if (!(r > 0.0 && r <= 1000.0))
        return;
    // The box has a pixel of margin for the soft edge and is cut to the image; x1 and y1 are
    // exclusive. A dab wholly outside gives an empty range and the loops do not run.
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - r - 1.0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - r - 1.0)));
    const int x1 = std::min(image.width, static_cast<int>(std::ceil(cx + r + 1.0)));
    const int y1 = std::min(image.height, static_cast<int>(std::ceil(cy + r + 1.0)));
    const double r2 = r * r;
    auto inside = [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2; };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int corners = (inside(x, y) ? 1 : 0) + (inside(x + 1, y) ? 1 : 0) + (inside(x, y + 1) ? 1 : 0) +
                                (inside(x + 1, y + 1) ? 1 : 0);
            // A disc is convex, so four covered corners mean a fully covered pixel and no sampling
            // is needed. Dabs of radius 3 or less skip both shortcuts, because a tiny disc can lie
            // inside a pixel without touching a corner.
            if (r > 3.0 && corners == 4) {
                image.BlendPixel(x, y, colour, opacity);
                continue;
            }
            // Above radius 3 the arc can bulge less than 0.05 pixel through an edge between two
            // uncovered corners. The nearest samples sit 0.1 pixel inside, so sampling would find
            // nothing here either.
            if (r > 3.0 && corners == 0)
                continue;
            int hits = 0;
            for (int sy = 0; sy < kSubSamples; ++sy)
                for (int sx = 0; sx < kSubSamples; ++sx)
                    hits += inside(x + (sx + 0.5) / kSubSamples, y + (sy + 0.5) / kSubSamples) ? 1 : 0;
            // Opacity is scaled by the share of samples hit: 13 of 25 at opacity 255 gives 3315 /
            // 25, truncated to 132.
            if (hits > 0)
                image.BlendPixel(x, y, colour,
                                 static_cast<std::uint8_t>(opacity * hits / (kSubSamples * kSubSamples)));
        }
    }
}

// --- Snap guides ------------------------------------------------------------------------

void CSnapOverlay::DrawSnapGuides(CImage32& image, const TRect& area, bool quick) const
{
    // The pointer is not const although the method is, because DrawFourPointGuide stores the
    // vanishing point it computes in these settings. Only pens and select pens get guides, and
    // quick renders leave them out.
    TSnapSettings* snap = Snap();
    const TCurrentTool* tool = GetCurrentTool();
    if (quick || snap == nullptr || tool == nullptr || !tool->IsPenOrSelectPen())
        return;
    // Drawn before the switch, so the marker does not depend on the snap kind. The curve kind
    // falls to the default branch, as DrawCurveGuide handles it.
    DrawBaseMarker(image, *snap);
    switch (snap->snapKind) {
    case kSnapParallel:
        DrawParallelGuide(image, *snap);
        break;
    case kSnapCrisscross:
        DrawCrisscrossGuide(image, area);
        break;
    case kSnapFour:
        DrawFourPointGuide(image, *snap);
        break;
    case kSnapRadial:
        DrawRadialGuide(image, *snap);
        break;
    case kSnapCircle:
        DrawCircleGuide(image, area, *snap);
        break;
    default:
        break;
    }
}

void CSnapOverlay::DrawBaseMarker(CImage32& image, const TSnapSettings& snap) const
{
    // A coordinate of exactly -1.0 on either axis counts as no base point.
    if (view->snapBaseMarked == 0 || snap.basePointX == -1.0 || snap.basePointY == -1.0)
        return;
    const TPointD b = ToImage(snap.basePointX, snap.basePointY);
    DrawCross(image, b.x, b.y, 30, 128);
    // The 7 x 7 white square and the 5 x 5 red one share this centre pixel, which leaves a white
    // rim one pixel wide.
    const int x = static_cast<int>(b.x);
    const int y = static_cast<int>(b.y);
    (void)image.FillRectBlend(x - 3, y - 3, 7, 7, kOpaqueWhite, 128);
    (void)image.FillRectBlend(x - 2, y - 2, 5, 5, kRed, 128);
}

void CSnapOverlay::DrawParallelGuide(CImage32& image, const TSnapSettings& snap) const
{
    double cx = 0.0;
    double cy = 0.0;
    // The lines are laid out around the middle of the view, so they stay in sight wherever the
    // document is scrolled. Only their angle comes from the settings.
    view->GetViewCenterInDoc(cx, cy);
    const TPointD c = ToImage(cx, cy);
    const double zoom = view->transform->zoom;
    // Half the length of each line, in pixels. A 1000 x 500 document at zoom 0.5 gives 1500 * 0.5
    // * 2 = 1500 to either side of the centre.
    const int k = static_cast<int>((view->DocWidth() + view->DocHeight()) * zoom * 2.0);
    const double b = k * std::cos(snap.parallelAngle);
    const double a = k * std::sin(snap.parallelAngle);
    const std::uint8_t opacity = snap.editing ? kEditingOpacity : 64;
    // Copies are shifted along y for flat lines and along x for steep ones, since shifting a line
    // along itself would add nothing. The spacing is measured on that axis, so at 45 degrees the
    // true distance between lines is about 35 pixels, not 50.
    const bool flat = std::fabs(b) > std::fabs(a);
    const int n = (flat ? view->displayImage->height : view->displayImage->width) / kParallelSpacing;
    // Gives 2n lines around the centre: a 600 pixel high image has n = 12 and steps from -600 to
    // 550, which is 24 lines. An image under 50 pixels on that axis has n = 0 and gets none.
    for (int step = -kParallelSpacing * n; step <= kParallelSpacing * n - kParallelSpacing; step += kParallelSpacing) {
        const double sx = flat ? 0.0 : step;
        const double sy = flat ? step : 0.0;
        DrawGuide(image, c.x + b + sx, c.y + a + sy, c.x - b + sx, c.y - a + sy, opacity);
    }
    if (snap.editing) {
        // While editing, a small square shows the stored direction point.
        const TPointD d = ToImage(snap.directionX, snap.directionY);
        (void)image.FillRectBlend(static_cast<int>(d.x) - 3, static_cast<int>(d.y) - 3, 6, 6, kRed, kEditingOpacity);
    }
}

void CSnapOverlay::DrawCrisscrossGuide(CImage32& image, const TRect& area) const
{
    // Fixed to the unrotated view, not to the document.
    const int fx = -(view->overlayOffsetX % kCrisscrossSpacing);
    const int fy = -(view->overlayOffsetY % kCrisscrossSpacing);
    // The remainder keeps the sign of the offset, so fx and fy lie between -99 and 99. Starting at
    // -1 covers the strip before a positive shift: an offset of -30 gives fy = 30 and lines at
    // -70, 30 and 130. An offset of 250 gives -50 and lines at -150, -50 and 50.
    for (int j = -1; j <= image.height / kCrisscrossSpacing + 1; ++j) {
        const double y = kCrisscrossSpacing * j + fy;
        DrawClippedGuide(image, fx, y, image.width + kCrisscrossSpacing + fx, y, area, 64);
    }
    for (int j = -1; j <= image.width / kCrisscrossSpacing + 1; ++j) {
        const double x = kCrisscrossSpacing * j + fx;
        DrawClippedGuide(image, x, fy, x, image.height + kCrisscrossSpacing + fy, area, 64);
    }
}

void CSnapOverlay::DrawFourPointGuide(CImage32& image, TSnapSettings& snap) const
{
    // Points 0 and 1 span the first line, points 2 and 3 the second. Until all four are set the
    // method shows the placing in progress; after that it derives the vanishing point and draws
    // the rays.
    const int h = snap.fourPointCount;
    const TPointD* p = snap.fourPoints;
    // The count indexes p below, so a value outside 0 to 4 must not get past here.
    if (h < 0 || h > 4)
        return;
    if (h <= 3) {
        const TPointD hover = ToImage(snap.hoverX, snap.hoverY);
        // An even count means the next point starts a line, so a cross marks the pointer. An odd
        // count means a line is half done, so it stretches from the last point to the pointer.
        if (snap.editing && (h == 0 || h == 2))
            DrawCross(image, hover.x, hover.y, kCrossHalf, kEditingOpacity);
        if (h == 1 || h == 3)
            DrawGuide(image, hover, ToImage(p[h - 1].x, p[h - 1].y), kEditingOpacity);
        // The first line stays visible while the second is being placed.
        if (h >= 2)
            DrawGuide(image, ToImage(p[0].x, p[0].y), ToImage(p[1].x, p[1].y), kEditingOpacity);
        return;
    }
    TPointD v;
    // Worked out in document coordinates, so the stored vanishing point does not depend on zoom or
    // scrolling.
    if (!IntersectLines(p[0], p[1], p[2], p[3], v)) {
        // Parallel lines have no vanishing point: the guide starts again.
        snap.ResetVanishingPoint();
        return;
    }
    // Nearly parallel lines can meet far beyond the range of int, hence the saturating conversion.
    // The rays below use the unrounded v.
    snap.vanishX = SaturatingTruncToInt(v.x);
    snap.vanishY = SaturatingTruncToInt(v.y);
    // d1 and d2 run from the vanishing point to the midpoints of the two placed segments. Their
    // mean d is the axis of the fan.
    const TPointD d1{((p[0].x - v.x) + (p[1].x - v.x)) / 2.0, ((p[0].y - v.y) + (p[1].y - v.y)) / 2.0};
    const TPointD d2{((p[2].x - v.x) + (p[3].x - v.x)) / 2.0, ((p[2].y - v.y) + (p[3].y - v.y)) / 2.0};
    const TPointD d{(d1.x + d2.x) / 2.0, (d1.y + d2.y) / 2.0};
    // The angle from the axis to the first line. Rays are q / 2 apart, so q = 0.2 spreads nine of
    // them from -0.4 to 0.4 radians around d.
    const double q = Angle(d1.y, d1.x) - Angle(d.y, d.x);
    const TPointD from = ToImage(v.x, v.y);
    for (int j = 0; j < kVanishingRays; ++j) {
        const double t = (j - 4) * q / 2.0;
        const double rx = d.x * std::cos(t) - d.y * std::sin(t);
        const double ry = d.x * std::sin(t) + d.y * std::cos(t);
        const TPointD to = ToImage(v.x + 10.0 * rx, v.y + 10.0 * ry);
        // Ray 6 is d turned by q, which is the direction of the first line, and ray 2 is its
        // mirror image. These two are drawn stronger than the others.
        DrawGuide(image, from, to, j == 2 || j == 6 ? 128 : 64);
    }
}

void CSnapOverlay::DrawRadialGuide(CImage32& image, const TSnapSettings& snap) const
{
    const TPointD c = ToImage(snap.centreX, snap.centreY);
    const int reach = static_cast<int>((view->DocWidth() + view->DocHeight()) * view->transform->zoom * 2.0);
    const std::uint8_t opacity = snap.editing ? kEditingOpacity : 96;
    for (int i = 0; i < kRadialRays; ++i) {
        // 32 rays lie 11.25 degrees apart. They start 25 pixels from the centre, which keeps the
        // small cross there readable.
        const double a = i * 2.0 * kPi / kRadialRays;
        DrawGuide(image, c.x + kRadialGap * std::cos(a), c.y + kRadialGap * std::sin(a), c.x + reach * std::cos(a),
                  c.y + reach * std::sin(a), opacity);
    }
    DrawCross(image, c.x, c.y, 5, opacity);
}

void CSnapOverlay::DrawCircleGuide(CImage32& image, const TRect& area, const TSnapSettings& snap) const
{
    const TPointD c = ToImage(snap.centreX, snap.centreY);
    const int total = view->DocWidth() + view->DocHeight();
    // The ring distance is in document pixels: 600 + 300 gives a gap of 30 and 60 rings, 1000 +
    // 1000 gives a gap of 100 and 40 rings.
    const int gap = total < 1000 ? 30 : 100;
    const int rings = static_cast<int>(2.0 * total / gap);
    const std::uint8_t opacity = snap.editing ? kEditingOpacity : 128;
    for (int k = 0; k < rings; ++k) {
        // workScale turns the document radius into image pixels, so the rings grow with the
        // drawing while the dashes keep their pixel length.
        const double radius = k * gap * view->workScale;
        const double circumference = 2.0 * kPi * radius;
        int n = 48;
        double half = 7.0;
        // 768 is 48 dashes at 16 pixels each. Smaller rings get shorter dashes about every 10
        // pixels instead: a radius of 60 has a circumference of 376 and gets 37. The minimum of 4
        // also serves ring 0, whose circumference is zero.
        if (circumference < 768.0) {
            n = static_cast<int>(circumference / 10.0);
            if (n <= 3)
                n = 4;
            half = 4.0;
        }
        for (int j = 0; j < n; ++j) {
            // The centre ring is a small cross: its first and quarter dash.
            if (k == 0 && j != 0 && j != n / 4)
                continue;
            const double a = 2.0 * kPi * j / n;
            const double px = c.x + radius * std::cos(a);
            const double py = c.y + radius * std::sin(a);
            // The dash follows the tangent, the radius direction turned by a quarter. On ring 0
            // all dashes share the centre, so dash 0 is vertical and dash 1 horizontal; dashes 2
            // and 3 would blend over the same pixels again.
            const double tx = -std::sin(a) * half;
            const double ty = std::cos(a) * half;
            DrawClippedGuide(image, px + tx, py + ty, px - tx, py - ty, area, opacity);
        }
    }
}

// --- Curve guide ----------------------------------------------------------------------------

void CSnapOverlay::DrawCurveGuide(CImage32& image, const TRect& area, bool skip) const
{
    // Besides drawing, this refreshes curveViewPolyline and, through DrawCurveControls, the
    // control rectangles. All of them are in view coordinates, so they match only the view they
    // were last drawn for.
    TSnapSettings* snap = Snap();
    if (skip || snap == nullptr || snap->snapKind != kSnapCurve)
        return;
    const TPointD hover = ToView(snap->hoverX, snap->hoverY);
    if (snap->editing && snap->curvePoints.Size() < 2)
        DrawCross(image, hover.x, hover.y, kCrossHalf, kEditingOpacity);
    TPointList marks;
    TRectD box;
    for (const TPointD& p : snap->curvePoints) {
        const TPointD v = ToView(p.x, p.y);
        // Neighbouring points that fall on the same view position are merged before smoothing.
        // Only neighbours are compared, so a curve that returns to its start keeps its last point.
        if (!marks.Empty() && marks.Back().x == v.x && marks.Back().y == v.y)
            continue;
        marks.Push(v);
        box.AddPoint(v.x, v.y);
    }
    // While editing, the pointer acts as a provisional last point, so the curve previews the next
    // click. Holding Ctrl leaves it out.
    if (snap->editing && !view->document->IsCtrlDown())
        marks.Push(hover);
    for (const TPointD& m : marks) {
        const int x = static_cast<int>(m.x);
        const int y = static_cast<int>(m.y);
        (void)image.FillRectBlend(x - 3, y - 3, 6, 6, kOpaqueWhite, kEditingOpacity);
        (void)image.FillRectBlend(x - 2, y - 2, 4, 4, kRed, kEditingOpacity);
    }
    // Cleared before the size test, so a curve with fewer than two points leaves no old polyline
    // behind.
    snap->curveViewPolyline.Clear();
    if (snap->curvePoints.Size() >= 2) {
        TPointList smooth;
        SmoothPointList(marks, smooth);
        const std::uint8_t opacity = snap->editing ? kEditingOpacity : 128;
        for (std::size_t i = 1; i < smooth.Size(); ++i)
            DrawClippedGuide(image, smooth[i - 1].x, smooth[i - 1].y, smooth[i].x, smooth[i].y, area, opacity);
        // The smoothed line can swing outside its points, so the frame must enclose it as well.
        for (const TPointD& p : smooth)
            box.AddPoint(p.x, p.y);
        snap->curveViewPolyline = smooth;
    }
    if (!snap->editing && !box.IsEmpty())
        DrawCurveControls(image, *snap, box);

    bool cross = false;
    TPointD pivot;
    // Moving shows the cross only with a chosen pivot. Rotating shows it in either case and falls
    // back to the mean of curveBackup: (0,0), (10,0) and (20,30) give (10,10).
    if (snap->moveCurveDrag && snap->usePivot) {
        cross = true;
        pivot = TPointD{snap->pivotX, snap->pivotY};
    } else if (snap->rotateDrag) {
        cross = true;
        if (snap->usePivot) {
            pivot = TPointD{snap->pivotX, snap->pivotY};
        } else if (!snap->curveBackup.Empty()) {
            for (const TPointD& p : snap->curveBackup) {
                pivot.x += p.x;
                pivot.y += p.y;
            }
            pivot.x /= static_cast<double>(snap->curveBackup.Size());
            pivot.y /= static_cast<double>(snap->curveBackup.Size());
        }
    }
    if (cross) {
        const TPointD v = ToView(pivot.x, pivot.y);
        DrawCross(image, v.x, v.y, kCrossHalf, kEditingOpacity);
    }
}

void CSnapOverlay::DrawCurveControls(CImage32& image, TSnapSettings& snap, TRectD box) const
{
    // Lays out and draws the frame, the button bar above it and three scale handles. Each
    // rectangle is stored in snap in the coordinates used for drawing, so a layout change here
    // moves the stored areas too.
    const double u = UiScale();
    TRect r(static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)),
            static_cast<int>(std::ceil(box.width)), static_cast<int>(std::ceil(box.height)));
    r.x -= kPanelMargin;
    r.y -= kPanelMargin;
    r.width += 2 * kPanelMargin;
    r.height += 2 * kPanelMargin;
    // Halving drops an odd pixel: width 101 grows by 24 on both sides to 149. That is why 149
    // already counts as wide enough.
    if (r.width <= kPanelMinWidth - 1) {
        const int grow = (kPanelMinWidth - r.width) / 2;
        r.x -= grow;
        r.width += 2 * grow;
    }
    (void)DrawRectOutline32(image, r.x, r.y, r.width, r.height, kRed, kEditingOpacity);
    (void)DrawRectOutline32(image, r.x + 1, r.y + 1, r.width - 2, r.height - 2, kOpaqueWhite, kEditingOpacity);
    const int bar = static_cast<int>(24.0 * u);
    const int icon = static_cast<int>(20.0 * u);
    snap.curvePanelRect = TRect(r.x, r.y - bar, r.width, bar);
    (void)image.FillRectBlend(r.x, r.y - bar, r.width, bar, kRed, kEditingOpacity);
    const int top = r.y - bar + 2;
    // Buttons 3, 1 and 2 run from the left and button 0 sits at the right end. At scale 1 the left
    // ones start at offsets 2, 24 and 46.
    snap.curveButtons[3].rect = TRect(r.x + 2, top, icon, icon);
    snap.curveButtons[1].rect = TRect(r.x + 2 + (icon + 2), top, icon, icon);
    snap.curveButtons[2].rect = TRect(r.x + 2 + 2 * (icon + 2), top, icon, icon);
    snap.curveButtons[0].rect = TRect(r.x + r.width - icon - 2, top, icon, icon);
    for (const TSnapSettings::TCurveButton& button : snap.curveButtons)
        (void)image.Copy(button.rect.x, button.rect.y, button.icon);
    const int n = static_cast<int>(16.0 * u);
    // The handles touch the frame from outside, at the middle of the right edge, the middle of the
    // bottom edge and the bottom right corner.
    snap.scaleHandleH = TRect(r.x + r.width, r.y + r.height / 2 - n / 2, n, n);
    snap.scaleHandleV = TRect(r.x + r.width / 2 - n / 2, r.y + r.height, n, n);
    snap.scaleHandleHV = TRect(r.x + r.width, r.y + r.height, n, n);
    for (const TRect* handle : {&snap.scaleHandleH, &snap.scaleHandleV, &snap.scaleHandleHV}) {
        const double cx = handle->x + n / 2.0;
        const double cy = handle->y + n / 2.0;
        DrawRoundDab32(image, kRed, 255, cx, cy, n / 2);
        // The white disc is 2 pixels smaller in radius, leaving a red ring; at scale 1 the radii
        // are 8 and 6.
        DrawRoundDab32(image, kOpaqueWhite, 255, cx, cy, n / 2 - 2);
    }
}

// --- Vector objects ------------------------------------------------------------------------

void CSnapOverlay::DrawLayerVectorMarks(CImage32& image, const CMangaLayer& layer) const
{
    const TVectorObjectList& list = layer.objects;
    // Without a current object nothing is marked, even if objects are selected.
    if (list.Count() == 0 || list.GetCurrent() == nullptr)
        return;
    // Handle colours are swapped once more than one object is selected.
    const bool inverted = list.SelectedCount() > 1;
    for (int i = 0; i < list.Count(); ++i) {
        const CMangaVectorObject* object = list.Get(i);
        if (object != nullptr && list.IsSelected(i) && !object->points.Empty())
            DrawVectorObjectMarks(image, *object, inverted);
    }
}

void CSnapOverlay::DrawVectorObjectMarks(CImage32& image, const CMangaVectorObject& object, bool inverted) const
{
    const TPointList& points = object.points;
    if (points.Empty())
        return;
    const int kind = object.kind;
    // Boxes show their shape themselves; a polygon draws its outline only
    // with its outline flag.
    const bool outline = !(kind == kVectorRect || kind == kVectorFrame || kind == kVectorRectFrame ||
                           (kind == kVectorPolygon && !object.oddEven));
    // Joins consecutive points only; no segment runs from the last point back to the first.
    if (outline)
        for (std::size_t i = 1; i < points.Size(); ++i)
            DrawGuideLine(image, points[i - 1], points[i], 128);
    for (const TPointD& p : points)
        DrawHandle(image, p, inverted);
    if (kind == kVectorFrame)
        for (std::size_t i = 0; i < points.Size(); ++i) {
            // Frames get an extra handle in the middle of each edge. The modulo includes the
            // closing edge, so four points give eight handles in total.
            const TPointD& a = points[i];
            const TPointD& b = points[(i + 1) % points.Size()];
            DrawHandle(image, TPointD{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}, inverted);
        }
}

} // namespace vorn
