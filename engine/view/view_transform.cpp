/*
 * Holds the arithmetic between document and view pixels. Zoom changes by command go through the
 * step table, while the flat maps combine zoom, scroll and the two centres and leave out angle and
 * mirror. The visible-area function builds on those maps and allows for the rotation itself. The
 * display level and work scale split a zoom into a power of two and a remainder, and the snapping
 * helpers all end in one function that works on plain coordinates.
 */
#include "engine/view/view_transform.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/support/numeric.h"
#include "engine/support/zoom_steps.h"
#include "engine/view/canvas_view.h"

#include <algorithm>
#include <cmath>

namespace vorn {

// Picks the smallest power-of-two reduction that is still at least the zoom, so from level 1 on
// the residual lies above 0.5 and up to 1 and only shrinks. Zoom 0.3 gives level 1, factor 0.5,
// residual 0.6; exactly 0.25 gives level 2 with residual 1. Zooms of 1/128 or less match no level.
TDisplayLevel TDisplayLevel::FromZoom(double zoom)
{
    TDisplayLevel result;
    if (zoom > 0.5) {
        result.residual = zoom;
        return result;
    }
    double threshold = 0.25;
    for (int n = 1; n <= 6; ++n, threshold *= 0.5) {
        if (zoom > threshold) {
            result.factor = 2.0 * threshold;
            result.residual = zoom / result.factor;
            result.level = n;
            return result;
        }
    }
    result.level = -1;
    return result;
}

TDisplayLevel TDisplayLevel::FromTransform(const CViewTransform& transform)
{
    return FromZoom(transform.zoom);
}

// Zoom 3 gives scale 4 and residual 0.75. Only past 128 does the residual exceed 1 and enlarge:
// zoom 200 gives 128 and 1.5625.
TWorkScale WorkScaleFor(double zoom)
{
    TWorkScale ws;
    if (zoom > 1.0) {
        ws.scale = 128.0;
        for (double p = 2.0; p <= 64.0; p *= 2.0) {
            if (p >= zoom) {
                ws.scale = p;
                break;
            }
        }
        ws.residual = zoom / ws.scale;
        return ws;
    }
    const TDisplayLevel level = TDisplayLevel::FromZoom(zoom);
    ws.scale = level.factor;
    ws.residual = level.residual;
    return ws;
}

// The zoom is taken as it is, without the clamp of SetZoom, and later maps still use this object's
// own view for their sizes.
void CViewTransform::CopyFrom(const CViewTransform& other)
{
    zoom = other.zoom;
    scrollX = other.scrollX;
    scrollY = other.scrollY;
    angle = other.angle;
    mirrorX = other.mirrorX;
}

// Returns a reference, either into the document's settings, valid only while those live, or to a
// table built once on first need.
const std::vector<double>& CViewTransform::ZoomSteps() const
{
    if (view && view->document && view->document->engineSettings)
        return view->document->engineSettings->zoomSteps;
    static const std::vector<double> built = BuiltZoomSteps();
    return built;
}

void CViewTransform::SetZoom(double z)
{
    zoom = ClampZoom(ZoomSteps(), z);
}

TZoomStepResult CViewTransform::FindZoomStep(double z) const
{
    // The qualifier is needed: inside the class the bare name would find this member instead of
    // the free function.
    const TZoomStepMatch m = vorn::FindZoomStep(ZoomSteps(), z);
    return TZoomStepResult{m.entry, m.index, m.exact};
}

double CViewTransform::GetZoomStep(int i) const
{
    return ZoomStepAt(ZoomSteps(), i);
}

// ZoomIn and ZoomOut rely on an inexact match naming the step below the zoom. With steps 0.5, 1
// and 2 and a zoom of 1.5, the match is 1: zooming in takes the next step, 2, and zooming out
// takes 1 itself. Only an exact match has to go one index down.
void CViewTransform::ZoomIn()
{
    zoom = GetZoomStep(FindZoomStep(zoom).index + 1);
}

void CViewTransform::ZoomOut()
{
    const TZoomStepResult m = FindZoomStep(zoom);
    zoom = GetZoomStep(m.exact ? m.index - 1 : m.index);
}

void CViewTransform::ScrollBy(double dx, double dy)
{
    scrollX += dx;
    scrollY += dy;
}

void CViewTransform::SetScroll(double x, double y)
{
    scrollX = x;
    scrollY = y;
}

void CViewTransform::RoundScroll()
{
    if (zoom < 1.0) {
        // Cuts towards zero, so -3.7 becomes -3.
        scrollX = std::trunc(scrollX);
        scrollY = std::trunc(scrollY);
    }
}

// The result is in range only for r from -2 pi up to, but not including, 4 pi; 5 pi would stay at
// 3 pi. RotateBy therefore takes steps of up to one full turn.
void CViewTransform::SetAngle(double r)
{
    if (r < 0.0)
        r += kTwoPi;
    if (r >= kTwoPi)
        r -= kTwoPi;
    angle = r;
}

void CViewTransform::RotateBy(double r)
{
    SetAngle(angle + r);
}

bool CViewTransform::SnapAngleToZero()
{
    if (std::fabs(angle / kTwoPi * 360.0) < 2.0) {
        // Stored as exactly 0, because other code compares the angle with 0.0 to choose the
        // unrotated path.
        angle = 0.0;
        return true;
    }
    return false;
}

// Undoes the mirror first and the rotation second, the reverse of the order used when drawing. At
// a quarter turn without mirror, a drag of (10, 0) adds 10 to scrollY.
void CViewTransform::ScrollByRotated(double dx, double dy)
{
    const double x = dx * mirrorX;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    scrollX += x * c - dy * s;
    scrollY += x * s + dy * c;
}

double CViewTransform::DocWidth() const
{
    return view ? view->DocWidth() : 0.0;
}

double CViewTransform::DocHeight() const
{
    return view ? view->DocHeight() : 0.0;
}

// Works outward from the two centres. With a document 1000 wide, a view 600 wide, zoom 2 and
// scrollX 100, view x 0 maps to 500 + (0 - 300 - 100) / 2 = 300, and DocToViewFlat takes 300 back
// to 0. The zoom must not be 0.
void CViewTransform::ViewToDocFlat(double x, double y, double& outX, double& outY) const
{
    const double w = view ? view->viewWidth : 0.0;
    const double h = view ? view->viewHeight : 0.0;
    outX = DocWidth() / 2.0 + (x - w / 2.0 - scrollX) / zoom;
    outY = DocHeight() / 2.0 + (y - h / 2.0 - scrollY) / zoom;
}

void CViewTransform::DocToViewFlat(double x, double y, double& outX, double& outY) const
{
    const double w = view ? view->viewWidth : 0.0;
    const double h = view ? view->viewHeight : 0.0;
    outX = w / 2.0 + scrollX + (x - DocWidth() / 2.0) * zoom;
    outY = h / 2.0 + scrollY + (y - DocHeight() / 2.0) * zoom;
}

TRect CViewTransform::ViewRectToDocFlat(const TRect& r) const
{
    double x = 0.0;
    double y = 0.0;
    ViewToDocFlat(r.x, r.y, x, y);
    return TRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(r.width / zoom),
                 static_cast<int>(r.height / zoom));
}

