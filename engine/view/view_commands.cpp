/*
 * Turns user commands into changes of the view's CViewTransform followed by calls that place and
 * redraw the view. The zoom commands share one pattern: read the document point to hold still,
 * change the zoom, then put that point back where it was, so the read must come before the change.
 * The selection outline goes the other way: it reads the transform, maps each selection edge to
 * view pixels and plots dashes either into the view's clean copy or onto the overlay point queue.
 */
#include "engine/view/view_commands.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/free_transform.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorn {
namespace {

// The upper limit is applied last, so a negative hi would win over the 0.
double Clamp(double v, double hi)
{
    return std::min(std::max(v, 0.0), hi);
}

} // namespace

void CViewCommands::Resize(int w, int h)
{
    if (view->displayImage)
        view->Resize(w, h);
}

void CViewCommands::CenterOn(double x, double y)
{
    view->CenterOn(x, y);
    view->Redraw();
}

void CViewCommands::PlaceAndRedraw(double x, double y, int vx, int vy)
{
    view->PlaceDocPointAt(x, y, vx, vy);
    view->Redraw();
}

void CViewCommands::ZoomAbout(double x, double y, int vx, int vy)
{
    view->PlaceDocPointAt(x, y, vx, vy);
    TRedrawOptions options = MakeRedrawOptions(false, false, false, false, true, true);
    view->RedrawWithOptions(options);
}

void CViewCommands::ZoomAboutCentre(EZoomStep step, double z)
{
    double cx = 0.0;
    double cy = 0.0;
    // Read before the zoom changes, because afterwards the same view centre falls on another
    // document point. The clamp then pulls a centre that lies off the page back to its edge, so
    // zooming returns towards the page.
    view->GetViewCenterInDoc(cx, cy);
    cx = Clamp(cx, view->DocWidth());
    cy = Clamp(cy, view->DocHeight());
    CViewTransform& t = *view->transform;
    switch (step) {
    case EZoomStep::In:
        t.ZoomIn();
        break;
    case EZoomStep::Out:
        t.ZoomOut();
        break;
    case EZoomStep::Set:
        t.SetZoom(z);
        break;
    }
    view->CenterOn(cx, cy);
    view->Redraw();
}

void CViewCommands::ZoomAtPoint(EZoomStep step, int vx, int vy)
{
    // With this setting the pointer position is ignored. The 0.0 is never used, since the callers
    // pass only In or Out.
    if (view->Settings().zoomAtCentre) {
        ZoomAboutCentre(step, 0.0);
        return;
    }
    double px = 0.0;
    double py = 0.0;
    view->ViewToDoc(vx, vy, px, py);
    px = Clamp(px, view->DocWidth());
    py = Clamp(py, view->DocHeight());
    if (step == EZoomStep::In)
        view->transform->ZoomIn();
    else
        view->transform->ZoomOut();
    view->PlaceDocPointAt(px, py, vx, vy);
    view->Redraw();
}

void CViewCommands::ZoomIn()
{
    ZoomAboutCentre(EZoomStep::In, 0.0);
}

void CViewCommands::ZoomOut()
{
    ZoomAboutCentre(EZoomStep::Out, 0.0);
}

void CViewCommands::ZoomInAt(int vx, int vy)
{
    ZoomAtPoint(EZoomStep::In, vx, vy);
}

void CViewCommands::ZoomOutAt(int vx, int vy)
{
    ZoomAtPoint(EZoomStep::Out, vx, vy);
}

void CViewCommands::SetZoom(double z)
{
    ZoomAboutCentre(EZoomStep::Set, z);
}

