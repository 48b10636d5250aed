// The view's maps between document, view and widget pixels. The rotated maps
// read the view size from the display image and the flat ones from the size
// fields; both agree except after ReleaseDisplayImages.
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>

namespace vorn {

// Scales about the document centre, adds the scroll, turns by -angle and mirrors last, so the
// scroll is held in zoomed but unturned document axes. ViewToDoc undoes these steps backwards, and
// a change to one needs its counterpart in the other.
void CMangaView::DocToView(double x, double y, double& outX, double& outY) const
{
    const CViewTransform& t = *transform;
    if (!t.IsTransformed()) {
        t.DocToViewFlat(x, y, outX, outY);
        return;
    }
    const double u = t.zoom * (x - DocWidth() / 2.0) + t.scrollX;
    const double v = t.zoom * (y - DocHeight() / 2.0) + t.scrollY;
    const double c = std::cos(-t.angle);
    const double s = std::sin(-t.angle);
    const double ru = u * c - v * s;
    const double rv = u * s + v * c;
    outX = ru * t.mirrorX + displayImage->width / 2.0;
    outY = rv + displayImage->height / 2.0;
}

void CMangaView::ViewToDoc(double x, double y, double& outX, double& outY) const
{
    const CViewTransform& t = *transform;
    if (!t.IsTransformed()) {
        t.ViewToDocFlat(x, y, outX, outY);
        return;
    }
    // The mirror comes off first because it went on last; a second multiplication by mirrorX
    // undoes it as long as it is 1 or -1.
    const double p = (x - displayImage->width / 2.0) * t.mirrorX;
    const double q = y - displayImage->height / 2.0;
    const double c = std::cos(t.angle);
    const double s = std::sin(t.angle);
    const double pu = c * p - s * q;
    const double pv = s * p + c * q;
    outX = DocWidth() / 2.0 + (pu - t.scrollX) / t.zoom;
    outY = DocHeight() / 2.0 + (pv - t.scrollY) / t.zoom;
}

// Leaves out rotation and mirroring even when the view has them. Without a transform the outputs
// stay untouched and the result is false.
bool CMangaView::DocToViewFlat(double x, double y, double& outX, double& outY) const
{
    if (!transform)
        return false;
    transform->DocToViewFlat(x, y, outX, outY);
    return true;
}

bool CMangaView::ViewToDocFlat(double x, double y, double& outX, double& outY) const
{
    if (!transform)
        return false;
    transform->ViewToDocFlat(x, y, outX, outY);
    return true;
}

double CMangaView::Zoom() const
{
    return transform ? transform->zoom : 1.0;
}

double CMangaView::Angle() const
{
    return transform ? transform->angle : 0.0;
}

void CMangaView::DocToWidget(double x, double y, double& outX, double& outY) const
{
    DocToView(x, y, outX, outY);
    RemoveViewScale(outX, outY);
}

void CMangaView::WidgetToDoc(double x, double y, double& outX, double& outY) const
{
    ApplyViewScale(x, y);
    ViewToDoc(x, y, outX, outY);
}

void CMangaView::GetViewCenterInDoc(double& outX, double& outY) const
{
    ViewToDoc(viewWidth / 2.0, viewHeight / 2.0, outX, outY);
}

// The scroll cancels the point's zoomed offset from the document centre: at zoom 2, x = 300 in a
// width of 1000 gives 2 * (500 - 300) = 400, and u in DocToView becomes -400 + 400 = 0.
void CMangaView::CenterOn(double x, double y)
{
    const double z = transform->zoom;
    transform->SetScroll(z * (DocWidth() / 2.0 - x), z * (DocHeight() / 2.0 - y));
}

void CMangaView::CenterDocument()
{
    CenterOn(DocWidth() / 2.0, DocHeight() / 2.0);
}

void CMangaView::PlaceDocPointAt(double x, double y, int vx, int vy)
{
    CViewTransform& t = *transform;
    // Brings the scroll to zero, so that the relative moves below start from a known place: the
    // first takes the point to the view centre, the second on to (vx, vy).
    CenterDocument();
    t.ScrollBy(t.zoom * (DocWidth() / 2.0 - x), t.zoom * (DocHeight() / 2.0 - y));
    const double w = displayImage->width;
    const double h = displayImage->height;
    // The target's offset from the view centre, its sign turned when mirrored: w = 800 and vx =
    // 500 give (800 - 500) - 400 = -100.
    const double r = (t.IsMirrored() ? w - vx : vx) - w / 2.0;
    const double q = vy - h / 2.0;
    const double c = std::cos(t.angle);
    const double s = std::sin(t.angle);
    t.ScrollBy(r * c - s * q, r * s + q * c);
}

TRect CMangaView::DocRectToViewRect(int x, int y, int w, int h, bool rotatedOrMirrored, double scale) const
{
    double cx = 0.0;
    double cy = 0.0;
    DocToView(x + w / 2.0, y + h / 2.0, cx, cy);
    if (rotatedOrMirrored) {
        // A square on the diagonal of the longer side holds the rectangle at any angle: 100 x 40
        // at scale 1 gives 141.4 + 2, cut to 143.
        const int side = static_cast<int>(scale * std::max(w, h) * 1.4142135623730951 + 2.0);
        const int half = side / 2;
        return TRect(static_cast<int>(cx - half), static_cast<int>(cy - half), side, side);
    }
    // Starting a pixel early and adding two to the size makes up for the truncations.
    const double ww = scale * w;
    const double hh = scale * h;
    return TRect(static_cast<int>(cx - static_cast<int>(ww / 2.0) - 1.0),
                 static_cast<int>(cy - static_cast<int>(hh / 2.0) - 1.0), static_cast<int>(ww) + 2,
                 static_cast<int>(hh) + 2);
}

void CMangaView::SetWorkScale(double levelFactor, double levelResidual, double zoom)
{
    if (zoom > 1.0) {
        const TWorkScale ws = WorkScaleFor(zoom);
        workScale = ws.scale;
        residual = ws.residual;
        return;
    }
    workScale = levelFactor;
    residual = levelResidual;
}

void CMangaView::GetTopLeftScroll(double& outX, double& outY) const
{
    // Solves DocToView's unturned sum for document 0 at view 0. Nothing is applied here; the
    // caller gets the scroll values.
    const double z = transform->zoom;
    outX = z * DocWidth() / 2.0 - viewWidth / 2.0;
    outY = z * DocHeight() / 2.0 - viewHeight / 2.0;
}

} // namespace vorn