TRect CViewTransform::DocRectToViewFlat(const TRect& r) const
{
    double x = 0.0;
    double y = 0.0;
    DocToViewFlat(r.x, r.y, x, y);
    return TRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(r.width * zoom),
                 static_cast<int>(r.height * zoom));
}

// Only a negative offset counts: at zoom 2, x = 30 gives 40 with ox = -20, but 60 with ox = 20.
void CViewTransform::ScaleOffsetPoint(double ox, double oy, double x, double y, double& outX, double& outY) const
{
    outX = zoom * x + (ox < 0.0 ? ox : 0.0);
    outY = zoom * y + (oy < 0.0 ? oy : 0.0);
}

void CViewTransform::ScaleWithScrollOffset(double x, double y, double& outX, double& outY) const
{
    outX = zoom * x + std::min(scrollX, 0.0);
    outY = zoom * y + std::min(scrollY, 0.0);
}

void DocToTileSpace(double x, double y, double scale, const TRect& origin, double& outX, double& outY)
{
    outX = scale * x - scale * origin.x;
    outY = scale * y - scale * origin.y;
}

// Needs a transform and a display image. The corner comes from the view's width and height but the
// size from the image, so the two must agree.
TRect GetVisibleDocRect(const CMangaView& view)
{
    const CViewTransform& t = *view.transform;
    double fx = 0.0;
    double fy = 0.0;
    t.ViewToDocFlat(0.0, 0.0, fx, fy);
    const double w = view.displayImage->width;
    const double h = view.displayImage->height;
    TRect r(static_cast<int>(fx), static_cast<int>(fy), static_cast<int>(w / t.zoom), static_cast<int>(h / t.zoom));
    if (t.angle != 0.0) {
        double rw = 0.0;
        double rh = 0.0;
        RotatedBounds(r, t.angle, rw, rh);
        // Replaces the area by the box around its rotated form, kept on the same centre, so that
        // the turned corners are covered.
        r = TRect(static_cast<int>(r.x + r.width / 2.0 - rw / 2.0), static_cast<int>(r.y + r.height / 2.0 - rh / 2.0),
                  static_cast<int>(rw), static_cast<int>(rh));
    }
    if (r.x < 0) {
        // Moving the left edge to 0 must also shorten the width, or the right edge would move: x =
        // -50 with width 300 becomes 0 with 250.
        r.width += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.height += r.y;
        r.y = 0;
    }
    r.width = std::min(r.width, view.DocWidth());
    r.height = std::min(r.height, view.DocHeight());
    return r;
}

