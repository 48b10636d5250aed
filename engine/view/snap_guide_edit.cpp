/*
 * Turns pointer events on the canvas into changes of the snap settings, which hold all the state
 * of an edit between events. While a guide is being defined, presses and moves set its points,
 * angle or centre. Afterwards a press on the curve's controls raises a drag flag, moves act on
 * that flag, and the release clears it. Turning and scaling recompute the curve from curveBackup,
 * so the press must fill that copy before the first move. Each entry point reports whether it took
 * the event, and a false result leaves it to the caller.
 */
#include "engine/view/snap_guide_edit.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/snap_settings.h"
#include "engine/document/vector_object.h"
#include "engine/scene3d/scene3d.h"
#include "engine/support/clock.h"
#include "engine/support/numeric.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/canvas_view.h"
#include "engine/view/shape_tool.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <cmath>

namespace vorn {

namespace {

constexpr int kFlipFlags = 0x100;
// These index curveButtons, so the rectangles stored there must keep the same order.
constexpr int kButtonSnapOff = 0;
constexpr int kButtonFlipV = 1;
constexpr int kButtonFlipH = 2;
constexpr int kButtonRotate = 3;

// Definition goes on with no key or with Ctrl alone; any other key held makes the press or move
// fall through to the caller.
bool EditKeys(const CMangaToolController& c)
{
    return c.NoKeyHeld() || c.OnlyCtrlHeld();
}

void RedrawView(CMangaToolController& c)
{
    if (c.view != nullptr)
        c.view->Redraw();
}

// A redraw whose patches are not reported as a change of the document.
void RedrawQuiet(CMangaToolController& c)
{
    if (c.view != nullptr)
        c.view->RedrawNoReport();
}

// The centre for turning and scaling when no pivot is set. An empty list gives a default point and
// avoids a division by zero.
TPointD Mean(const TPointList& points)
{
    TPointD m;
    if (points.Empty())
        return m;
    for (const TPointD& p : points) {
        m.x += p.x;
        m.y += p.y;
    }
    m.x /= static_cast<double>(points.Size());
    m.y /= static_cast<double>(points.Size());
    return m;
}

// |current - centre| / |press - centre|, 1 when the press lies on it.
double DragScale(double cx, double cy, double px, double py, double x, double y)
{
    const double from = std::hypot(px - cx, py - cy);
    // A press 50 from the centre and a pointer now at 75 give 1.5.
    return from == 0.0 ? 1.0 : std::hypot(x - cx, y - cy) / from;
}

// Takes each press it is given, even one that changes no point, so no other tool acts on it while
// a guide is being defined.
bool PressInEditing(CMangaToolController& c, TSnapSettings& snap, int button, int& flags)
{
    const CShapeTools& shapes = *c.shapeTools;
    switch (snap.snapKind) {
    case kSnapCurve:
        // A Ctrl press adds no point, because the drag that follows builds an ellipse through
        // MakeEllipsePoints.
        if (c.IsKeyDown(kKeyCtrl)) {
            snap.ctrlAtCurvePress = true;
        } else if (button == 1) {
            snap.curvePoints.Push(shapes.docX, shapes.docY);
        } else if (button == 2 && !snap.curvePoints.Empty()) {
            // Button 2 takes back the last point placed.
            snap.curvePoints.Resize(snap.curvePoints.Size() - 1);
        }
        break;
    case kSnapFour:
        if (button == 1) {
            // Keeps the index within the four slots. A count of 4 left by a finished set also
            // lands here, so a new definition starts again at the first point.
            if (snap.fourPointCount < 0 || snap.fourPointCount > 3)
                snap.fourPointCount = 0;
            snap.fourPoints[snap.fourPointCount] = TPointD{shapes.docX, shapes.docY};
            // The fourth point completes the guide and ends its definition; with fewer, the next
            // press continues.
            if (++snap.fourPointCount == 4)
                snap.editing = false;
        } else if (button == 2 && snap.fourPointCount > 0) {
            // Lowering the count is enough, as the next press overwrites the slot.
            --snap.fourPointCount;
        }
        break;
    default:
        // The other kinds get their values from moves or need none, so a press simply accepts what
        // is there.
        snap.editing = false;
        break;
    }
    RedrawView(c);
    flags = UpdateFlags::SNAP;
    return true;
}

// Looks for a curve point first, then the button panel, then the scale handles. A grabbed point
// alone does not take the press: it returns false with pointDrag set, and the following moves
// carry the point.
bool PressCurveControls(CMangaToolController& c, TSnapSettings& snap, double x, double y, int& flags)
{
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    // A curve made by a Ctrl drag is left out, so its points cannot be pulled one by one.
    if (c.IsKeyDown(kKeyCtrl) && !snap.curveByCtrlDrag && c.view != nullptr) {
        const int nearest = CurvePointNearHover(*c.view, snap);
        if (nearest >= 0) {
            snap.pointDrag = true;
            snap.dragPointIndex = nearest;
        }
    }
    double distance = 0.0;
    snap.curveUsable = c.strokeTool->HitCurvePoint(distance) >= 0;
    if (snap.curvePanelRect.Contains(px, py)) {
        flags = 0;
        if (snap.curveButtons[kButtonSnapOff].rect.Contains(px, py)) {
            snap.snapKind = kSnapOff;
            flags = UpdateFlags::SNAP;
        } else if (snap.curveButtons[kButtonFlipV].rect.Contains(px, py)) {
            snap.FlipCurveVertically();
            flags = kFlipFlags;
        } else if (snap.curveButtons[kButtonFlipH].rect.Contains(px, py)) {
            snap.FlipCurveHorizontally();
            flags = kFlipFlags;
        } else if (snap.curveButtons[kButtonRotate].rect.Contains(px, py)) {
            snap.rotateDrag = true;
            // Each later move turns this copy rather than the curve of the move before.
            snap.curveBackup = snap.curvePoints;
        } else {
            const TRect& flipH = snap.curveButtons[kButtonFlipH].rect;
            // The part of the panel from the right edge of the horizontal flip button onward,
            // apart from the rotate button, drags the whole curve. A press elsewhere on the panel
            // is taken but does nothing.
            if (px >= flipH.x + flipH.width)
                snap.moveCurveDrag = true;
        }
        RedrawQuiet(c);
        return true;
    }
    // Where handles overlap the first match wins, in the order horizontal, vertical, both.
    bool* drag = snap.scaleHandleH.Contains(px, py)    ? &snap.scaleDragH
                 : snap.scaleHandleV.Contains(px, py)  ? &snap.scaleDragV
                 : snap.scaleHandleHV.Contains(px, py) ? &snap.scaleDragHV
                                                       : nullptr;
    if (drag == nullptr)
        return false;
    *drag = true;
    // The scale factor is measured from the press, so it has to be applied to the curve as it was
    // then.
    snap.curveBackup = snap.curvePoints;
    RedrawQuiet(c);
    flags = 0;
    return true;
}

// The scene object under the document point, over the 3D objects of the
// vector layers whose box holds it (the last found wins), becomes the
// current and only selected object of its scene. False when none is there.
bool Pick3DObject(CMangaToolController& c, double x, double y)
{
    CMangaDocument* document = c.Document();
    if (document == nullptr || document->LayerCount() == 0)
        return false;
    CMangaVectorObject* picked = nullptr;
    int pickedIndex = -1;
    for (int li = 0; li < document->LayerCount(); ++li) {
        CMangaLayer* layer = document->GetLayer(li);
        if (layer == nullptr || layer->kind != kLayerVector)
            continue;
        for (int oi = 0; oi < layer->objects.Count(); ++oi) {
            CMangaVectorObject* object = layer->objects.Get(oi);
            // Rounding down matters left of or above the origin: -0.5 becomes -1 and stays outside
            // a box starting at 0, where a plain cast would give 0 and count as inside.
            if (object == nullptr || object->kind != kVectorScene3D || object->scene == nullptr ||
                !object->box.Contains(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))))
                continue;
            // The pick works in the object's own frame, so the area starts at 0 and the point is
            // taken relative to the box corner.
            const TRect local(0, 0, object->box.width, object->box.height);
            const int index = object->view3d.PickObject(local, x - object->box.x, y - object->box.y);
            if (index >= 0) {
                picked = object;
                pickedIndex = index;
            }
        }
    }
    if (picked == nullptr)
        return false;
    // An object that is already current is not selected again, but the pick still counts as a hit.
    if (picked->scene->CurrentIndex() != pickedIndex)
        picked->scene->SelectOnly(pickedIndex);
    return true;
}