void CViewCommands::FitToWindow()
{
    const bool rulers = view->Settings().showRulers;
    const int a = view->viewWidth - (rulers ? kRulerThickness : 0);
    const int b = view->viewHeight - (rulers ? kRulerThickness : 0);
    // With under 10 free pixels either way, zoom and scroll stay as they were.
    if (a < 10 || b < 10)
        return;
    CViewTransform& t = *view->transform;
    double c = view->DocWidth();
    double d = view->DocHeight();
    if (t.angle != 0.0) {
        double rw = 0.0;
        double rh = 0.0;
        RotatedBounds(TRect(0, 0, view->DocWidth(), view->DocHeight()), t.angle, rw, rh);
        // Adding 1 before the cut to int keeps the size from falling below the rotated bounds:
        // 100.2 gives 101.
        c = static_cast<int>(rw + 1.0);
        d = static_cast<int>(rh + 1.0);
    }
    if (c <= 0.0 || d <= 0.0)
        return;
    // The tighter side decides, and 1 percent is left as margin. A free area of 1000 x 800 and a
    // document of 2000 x 1000 give min(0.5, 0.8) * 0.99 = 0.495.
    t.SetZoom(0.99 * std::min(a / c, b / d));
    view->InvalidateTiles();
    view->CenterDocument();
    // The rulers take the left and top strips, so the middle of the free area lies half a ruler
    // right of and below the view's middle. The shift is added to the centred scroll, hence after
    // CenterDocument.
    if (rulers)
        t.ScrollBy(kRulerThickness / 2, kRulerThickness / 2);
}

void CViewCommands::SetAngle(double r, bool final)
{
    // Two separate tests, because a tiny negative r plus 2 pi can round to exactly 2 pi, which the
    // second test turns into 0.
    if (r < 0.0)
        r += kTwoPi;
    if (r >= kTwoPi)
        r -= kTwoPi;
    CViewTransform& t = *view->transform;
    // Taken before the change, since the quick redraw needs both the old and the new angle to be
    // nonzero. A turn that enters or leaves 0 gets the full redraw even during a drag.
    const double old = t.angle;
    t.SetAngle(r);
    if (old != 0.0 && t.angle != 0.0 && !final)
        view->RedrawQuick();
    else
        view->Redraw();
}

void CViewCommands::RotateBy(double d)
{
    SetAngle(view->transform->angle + d, false);
}

// Clears the mirror as well as the angle; zoom and scroll offset are not assigned here.
void CViewCommands::ResetRotation()
{
    view->ResetScrollMemory();
    view->transform->angle = 0.0;
    view->transform->mirrorX = 1.0;
    view->Redraw();
}

void CViewCommands::ToggleMirror()
{
    view->ResetScrollMemory();
    view->transform->mirrorX = -view->transform->mirrorX;
    view->Redraw();
}