void SnapDirection45(double ox, double oy, double& px, double& py)
{
    const double angleDeg = RadToDeg(Angle(py - oy, px - ox));
    const double length = Length(px - ox, py - oy);
    // Covers -360 to 360, so angles counted from -180 or from 0 both find their multiple, and 357
    // matches 360. Multiples are 45 apart and the tolerance is 5, so at most one fits. At 47
    // degrees and length 10, p moves to o + (7.07, 7.07); with no match p stays.
    for (int k = -360; k <= 360; k += 45) {
        if (std::fabs(angleDeg - k) < 5.0) {
            const double r = k * (kTwoPi / 360.0);
            px = ox + length * std::cos(r);
            py = oy + length * std::sin(r);
            return;
        }
    }
}

void SnapDirection45InView(const CMangaView& view, double ox, double oy, double& px, double& py)
{
    double vox = 0.0;
    double voy = 0.0;
    double vpx = 0.0;
    double vpy = 0.0;
    // The angle is measured between view pixels, so the 45 degrees are those seen on screen. The
    // point is mapped back even when nothing snapped.
    view.DocToView(ox, oy, vox, voy);
    view.DocToView(px, py, vpx, vpy);
    SnapDirection45(vox, voy, vpx, vpy);
    view.ViewToDoc(vpx, vpy, px, py);
}

void SnapPointIf(bool flag, const CMangaView& view, int ox, int oy, int& px, int& py)
{
    if (!flag)
        return;
    double x = px;
    double y = py;
    SnapDirection45InView(view, ox, oy, x, y);
    // The snapped position is cut towards zero: 57.9 becomes 57.
    px = static_cast<int>(x);
    py = static_cast<int>(y);
}

void SnapPointUnless(bool flag, const CMangaView& view, int ox, int oy, int& px, int& py)
{
    SnapPointIf(!flag, view, ox, oy, px, py);
}

} // namespace vorn