bool MoveInEditing(CMangaToolController& c, TSnapSettings& snap, int& flags)
{
    const CShapeTools& shapes = *c.shapeTools;
    switch (snap.snapKind) {
    case kSnapParallel: {
        // The angle runs from the stored direction point to the pointer; Ctrl rounds it to steps
        // of 15 degrees.
        snap.parallelAngle = ParallelGuideAngle(shapes.docX - snap.directionX, shapes.docY - snap.directionY,
                                                c.IsKeyDown(kKeyCtrl));
        RedrawView(c);
        // The line the angle is taken along, over the redrawn picture.
        double ax = 0.0;
        double ay = 0.0;
        double bx = 0.0;
        double by = 0.0;
        c.view->DocToWidget(snap.directionX, snap.directionY, ax, ay);
        c.view->DocToWidget(shapes.docX, shapes.docY, bx, by);
        OverlayAddLine(SaturatingTruncToInt(ax), SaturatingTruncToInt(ay), SaturatingTruncToInt(bx),
                       SaturatingTruncToInt(by));
        flags = 0;
        return true;
    }
    case kSnapRadial:
    case kSnapCircle:
        snap.centreX = SaturatingTruncToInt(shapes.docX);
        snap.centreY = SaturatingTruncToInt(shapes.docY);
        break;
    case kSnapCurve:
        // Passing false marks a move during the drag; ReleaseSnapGuide passes true to finish the
        // ellipse. The result is not needed here because the definition stays open either way.
        if (shapes.pointerDown != 0 && c.OnlyCtrlHeld())
            (void)c.MakeEllipsePoints(false);
        break;
    case kSnapFour:
        break;
    case kSnap3D:
        // With no object under the pointer the move is not taken and nothing is redrawn.
        if (!Pick3DObject(c, shapes.docX, shapes.docY))
            return false;
        break;
    default:
        return false;
    }
    RedrawView(c);
    flags = 0;
    return true;
}