// The point (ox, oy) is the document position of the edges' own origin. True does not promise that
// anything was plotted: without force, a highlightMode other than 1 or 3 returns true before any
// drawing.
bool CViewCommands::DrawSelectionOutline(QPainter* painter, int phase, int ox, int oy, bool force)
{
    // Cleared first, so that early returns leave 0; it becomes 1 only when the ants go into the
    // clean copy.
    outlineDrawnDirect = 0;
    CMangaDocument* doc = view->document;
    CMangaSelection* selection = doc ? doc->CurrentSelectionMask() : nullptr;
    const CEngineSettings& settings = view->Settings();
    // Floating pixels show their own frame; the ants would mark where they
    // were lifted from.
    const bool floating = view->freeTransform && view->freeTransform->IsFloating();
    if (!selection || !settings.drawSelectionOutline || selection->outline.edges.empty() || settings.selectPenMode ||
        floating)
        return false;
    if (!force && settings.highlightMode != 1 && settings.highlightMode != 3)
        return true;

    const CViewTransform& t = *view->transform;
    TSelectionOutline& outline = selection->outline;
    double fx = 0.0;
    double fy = 0.0;
    view->DocToView(ox, oy, fx, fy);
    // Floor, not a plain cast, so an origin at -0.5 lands on -1 instead of being pulled to 0.
    const int wx = static_cast<int>(std::floor(fx));
    const int wy = static_cast<int>(std::floor(fy));
    const int r = settings.showRulers ? kRulerThickness : 0;
    outline.clipX = r;
    outline.clipY = r;
    outline.clipWidth = view->viewWidth - r;
    outline.clipHeight = view->viewHeight - r;
    outline.mirrored = t.IsMirrored();
    // Edges are turned by the opposite of the view angle, brought into one turn so that the
    // degrees below run from 0 to 359.
    double a = -t.angle;
    if (a < 0.0)
        a += kTwoPi;
    if (a >= kTwoPi)
        a -= kTwoPi;
    outline.angle = a;
    outline.scale = t.zoom;
    outline.offsetX = 0;
    outline.offsetY = 0;

    const double z = t.zoom;
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const bool mirrored = outline.mirrored;
    // View pixels plotted per edge, rounded up so that neighbouring edges leave no gap: zoom 2.5
    // gives 3.
    const int run = static_cast<int>(std::ceil(z));
    // The zoom in 16.16 fixed point, 64 bits wide to leave room for the product. Zoom 0.5 is
    // 32768, and coordinate 101 becomes 50.
    const auto k = static_cast<std::int64_t>(z * 65536.0);
    const int degrees = static_cast<int>(a / kTwoPi * 360.0) % 360;
    // Near a quarter turn a vertical document edge runs across the view, so the dash counter must
    // follow the other axis; otherwise it would barely change along the edge and the dashes would
    // vanish.
    const bool steep = (degrees >= 45 && degrees <= 135) || (degrees >= 225 && degrees <= 315);
    // A clean copy that could not be taken leaves the ants to the point
    // list, slower but still drawn.
    const bool direct = static_cast<int>(outline.edges.size()) >= kDirectOutlineEdges
                     && view->cleanCopy->Assign(*view->displayImage);
    if (direct)
        outlineDrawnDirect = 1;

    auto plot = [&](int px, int py, bool vertical) {
        const int d = vertical ? (steep ? px : py) : (steep ? py : px);
        // Bit 2 of phase + d picks the colour: at phase 0, d 0 to 3 is white and 4 to 7 black.
        // Raising phase by 1 moves the dashes one pixel towards smaller coordinates.
        const bool black = (((phase + d) >> 2) & 1) != 0;
        if (direct)
            view->cleanCopy->SetPixel(px, py, black ? 0xff000000u : 0xffffffffu);
        else
            OverlayAddPoint(px, py, black ? 0 : 0xffffff);
    };

    for (const TSelectionEdge& e : outline.edges) {
        int dx = 0;
        int dy = 0;
        if (a != 0.0) {
            dx = static_cast<int>(z * e.x * ca - z * e.y * sa);
            dy = static_cast<int>(z * e.x * sa + z * e.y * ca);
        } else if (z <= 1.0) {
            dx = static_cast<int>((k * e.x) >> 16);
            dy = static_cast<int>((k * e.y) >> 16);
        } else {
            dx = static_cast<int>(e.x * z);
            dy = static_cast<int>(e.y * z);
        }
        const int sx = wx + (mirrored ? -dx : dx);
        const int sy = wy + dy;
        if (sx < outline.clipX || sy < outline.clipY || sx >= outline.clipX + outline.clipWidth
            || sy >= outline.clipY + outline.clipHeight)
            continue;
        // Edges on the right or bottom border are drawn one pixel inward, on the last selected
        // column or row. In a selection 100 wide at zoom 1, neither turned nor mirrored, x = 100
        // plots at 99.
        const int s = e.vertical && e.x == outline.width ? 1 : 0;
        const int tt = !e.vertical && e.y == outline.height ? 1 : 0;
        // Below zoom 1 an edge is shorter than a pixel, so one point is enough.
        if (z < 1.0) {
            if (e.vertical)
                plot(sx - s, sy, true);
            else
                plot(sx, sy - tt, false);
            continue;
        }
        // Walks along the edge from its start. Each step is turned and then mirrored in the same
        // order as the start point, so the run stays in line with it.
        for (int i = 0; i < run; ++i) {
            const double u = e.vertical ? -s : i;
            const double v = e.vertical ? i : -tt;
            int ox2 = static_cast<int>(u * ca - v * sa);
            const int oy2 = static_cast<int>(u * sa + v * ca);
            if (mirrored)
                ox2 = -ox2;
            plot(sx + ox2, sy + oy2, e.vertical);
        }
    }
    // Without a painter the ants stay in the clean copy, and outlineDrawnDirect is what tells the
    // caller so.
    if (direct && painter)
        view->cleanCopy->Draw(painter);
    return true;
}

} // namespace vorn
