// Bending freehand strokes onto the drawing guide of the snap settings. The
// vanishing point, radial, circle and curve guides bend every sample from
// the first; the parallel, crisscross and 3D guides wait until the
// direction of the stroke shows which of their lines is meant, then bend
// what was drawn so far and redraw it from the saved pixels.
#include "engine/brush/brush_info.h"
#include "engine/brush/stroke_sample.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/document/snap_settings.h"
#include "engine/document/vector_object.h"
#include "engine/support/numeric.h"
#include "engine/view/canvas_view.h"
#include "engine/view/shape_tool.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"

#include <cmath>
#include <cstdlib>

namespace vorn {

namespace {

// 99999 squared: BendPoint compares squared distances in document units, so a curve point has to
// lie nearer than 99999 to be taken at all.
constexpr double kCurveFirstBest = 9999800001.0;
// Once a stroke has met the curve, the next sample may move at most this many polyline points
// along it. Without the limit a stroke could jump to another stretch of the curve that passes
// close by.
constexpr int kCurveReachIndices = 8;
// View pixels, so the reach on screen is the same at every zoom.
constexpr double kCurveHitReach = 100.0;
// A plain distance in document units, not a squared one as for the curve.
constexpr double k3DFirstBest = 999999.99;
// A stroke more than 60 degrees off the parallel angle runs across it.
constexpr double kAcrossParallel = 0.5;

// The choice is kept as indices and looked up on each use. Null stands for a missing document,
// layer or object and equally for an object that is not a 3D scene, so callers need only the one
// test.
const CMangaVectorObject* Find3DObject(const CMangaDocument* document, int layerIndex, int objectIndex)
{
    const CMangaLayer* layer = document != nullptr ? document->GetLayer(layerIndex) : nullptr;
    const CMangaVectorObject* object = layer != nullptr ? layer->objects.Get(objectIndex) : nullptr;
    return object != nullptr && object->kind == kVectorScene3D ? object : nullptr;
}

} // namespace

// Makes (dx, dy) a unit vector in place and turns the angle by half a turn when it points to the
// same side. Callers pass anchor minus point, so the angle ends up pointing from the anchor toward
// the point. With the anchor at (0, 0), angle 0 and the point at (-10, 0), the vector becomes (1,
// 0), the product is 1 and the angle becomes pi. A zero vector leaves the angle alone.
void OrientAngleAway(double& dx, double& dy, double& angle)
{
    const double length = std::hypot(dx, dy);
    if (length != 0.0) {
        dx /= length;
        dy /= length;
    }
    if (dx * std::cos(angle) + dy * std::sin(angle) > 0.0)
        angle += kPi;
}

// True also tells the caller that the snap settings and the tool settings exist; CommitStroke
// reads the snap kind on the strength of it.
bool CStrokeTool::IsSnapActive() const
{
    const TSnapSettings* snap = controller->SnapSettings();
    return snap != nullptr && snap->snapKind != kSnapOff && controller->toolSettings != nullptr &&
           controller->toolSettings->strokeShape == kStrokeFreehand;
}

// The press position in document coordinates, the fixed point that the guides' lines pass through.
// It carries no layer offset, so a sample has to be brought into document coordinates before it is
// compared with it.
void CStrokeTool::Anchor(double& x, double& y) const
{
    x = controller->shapeTools->pressDocX;
    y = controller->shapeTools->pressDocY;
}

// What to add to a stored sample to get its document position. Samples of a layer stroke are
// relative to the layer; those of a selection stroke are document positions already, hence zero.
void CStrokeTool::SampleOffset(double& ox, double& oy) const
{
    ox = 0.0;
    oy = 0.0;
    if (PaintsSelection())
        return;
    if (const CMangaLayer* layer = controller->ActiveLayer()) {
        ox = layer->ofsx;
        oy = layer->ofsy;
    }
}

// Takes and returns document coordinates and needs the snap settings to exist. The parallel,
// crisscross and 3D kinds leave the point as it is until snapped is set, because their line is not
// chosen before that.
void CStrokeTool::BendPoint(double& x, double& y)
{
    TSnapSettings& snap = *controller->SnapSettings();
    double ax = 0.0;
    double ay = 0.0;
    Anchor(ax, ay);
    switch (snap.snapKind) {
    case kSnapFour:
    case kSnapRadial: {
        const double cx = snap.snapKind == kSnapFour ? snap.vanishX : snap.centreX;
        const double cy = snap.snapKind == kSnapFour ? snap.vanishY : snap.centreY;
        // The distance from the centre is the pointer's, the angle is the press position's, so the
        // stroke stays on the ray from the centre through the press. With centre (0, 0) and press
        // (10, 0), a pointer at (30, 40) gives r = 50 and the point (50, 0). As r is never
        // negative, a pointer beyond the centre still lands on the press side.
        const double r = std::hypot(x - cx, y - cy);
        const double a = std::atan2(ay - cy, ax - cx);
        x = cx + r * std::cos(a);
        y = cy + r * std::sin(a);
        break;
    }
    case kSnapCircle: {
        // Moves the point along its own radius onto the circle. A point exactly at the centre has
        // angle 0 and lands to the right of it.
        const double a = std::atan2(y - snap.centreY, x - snap.centreX);
        x = snap.centreX + snap.radius * std::cos(a);
        y = snap.centreY + snap.radius * std::sin(a);
        break;
    }
    case kSnapCurve: {
        const CMangaView* view = controller->view;
        const TPointList& curve = snap.curveViewPolyline;
        const int count = static_cast<int>(curve.Size());
        if (view == nullptr || count == 0)
            break;
        double best = kCurveFirstBest;
        int bestIndex = -1;
        double bx = x;
        double by = y;
        for (int i = 0; i < count; ++i) {
            // An index of -1, set again by CommitStroke, means that the stroke has not met the
            // curve yet and every point is searched. On a closed curve the window wraps over the
            // seam: with 100 points and index 2, point 97 has d = 95 and 100 - 95 = 5, so it
            // counts as near; on an open curve it is skipped.
            if (snap.curveIndex != -1) {
                const int d = std::abs(i - snap.curveIndex);
                const bool near = d <= kCurveReachIndices || (snap.curveClosed && count - d <= kCurveReachIndices);
                if (!near)
                    continue;
            }
            double px = 0.0;
            double py = 0.0;
            // The polyline is in view pixels while the sample is in document coordinates, so each
            // point is converted before measuring.
            view->ViewToDoc(curve[static_cast<std::size_t>(i)].x, curve[static_cast<std::size_t>(i)].y, px, py);
            const double d2 = (px - x) * (px - x) + (py - y) * (py - y);
            if (d2 < best) {
                best = d2;
                bestIndex = i;
                bx = px;
                by = py;
            }
        }
        // With no point in range the sample stays unbent and the remembered index is kept.
        if (bestIndex >= 0) {
            x = bx;
            y = by;
            snap.curveIndex = bestIndex;
        }
        break;
    }
    case kSnapParallel:
        if (snapped)
            SnapParallelPoint(x, y);
        break;
    case kSnapCrisscross:
        if (snapped)
            SnapCrisscrossPoint(x, y);
        break;
    case kSnap3D:
        if (snapped)
            Snap3DPoint(x, y);
        break;
    default:
        break;
    }
}

// Turns the point about the press position onto the guide's line rather than projecting it, so its
// distance from the press is kept: with angle 0 and press (0, 0), (30, 40) becomes (50, 0). Which
// of the two lines is meant must have been settled by SnapStroke.
void CStrokeTool::SnapParallelPoint(double& x, double& y) const
{
    const TSnapSettings& snap = *controller->SnapSettings();
    double a = snap.parallelAngle;
    if (snap.parallelPerpendicular == 1) {
        a -= kPi / 2.0;
        if (a < 0.0)
            a += 2.0 * kPi;
    }
    double ax = 0.0;
    double ay = 0.0;
    Anchor(ax, ay);
    double dx = ax - x;
    double dy = ay - y;
    const double r = std::hypot(dx, dy);
    OrientAngleAway(dx, dy, a);
    x = ax + r * std::cos(a);
    y = ay + r * std::sin(a);
}

// Unlike the parallel guide this projects: one coordinate is replaced by that of the press and the
// other stays, so (30, 40) with press (0, 0) becomes (30, 0) on the horizontal line.
void CStrokeTool::SnapCrisscrossPoint(double& x, double& y) const
{
    double ax = 0.0;
    double ay = 0.0;
    Anchor(ax, ay);
    if (controller->SnapSettings()->crisscrossVertical == 0)
        y = ay;
    else
        x = ax;
}

// An object can be picked without any guide of it being usable; chosen3D leaves -1 only when
// Choose3DGuide found a vanishing point or a direction.
const CMangaVectorObject* CStrokeTool::Chosen3DObject() const
{
    const TSnapSettings& snap = *controller->SnapSettings();
    if (snap.chosen3D == -1)
        return nullptr;
    return Find3DObject(controller->Document(), snap.chosen3DLayer, snap.chosen3DObject);
}

// The vanishing point is tried first and the direction only when its index is out of range, so at
// most one of them bends the point. With neither, the point is left alone.
void CStrokeTool::Snap3DPoint(double& x, double& y) const
{
    const TSnapSettings& snap = *controller->SnapSettings();
    const CMangaVectorObject* object = Chosen3DObject();
    if (object == nullptr)
        return;
    double ax = 0.0;
    double ay = 0.0;
    Anchor(ax, ay);
    const TPointList& vanishing = object->view3d.vanishingPoints;
    const std::vector<double>& directions = object->view3d.parallelAngles;
    const int vp = snap.chosen3DVanishingPoint;
    const int dir = snap.chosen3DDirection;
    if (vp >= 0 && vp < static_cast<int>(vanishing.Size())) {
        const TPointD v = vanishing[static_cast<std::size_t>(vp)];
        const double r = std::hypot(x - v.x, y - v.y);
        // The same ray construction as for the radial guide, with the vanishing point as centre.
        const double a = std::atan2(ay - v.y, ax - v.x);
        x = v.x + r * std::cos(a);
        y = v.y + r * std::sin(a);
    } else if (dir >= 0 && dir < static_cast<int>(directions.size())) {
        double dx = ax - x;
        double dy = ay - y;
        const double r = std::hypot(dx, dy);
        double a = directions[static_cast<std::size_t>(dir)];
        OrientAngleAway(dx, dy, a);
        x = ax + r * std::cos(a);
        y = ay + r * std::sin(a);
    }
}

// Brings each stored sample into document coordinates for the bend and back again. Only positions
// change: pressure and the path's dirty area stay, and nothing is redrawn here.
template <class Bend>
void CStrokeTool::BendPath(Bend bend)
{
    double ox = 0.0;
    double oy = 0.0;
    SampleOffset(ox, oy);
    for (TStrokeSample& s : controller->toolSettings->stroke.samples) {
        double x = s.x + ox;
        double y = s.y + oy;
        bend(x, y);
        s.x = x - ox;
        s.y = y - oy;
    }
}

void CStrokeTool::SnapParallelStroke()
{
    BendPath([this](double& x, double& y) { SnapParallelPoint(x, y); });
}

void CStrokeTool::SnapCrisscrossStroke()
{
    BendPath([this](double& x, double& y) { SnapCrisscrossPoint(x, y); });
}

void CStrokeTool::Snap3DStroke()
{
    BendPath([this](double& x, double& y) { Snap3DPoint(x, y); });
}

// Picks the 3D object nearest the middle of the view, then the guide in it that runs most nearly
// along the stroke. SnapStroke has to set snapDirX and snapDirY first.
void CStrokeTool::Choose3DGuide()
{
    TSnapSettings& snap = *controller->SnapSettings();
    // Cleared before the early returns, so a failed choice leaves no guide of an earlier stroke in
    // force.
    snap.chosen3D = snap.chosen3DLayer = snap.chosen3DObject = -1;
    snap.chosen3DVanishingPoint = snap.chosen3DDirection = snap.chosen3DExtra = -1;
    const CMangaDocument* document = controller->Document();
    const CMangaView* view = controller->view;
    if (document == nullptr || view == nullptr)
        return;
    double centreX = 0.0;
    double centreY = 0.0;
    view->ViewToDoc(view->displayImage->width / 2, view->displayImage->height / 2, centreX, centreY);
    double best = k3DFirstBest;
    for (int li = 0; li < document->LayerCount(); ++li) {
        const CMangaLayer* layer = document->GetLayer(li);
        if (layer == nullptr || !layer->visible || layer->kind != kLayerVector || layer->objects.Count() == 0)
            continue;
        for (int oi = 0; oi < layer->objects.Count(); ++oi) {
            const CMangaVectorObject* object = layer->objects.Get(oi);
            if (object == nullptr || !object->visible || object->kind != kVectorScene3D)
                continue;
            const TRect& box = object->box;
            // An object whose box holds the middle of the view gets distance 0, which no mere
            // nearness can beat. Of several such objects the last one visited wins.
            if (centreX >= box.x && centreX < box.x + box.width && centreY >= box.y && centreY < box.y + box.height) {
                best = 0.0;
                snap.chosen3DLayer = li;
                snap.chosen3DObject = oi;
            }
            const double d =
                std::hypot(box.x + box.width / 2 - centreX, box.y + box.height / 2 - centreY);
            if (d < best) {
                best = d;
                snap.chosen3DLayer = li;
                snap.chosen3DObject = oi;
            }
        }
    }
    const CMangaVectorObject* object = Find3DObject(document, snap.chosen3DLayer, snap.chosen3DObject);
    const TStrokePath& path = controller->toolSettings->stroke;
    if (object == nullptr || path.samples.empty())
        return;
    double ox = 0.0;
    double oy = 0.0;
    SampleOffset(ox, oy);
    const double px = path.samples.back().x + ox;
    const double py = path.samples.back().y + oy;
    // A guide has to score above 0, so one exactly at right angles to the stroke is not chosen.
    double bestDot = 0.0;
    const TPointList& vanishing = object->view3d.vanishingPoints;
    for (std::size_t i = 0; i < vanishing.Size(); ++i) {
        double ux = px - vanishing[i].x;
        double uy = py - vanishing[i].y;
        const double length = std::hypot(ux, uy);
        if (length != 0.0) {
            ux /= length;
            uy /= length;
        }
        // The absolute value lets the stroke run toward the vanishing point or away from it. For a
        // stroke along (1, 0), a line of direction (0.6, 0.8) scores 0.6.
        const double s = std::fabs(ux * snapDirX + uy * snapDirY);
        if (s > bestDot) {
            bestDot = s;
            snap.chosen3D = 0;
            snap.chosen3DVanishingPoint = static_cast<int>(i);
        }
    }
    const std::vector<double>& directions = object->view3d.parallelAngles;
    for (std::size_t i = 0; i < directions.size(); ++i) {
        const double s = std::fabs(std::cos(directions[i]) * snapDirX + std::sin(directions[i]) * snapDirY);
        // On a tie with a vanishing point the vanishing point stays.
        if (s > bestDot) {
            bestDot = s;
            snap.chosen3D = 0;
            snap.chosen3DDirection = static_cast<int>(i);
            // Has to be cleared, since Snap3DPoint would otherwise prefer the vanishing point
            // found before.
            snap.chosen3DVanishingPoint = -1;
        }
    }
}

// Chooses the line from the stroke so far, bends the stored samples onto it, puts the saved pixels
// back over the old stroke and draws the bent one in a single segment. The caller sets snapped
// afterwards, which makes BendPoint treat later samples the same way.
int CStrokeTool::SnapStroke()
{
    CToolSettings* tools = controller->toolSettings;
    CMangaDocument* document = controller->Document();
    TSnapSettings* snap = controller->SnapSettings();
    if (tools == nullptr || document == nullptr || snap == nullptr)
        return 0;
    TStrokePath& path = tools->stroke;
    if (path.samples.empty())
        return 0;
    // Taken before the redraw: this is where the unbent stroke lies and what has to be restored.
    TRect dirtyOld = path.dirty;
    dirtyOld.Inflate(kStrokeDirtyMargin, kStrokeDirtyMargin);
    // Both ends carry the same layer offset, so it cancels out here.
    const double dx = path.samples.back().x - path.samples.front().x;
    const double dy = path.samples.back().y - path.samples.front().y;
    const double length = std::hypot(dx, dy);
    if (length != 0.0) {
        snapDirX = dx / length;
        snapDirY = dy / length;
    }
    switch (snap->snapKind) {
    case kSnap3D:
        Choose3DGuide();
        Snap3DStroke();
        break;
    case kSnapCrisscross:
        // The longer extent decides: dx = -30 and dy = 20 give the horizontal line, equal extents
        // the vertical one.
        snap->crisscrossVertical = std::fabs(dx) > std::fabs(dy) ? 0 : 1;
        SnapCrisscrossStroke();
        break;
    case kSnapParallel:
        // With angle 0, a stroke along (0.6, 0.8) scores 0.6 and keeps the parallel line; one
        // along (0.28, 0.96) scores 0.28 and goes onto the perpendicular.
        snap->parallelPerpendicular =
            std::fabs(std::cos(snap->parallelAngle) * snapDirX + std::sin(snap->parallelAngle) * snapDirY) <
                    kAcrossParallel
                ? 1
                : 0;
        SnapParallelStroke();
        break;
    default:
        break;
    }

    CBrushInfo* brush = StrokeBrush();
    if (brush == nullptr)
        return 0;
    TStrokeDrawParams params = DrawParams(*brush, true);
    params.fineSpacing = true;
    // The redraw starts again at sample 0 and must not build on what the unbent stroke left in the
    // work buffer.
    document->workBuffer.ClearScratchPlanes();
    document->workBuffer.ClearColorPlanes();

    const bool selection = PaintsSelection();
    CMangaLayer* layer = selection ? nullptr : document->ActiveLayer();
    if (!selection && layer == nullptr)
        return 0;
    // Restoring comes before drawing; the other way round it would wipe the bent stroke wherever
    // the two overlap.
    if (selection) {
        document->RestoreSelectionRect(dirtyOld);
    } else if (layer->kind == kLayer32bpp) {
        RestoreFromSaved(layer->store32, document->Backup32(), dirtyOld);
    } else if (layer->kind == kLayer8bpp) {
        RestoreFromSaved(layer->store8, document->Backup8(), dirtyOld);
    } else {
        RestoreFromSaved(layer->store1, document->Backup1(), dirtyOld);
    }
    TRect dirty;
    // A soft brush's start cannot be drawn again the same way: the stroke
    // so far is removed and goes on from the next sample.
    if (!brush->IsSoftForStroke()) {
        SetStrokeTarget(*document, layer, strokeClip);
        (void)renderer.DrawSegment(path, dirty, params, 0, static_cast<int>(path.Count()));
    }
    // The old area needs refreshing too, as its pixels were taken back, even when nothing was
    // drawn in their place.
    dirty.Unite(dirtyOld);
    if (dirty.IsNull())
        return 0;
    if (selection) {
        if (CMangaSelection* mask = document->CurrentSelectionMask())
            mask->UpdateLevelsInRect(dirty.x, dirty.y, dirty.width, dirty.height);
        // The mask lies in document coordinates, so no layer offset is added.
        RedrawDocRect(dirty);
        return 0;
    }
    layer->UpdateLevelsInRect(dirty.x, dirty.y, dirty.width, dirty.height);
    layer->UpdateHalftoneRect(dirty);
    // Levels and halftone work in the layer's own coordinates, the composite and the view in the
    // document's: with ofsx = -20, a dirty x of 100 is shown at 80.
    const TRect shown(dirty.x + layer->ofsx, dirty.y + layer->ofsy, dirty.width, dirty.height);
    document->InvalidateCompositeTiles(shown.x, shown.y, shown.width, shown.height);
    RedrawDocRect(shown);
    return 0;
}

// Index of the curve point nearest the hover position, or -1; distance is written only on a hit.
// Nothing is hit while the guide is being edited.
int CStrokeTool::HitCurvePoint(double& distance) const
{
    const TSnapSettings* snap = controller->SnapSettings();
    const CMangaView* view = controller->view;
    if (snap == nullptr || view == nullptr || snap->snapKind != kSnapCurve || snap->editing)
        return -1;
    double hx = 0.0;
    double hy = 0.0;
    view->DocToView(snap->hoverX, snap->hoverY, hx, hy);
    int best = -1;
    double bestDistance = kCurveHitReach;
    for (std::size_t i = 0; i < snap->curvePoints.Size(); ++i) {
        double px = 0.0;
        double py = 0.0;
        view->DocToView(snap->curvePoints[i].x, snap->curvePoints[i].y, px, py);
        const double d = std::hypot(px - hx, py - hy);
        // A point at exactly the reach is missed, and of two equally near points the earlier one
        // wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0)
        distance = bestDistance;
    return best;
}

} // namespace vorn