// Applies the drag that the press began. If several flags are set, moving the curve comes before
// moving a point, then turning, then scaling.
bool MoveCurveDrags(CMangaToolController& c, TSnapSettings& snap, double x, double y, double prevX, double prevY,
                    int& flags)
{
    const bool scaling = snap.scaleDragH || snap.scaleDragV || snap.scaleDragHV;
    if (!snap.moveCurveDrag && !snap.pointDrag && !snap.rotateDrag && !scaling)
        return false;
    const CMangaView& view = *c.view;
    const CShapeTools& shapes = *c.shapeTools;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    // Both positions go through the view before they are subtracted, so the points follow the
    // pointer at any zoom or turn.
    view.ViewToDoc(prevX, prevY, x0, y0);
    view.ViewToDoc(x, y, x1, y1);
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    TPointList& curve = snap.curvePoints;
    if (snap.moveCurveDrag) {
        for (TPointD& p : curve) {
            p.x += dx;
            p.y += dy;
        }
    } else if (snap.pointDrag) {
        // An index outside the list moves nothing, though the event is still taken.
        if (snap.dragPointIndex >= 0 && snap.dragPointIndex < static_cast<int>(curve.Size())) {
            TPointD& p = curve[static_cast<std::size_t>(snap.dragPointIndex)];
            p.x += dx;
            p.y += dy;
        }
    } else if (snap.rotateDrag) {
        const TPointD pivot = snap.usePivot ? TPointD{snap.pivotX, snap.pivotY} : Mean(snap.curveBackup);
        double vx = 0.0;
        double vy = 0.0;
        view.DocToView(pivot.x, pivot.y, vx, vy);
        // Adds the step since the previous pointer position to the turn since the press. Crossing
        // the end of the angle range does no harm: from 179 to -179 degrees adds -358, which has
        // the same sine and cosine as 2.
        snap.rotation += Angle(y - vy, x - vx) - Angle(prevY - vy, prevX - vx);
        // Measured on the screen: a mirrored view turns the other way in the
        // document.
        const double turn = view.transform->IsMirrored() ? -snap.rotation : snap.rotation;
        // Moving away from or toward the pivot scales while turning, unless Ctrl or
        // noScaleWhileRotating holds the size.
        double scale = DragScale(pivot.x, pivot.y, shapes.pressDocX, shapes.pressDocY, x1, y1);
        if (c.IsKeyDown(kKeyCtrl) || snap.noScaleWhileRotating)
            scale = 1.0;
        const double cs = std::cos(turn);
        const double sn = std::sin(turn);
        // Starting from the copy keeps rounding errors from building up and is required because
        // rotation and scale are totals since the press, not steps.
        curve = snap.curveBackup;
        for (TPointD& p : curve) {
            const double ox = p.x - pivot.x;
            const double oy = p.y - pivot.y;
            p.x = pivot.x + scale * (ox * cs - oy * sn);
            p.y = pivot.y + scale * (ox * sn + oy * cs);
        }
    } else {
        const TPointD centre = Mean(snap.curveBackup);
        const double s = DragScale(centre.x, centre.y, shapes.pressDocX, shapes.pressDocY, x1, y1);
        // The vertical handle leaves the width alone and the horizontal one the height; the third
        // handle scales both by the same factor.
        const double sx = snap.scaleDragV ? 1.0 : s;
        const double sy = snap.scaleDragH ? 1.0 : s;
        curve = snap.curveBackup;
        for (TPointD& p : curve) {
            p.x = centre.x + sx * (p.x - centre.x);
            p.y = centre.y + sy * (p.y - centre.y);
        }
    }
    RedrawView(c);
    flags = 0;
    return true;
}

} // namespace

