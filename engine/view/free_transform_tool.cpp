/*
 * Lets the pointer scale, move, distort and rotate floating pixels, with the state of one gesture
 * kept in the controller's hit record. A press hit-tests the pointer and sets one of three flags
 * there; each move then changes the transform according to that flag and redraws the quick
 * picture; the release draws the resting picture and empties the record. The press must come
 * first, because its hit test also stores the rectangle's handle points, from which corner and
 * side drags measure. Handles are matched in view pixels, while changes are applied in document
 * coordinates.
 */
#include "engine/view/free_transform_tool.h"

#include "engine/edit/free_transform.h"
#include "engine/view/canvas_view.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <cmath>
#include <vector>

namespace vorn {
namespace {

// Rotates (u, v) about the origin; with y running down, a positive angle turns clockwise, so (1,
// 0) turned by a quarter becomes (0, 1). A negated angle brings a point back into the rectangle's
// own axes.
TPointD Turn(double u, double v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return TPointD{c * u - s * v, s * u + c * v};
}

TPointD ToDoc(const CMangaView& view, double x, double y)
{
    TPointD p;
    view.ViewToDoc(x, y, p.x, p.y);
    return p;
}

TPointD ToView(const CMangaView& view, const TPointD& p)
{
    TPointD v;
    view.DocToView(p.x, p.y, v.x, v.y);
    return v;
}

// The offset moves the centre and the scale plays no part, so scaling alone grows the rectangle
// evenly about this point. A source at x 10 with width 20 and offset 5 has its centre at x 25.
TPointD RectCentre(const CFreeTransform& t)
{
    const TRect& r = t.sourceRect;
    return TPointD{r.x + r.width / 2.0 + t.GetOffsetX(), r.y + r.height / 2.0 + t.GetOffsetY()};
}

// The eight handles of the rectangle mode in document coordinates.
void RectHandles(const CFreeTransform& t, TPointList& out)
{
    const TPointD c = RectCentre(t);
    const double hw = t.sourceRect.width * t.GetScaleX() / 2.0;
    const double hh = t.sourceRect.height * t.GetScaleY() / 2.0;
    // The order runs clockwise from the top-left and fixes the handle numbers; the drags rely on
    // the opposite handle being four places on.
    static constexpr int kSigns[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    out.Clear();
    for (const auto& s : kSigns) {
        const TPointD d = Turn(s[0] * hw, s[1] * hh, t.GetAngle());
        out.Push(c.x + d.x, c.y + d.y);
    }
}

// The last point of the list within the tolerance of the pointer, in view
// pixels; -1 when none.
int NearestHandle(const CMangaView& view, const std::vector<TPointD>& points, double x, double y, double tolerance)
{
    int handle = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Mapping the handle to the view, and not the pointer to the document, keeps the reach the
        // same at every zoom.
        const TPointD v = ToView(view, points[i]);
        const double d = std::hypot(v.x - x, v.y - y);
        if (d < tolerance && d < 99999999.0)
            handle = static_cast<int>(i);
    }
    return handle;
}

// The sign tells on which side of the line from a to b the point lies; zero means on the line.
double Cross(const TPointD& a, const TPointD& b, const TPointD& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// p on the inner side of every edge of the quadrilateral, whichever way
// round its corners run.
bool InsideQuad(const TPointD (&q)[4], const TPointD& p)
{
    bool positive = false, negative = false;
    for (int i = 0; i < 4; ++i) {
        const double c = Cross(q[i], q[(i + 1) & 3], p);
        positive = positive || c > 0.0;
        negative = negative || c < 0.0;
    }
    // Only mixed signs put the point outside, so a point exactly on an edge counts as inside.
    return !(positive && negative);
}

double ScreenAngle(const TPointD& p, const TPointD& centre)
{
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

void Redraw(CMangaView& view, bool nearest)
{
    view.InvalidateTiles();
    if (nearest)
        view.RedrawNearest();
    else
        view.Redraw();
}

// Corner drag of the rectangle mode: the opposite corner stays, the
// rectangle keeps its proportions.
void DragCorner(CFreeTransform& t, int handle, const TPointD& pointer)
{
    // These points were stored at the press and a move does not collect them again, so the fixed
    // corner cannot drift as the rectangle changes.
    const TPointList& outline = t.outlinePoints;
    const int opposite = (handle + 4) & 7;
    const TPointD fixed = outline[static_cast<std::size_t>(opposite)];
    const double w = t.sourceRect.width, h = t.sourceRect.height;
    const double diagonal = std::hypot(w, h);
    if (diagonal == 0.0)
        return;
    // Only the distance to the fixed corner sets the size; the direction of the pointer is
    // ignored.
    const double d = std::hypot(pointer.x - fixed.x, pointer.y - fixed.y);
    const double sx = handle == 2 || handle == 4 ? 1.0 : -1.0;
    const double sy = handle == 4 || handle == 6 ? 1.0 : -1.0;
    // The vector runs from the fixed corner to the dragged one, and half of it leads to the new
    // centre. A 30 by 40 source has diagonal 50, so a distance of 100 gives scale 2 and, for
    // handle 4 without rotation, a vector of (60, 80) and a centre (30, 40) from the fixed corner.
    const TPointD v = Turn(sx * w * d / diagonal, sy * h * d / diagonal, t.GetAngle());
    t.scaleX = d / diagonal;
    t.scaleY = d / diagonal;
    t.offsetX = fixed.x + v.x / 2.0 - (t.sourceRect.x + w / 2.0);
    t.offsetY = fixed.y + v.y / 2.0 - (t.sourceRect.y + h / 2.0);
}

// Side drag of the rectangle mode: the opposite side stays, one scale
// changes.
void DragSide(CFreeTransform& t, int handle, const TPointD& pointer)
{
    const TPointList& outline = t.outlinePoints;
    const TPointD fixed = outline[static_cast<std::size_t>((handle + 4) & 7)];
    const double w = t.sourceRect.width, h = t.sourceRect.height;
    const double d = std::hypot(fixed.x - pointer.x, fixed.y - pointer.y);
    // The top and left handles lie on the negative side of the fixed one.
    const double sign = handle == 1 || handle == 7 ? -1.0 : 1.0;
    TPointD v;
    if (IsVerticalSideHandle(handle)) {
        if (h == 0.0)
            return;
        t.scaleY = d / h;
        // Half the new extent leads from the fixed side to the new centre. With height 50 and a
        // distance of 100, scaleY becomes 2 and the centre lies 50 from that side.
        v = Turn(0.0, sign * d / 2.0, t.GetAngle());
    } else {
        if (w == 0.0)
            return;
        t.scaleX = d / w;
        v = Turn(sign * d / 2.0, 0.0, t.GetAngle());
    }
    t.offsetX = fixed.x + v.x - (t.sourceRect.x + w / 2.0);
    t.offsetY = fixed.y + v.y - (t.sourceRect.y + h / 2.0);
}

// Any handle of the rectangle mode with the centre held.
void DragFromCentre(CFreeTransform& t, int handle, const TPointD& pointer)
{
    const TPointD c = RectCentre(t);
    // Undoing the rotation lets width and height be measured separately along the rectangle's own
    // axes.
    const TPointD uv = Turn(pointer.x - c.x, pointer.y - c.y, -t.GetAngle());
    const double hw = t.sourceRect.width / 2.0, hh = t.sourceRect.height / 2.0;
    if (hw == 0.0 || hh == 0.0)
        return;
    if (IsCornerHandle(handle)) {
        // A corner keeps one scale for both axes, the mean of the two ratios: half sizes 50 and 20
        // with the pointer at (100, 20) give (2 + 1) / 2 = 1.5. This makes both scales equal even
        // where they differed before.
        t.scaleX = t.scaleY = (std::fabs(uv.x) / hw + std::fabs(uv.y) / hh) / 2.0;
    } else if (IsHorizontalSideHandle(handle)) {
        t.scaleX = std::fabs(uv.x) / hw;
    } else {
        t.scaleY = std::fabs(uv.y) / hh;
    }
}

void MoveMeshPoints(CFreeTransform& t, int handle, const TPointD& delta)
{
    const int columns = t.meshColumns, rows = t.meshRows;
    if (handle < 0 || handle >= columns * rows)
        return;
    // Mesh points are stored row by row, so handle 7 in a mesh of 3 columns is column 1 of row 2.
    const int column = handle % columns, row = handle / columns;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // A column link takes precedence over a row link; without either only the grabbed
            // point moves.
            const bool moves = t.meshLinkColumn ? i == column : t.meshLinkRow ? j == row : i == column && j == row;
            if (!moves)
                continue;
            TPointD& p = t.mesh[static_cast<std::size_t>(j * columns + i)];
            p.x += delta.x;
            p.y += delta.y;
        }
}

} // namespace

bool IsTransformFloating(const CMangaToolController& controller)
{
    return controller.view != nullptr && controller.view->freeTransform->IsFloating();
}

int HitTestTransform(CMangaToolController& controller, int x, int y, TTransformHit& hit, bool collect)
{
    // Testing clears the gesture flags, so it must not run in the middle of a drag; MoveTransform
    // tests only while nothing is held.
    hit.onHandle = hit.inside = hit.outside = 0;
    hit.result = kTransformOnHandle;
    CMangaView& view = *controller.view;
    CFreeTransform& t = *view.freeTransform;
    const double tolerance = controller.handleTolerance;
    const TPointD pointer = ToDoc(view, x, y);
    int result = kTransformOnHandle;

    auto found = [&](int handle) {
        hit.handle = handle;
        hit.hitViewX = x;
        hit.hitViewY = y;
    };
    if (t.IsIdle()) {
        // The corners follow the rectangle's values here, once, so a switch to
        // the distort mode starts from what is shown.
        t.ResetCorners();
        hit.handle = -1;
        TPointList handles;
        RectHandles(t, handles);
        const int handle = NearestHandle(view, std::vector<TPointD>(handles.begin(), handles.end()), x, y, tolerance);
        if (collect)
            t.outlinePoints = handles;
        if (handle >= 0) {
            found(handle);
        } else {
            const TPointD c = RectCentre(t);
            const TPointD uv = Turn(pointer.x - c.x, pointer.y - c.y, -t.GetAngle());
            const double hw = t.sourceRect.width * t.GetScaleX() / 2.0;
            const double hh = t.sourceRect.height * t.GetScaleY() / 2.0;
            // The size checks come first, so an empty or negative extent counts as outside and is
            // never divided by.
            const bool within = hw > 0.0 && hh > 0.0 && std::fabs(uv.x / hw) <= 1.0 && std::fabs(uv.y / hh) <= 1.0;
            result = within ? kTransformInside : kTransformOutside;
        }
    }
    // Ctrl replaces the rectangle's result with one in corner numbering, where 2 is the
    // bottom-right and not the top-right. The corners are current because the branch above has
    // just reset them.
    if ((t.IsIdle() && controller.IsKeyDown(kKeyCtrl)) || t.IsTransformMode()) {
        hit.handle = -1;
        result = kTransformOnHandle;
        TPointD q[4];
        std::vector<TPointD> points;
        for (int i = 0; i < 4; ++i)
            points.push_back(q[i] = t.GetCorner(i));
        for (int i = 0; i < 4; ++i)
            points.push_back(TPointD{(q[i].x + q[(i + 1) & 3].x) / 2.0, (q[i].y + q[(i + 1) & 3].y) / 2.0});
        const int handle = NearestHandle(view, points, x, y, tolerance);
        if (handle >= 0)
            found(handle);
        else
            result = InsideQuad(q, pointer) ? kTransformInside : kTransformOutside;
    } else if (t.IsMeshMode()) {
        hit.handle = -1;
        const int handle = NearestHandle(view, t.mesh, x, y, tolerance);
        if (handle >= 0) {
            found(handle);
        } else {
            result = kTransformOutside;
            // The break leaves only the inner loop; the test on result ends the outer one.
            for (int r = 1; r < t.meshRows && result == kTransformOutside; ++r)
                for (int c = 0; c + 1 < t.meshColumns; ++c) {
                    const TPointD cell[4] = {t.GetMeshPoint(c, r - 1), t.GetMeshPoint(c + 1, r - 1),
                                             t.GetMeshPoint(c + 1, r), t.GetMeshPoint(c, r)};
                    if (InsideQuad(cell, pointer)) {
                        result = kTransformInside;
                        break;
                    }
                }
        }
    }
    hit.result = result;
    return result;
}

void DragTransformHandle(CMangaToolController& controller, double x, double y, double prevX, double prevY)
{
    CMangaView& view = *controller.view;
    CFreeTransform& t = *view.freeTransform;
    const TTransformHit& hit = controller.transformHitRecord;
    const TPointD now = ToDoc(view, x, y);
    const TPointD before = ToDoc(view, prevX, prevY);
    // Both positions are converted before subtracting, so the step is right under any zoom,
    // rotation or mirroring of the view.
    const TPointD delta{now.x - before.x, now.y - before.y};
    bool changed = false;

    if (hit.inside != 0) {
        if (t.IsIdle()) {
            t.offsetX += delta.x;
            t.offsetY += delta.y;
        } else if (t.IsTransformMode()) {
            t.Translate(delta.x, delta.y);
        } else {
            t.TranslateMesh(delta.x, delta.y);
        }
        changed = true;
    } else if (hit.outside != 0) {
        TPointD centre;
        if (t.IsIdle())
            centre = RectCentre(t);
        else if (t.IsTransformMode())
            t.GetCornerCentroid(centre.x, centre.y);
        else
            t.GetMeshCentroid(centre.x, centre.y);
        // The turn is measured on screen around the mapped centre, and a mirrored view reverses
        // its sense for the document.
        const TPointD c = ToView(view, centre);
        double change = ScreenAngle(TPointD{x, y}, c) - ScreenAngle(TPointD{prevX, prevY}, c);
        if (view.transform->IsMirrored())
            change = -change;
        if (t.IsIdle())
            t.SetAngle(t.GetAngle() + change);
        else if (t.IsTransformMode())
            t.RotateCorners(centre.x, centre.y, change);
        else
            t.RotateMesh(centre.x, centre.y, change);
        changed = true;
    } else if (hit.onHandle != 0 && hit.handle >= 0) {
        // The corner and side drags index the stored outline directly, so all eight points must be
        // there.
        if (t.IsIdle() && t.outlinePoints.Size() == 8) {
            if (t.fromCentre != 0)
                DragFromCentre(t, hit.handle, now);
            else if (IsCornerHandle(hit.handle))
                DragCorner(t, hit.handle, now);
            else
                DragSide(t, hit.handle, now);
            changed = true;
        } else if (t.IsTransformMode()) {
            const int n = hit.handle;
            // A corner handle moves one corner, and -1 fills the unused second place. A midpoint
            // moves both ends of its edge: 5 gives corners 1 and 2, and 7 gives 3 and 0.
            for (int corner : {n < 4 ? n : n - 4, n < 4 ? -1 : (n - 3) & 3}) {
                if (corner < 0)
                    continue;
                t.corners[corner].x += delta.x;
                t.corners[corner].y += delta.y;
            }
            changed = true;
        } else if (t.IsMeshMode()) {
            MoveMeshPoints(t, hit.handle, delta);
            changed = true;
        }
    }
    if (changed)
        Redraw(view, true);
}

int PressTransform(CMangaToolController& controller, double x, double y)
{
    TTransformHit& hit = controller.transformHitRecord;
    const int result = HitTestTransform(controller, static_cast<int>(x), static_cast<int>(y), hit, true);
    if (result == kTransformOnHandle) {
        hit.onHandle = 1;
        CFreeTransform& t = *controller.view->freeTransform;
        // The hit test read the same Ctrl key, so the recorded handle is already in corner
        // numbering when the mode changes.
        if (controller.IsKeyDown(kKeyCtrl) && t.IsIdle()) {
            t.mode = CFreeTransform::kDistort;
            Redraw(*controller.view, true);
        }
    } else if (result == kTransformInside) {
        hit.inside = 1;
    } else {
        hit.outside = 1;
    }
    // Taking a handle changes nothing shown; the switch to free corners
    // redrew the view and reported the area itself. A relayout here would
    // render the whole page twice more.
    return 0;
}

int MoveTransform(CMangaToolController& controller, double x, double y, double prevX, double prevY, bool pressed)
{
    TTransformHit& hit = controller.transformHitRecord;
    if (!hit.IsHit())
        (void)HitTestTransform(controller, static_cast<int>(x), static_cast<int>(y), hit, false);
    if (pressed && hit.IsHit())
        DragTransformHandle(controller, x, y, prevX, prevY);
    controller.ShowMoveOffsetText();
    return 0;
}

int ReleaseTransform(CMangaToolController& controller, double x, double y)
{
    CMangaView& view = *controller.view;
    CFreeTransform& t = *view.freeTransform;
    TTransformHit& hit = controller.transformHitRecord;
    // The grabbed point is needed here, so this comes before the record is reset.
    if (t.IsMeshMode() && hit.onHandle != 0)
        t.TruncateMeshPoint(hit.handle);
    // The last drag showed the quick picture; the resting one uses the
    // chosen resampling, which is what the commit writes.
    Redraw(view, false);
    hit.Reset();
    (void)HitTestTransform(controller, static_cast<int>(x), static_cast<int>(y), hit, false);
    hit.onHandle = hit.inside = hit.outside = 0;
    // Only the result of the last test remains for hovering; no handle stays selected.
    hit.handle = -1;
    // The resting picture was rendered and reported above.
    return 0;
}

} // namespace vorn