// Distances are measured in view pixels, so the reach feels the same at any zoom.
int CurvePointNearHover(const CMangaView& view, const TSnapSettings& snap)
{
    double hx = 0.0;
    double hy = 0.0;
    view.DocToView(snap.hoverX, snap.hoverY, hx, hy);
    int best = -1;
    // Starting at the limit makes it part of the search: a point exactly 8 pixels away is not
    // found, and of two equally near points the earlier one wins.
    double bestDistance = 8.0;
    for (std::size_t i = 0; i < snap.curvePoints.Size(); ++i) {
        double px = 0.0;
        double py = 0.0;
        view.DocToView(snap.curvePoints[i].x, snap.curvePoints[i].y, px, py);
        const double d = std::hypot(px - hx, py - hy);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// A line has no front or back, so opposite directions are folded into one: 120 degrees becomes
// -60.
double ParallelGuideAngle(double dx, double dy, bool toFifteen)
{
    double a = Angle(dy, dx);
    if (a > kPi / 2.0)
        a -= kPi;
    else if (a <= -kPi / 2.0)
        a += kPi;
    if (toFifteen) {
        const int degrees = static_cast<int>(RadToDeg(a));
        // Adding 360 keeps the dividend positive so the division rounds down for negative angles
        // too, and 7 more makes it round to the nearest step. For 52, 419 / 15 is 27, giving 405 -
        // 360 = 45; for 53 it is 28, giving 60. For -52, 315 / 15 is 21, giving -45.
        a = DegToRad((degrees + 367) / 15 * 15 - 360);
    }
    return a;
}

bool PressSnapGuide(CMangaToolController& c, int button, double x, double y, int& flags)
{
    TSnapSettings* snap = c.SnapSettings();
    if (snap == nullptr || c.view == nullptr)
        return false;
    const CShapeTools& shapes = *c.shapeTools;
    // Updated at each press that reaches this point, whatever the guide kind, as the whole-pixel
    // distance in the document from the centre to the press.
    snap->radius = static_cast<int>(std::hypot(shapes.pressDocX - snap->centreX, shapes.pressDocY - snap->centreY));
    if (snap->editing)
        return EditKeys(c) && PressInEditing(c, *snap, button, flags);
    // Holding space leaves the press to the caller, but this applies just to a finished curve and
    // not to the definition above.
    if (snap->snapKind == kSnapCurve && !c.IsKeyDown(kKeySpace))
        return PressCurveControls(c, *snap, x, y, flags);
    return false;
}

bool MoveSnapGuide(CMangaToolController& c, double x, double y, double prevX, double prevY, int& flags)
{
    TSnapSettings* snap = c.SnapSettings();
    if (snap == nullptr || c.view == nullptr)
        return false;
    // A guide being defined does not reach the curve drags below, even if it is a curve.
    if (snap->editing)
        return EditKeys(c) && MoveInEditing(c, *snap, flags);
    if (snap->snapKind == kSnapCurve)
        return MoveCurveDrags(c, *snap, x, y, prevX, prevY, flags);
    return false;
}

// Ends any drag of the curve and then, if one is being defined, its ellipse. Ending a drag alone
// still returns false, so the caller's own release steps run as well.
bool ReleaseSnapGuide(CMangaToolController& c, int& flags)
{
    TSnapSettings* snap = c.SnapSettings();
    if (snap == nullptr)
        return false;
    if (snap->moveCurveDrag || snap->rotateDrag || snap->scaleDragH || snap->scaleDragV || snap->scaleDragHV) {
        snap->moveCurveDrag = false;
        snap->rotateDrag = false;
        // MoveCurveDrags adds to this value, so the next turn has to begin at zero.
        snap->rotation = 0.0;
        snap->scaleDragH = snap->scaleDragV = snap->scaleDragHV = false;
        // The result of the drag becomes the starting copy for the next one.
        snap->curveBackup = snap->curvePoints;
        RedrawView(c);
    }
    snap->pointDrag = false;
    snap->dragPointIndex = -1;
    snap->ctrlAtCurvePress = false;
    // Ctrl must still be held alone at the release; otherwise the curve stays in its definition
    // and no ellipse is finished.
    if (!(snap->editing && snap->snapKind == kSnapCurve && c.OnlyCtrlHeld()))
        return false;
    // If no ellipse could be made the definition stays open, but the release is still taken and
    // reported.
    if (c.MakeEllipsePoints(true)) {
        snap->editing = false;
        snap->moveCurveDrag = false;
        snap->curveBackup = snap->curvePoints;
        // Marks the points as coming from an ellipse, which keeps PressCurveControls from grabbing
        // them singly.
        snap->curveByCtrlDrag = true;
        snap->curveClosed = true;
        snap->curveChangeMs = static_cast<int>(ElapsedMs());
    }
    RedrawView(c);
    flags = UpdateFlags::SNAP;
    return true;
}

// Finishes a curve placed point by point. It acts with no key held, so it stays apart from the
// Ctrl drag that makes an ellipse.
int DoubleClickSnapGuide(CMangaToolController& c)
{
    TSnapSettings* snap = c.SnapSettings();
    if (snap == nullptr || !snap->editing || snap->snapKind != kSnapCurve || !c.NoKeyHeld())
        return 0;
    snap->editing = false;
    snap->moveCurveDrag = false;
    // Fewer than three points are not accepted as a curve, so the last kept one comes back. Its
    // by-drag and closed marks are left as they are, since they were not changed by placing
    // points.
    if (snap->curvePoints.Size() < 3) {
        snap->curvePoints = snap->curveBackup;
    } else {
        snap->curveBackup = snap->curvePoints;
        snap->curveByCtrlDrag = false;
        snap->curveClosed = false;
        snap->curveChangeMs = static_cast<int>(ElapsedMs());
    }
    RedrawView(c);
    return UpdateFlags::SNAP;
}

} // namespace vorn
