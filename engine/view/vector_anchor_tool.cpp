// The path tool on a vector layer: hovering finds the vertex, box handle,
// segment or object under the pointer; a press moves a vertex or handle,
// adds a vertex on a segment, removes one, or starts bending or turning a
// whole stroke or line; a drag on empty space selects objects with a rubber
// band. Every change records the whole object first, so one press is one
// undo step.
#include "engine/support/numeric.h"
#include "engine/view/shape_tool.h"

#include "engine/brush/current_tool.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/document/vector_object.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/support/point_queries.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Start value for the nearest-handle search, so the first point within tolerance replaces it.
constexpr double kFarAway = 99999999.0;

// Kinds resized through their box. HitTestAnchor reports their handles as anchor hits, and
// DragAnchors rebuilds the box from the edge or corner that was taken.
bool IsBoxKind(int kind)
{
    return kind == kVectorRect || kind == kVectorEllipse || kind == kVectorRectFrame || kind == kVectorScene3D;
}

// Kinds whose handles count as object hits instead of anchor hits, so PressAnchors, which asks for
// anchorHit, starts no handle drag on them.
bool IsPlacedKind(int kind)
{
    return kind == kVectorImage || kind == kVectorText;
}

// Kinds that keep their vertices in points. A stroke is left out because its vertices live in
// strokePoints together with a pressure, so callers test for it separately.
bool IsPointListKind(int kind)
{
    return kind == kVectorPolygon || kind == kVectorFrame || kind == kVectorLine;
}

// The vertices of a point-list object or a stroke.
TPointList VerticesOf(const CMangaVectorObject& object)
{
    // The result is a copy in both cases, and a stroke's pressures are dropped. Edits to the list
    // must be written back to the object.
    if (object.kind != kVectorStroke)
        return object.points;
    TPointList list;
    for (const TPressurePoint& p : object.strokePoints)
        list.Push(p.x, p.y);
    return list;
}

// Counts real vertices only. Frame edge midpoints get indices from this count upwards, so an index
// at or above it is no valid subscript into the points.
int VertexCount(const CMangaVectorObject& object)
{
    return object.kind == kVectorStroke ? static_cast<int>(object.strokePoints.size())
                                        : static_cast<int>(object.points.Size());
}

// Even-odd inside test of a closed outline.
bool InsideOutline(const TPointList& list, double x, double y)
{
    bool inside = false;
    const std::size_t n = list.Size();
    // Each edge joins a point to the one before it, starting with the closing edge from the last
    // point to the first. With an empty list j wraps around, but the loop body never runs.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const TPointD& a = list[i];
        const TPointD& b = list[j];
        // The y test comes first because it proves a.y and b.y differ, which keeps the division
        // from hitting zero. For the square (0,0) (10,0) (10,10) (0,10) and the point (5,5), only
        // the edge at x = 10 lies to the right, so one toggle leaves inside true.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return n >= 3 && inside;
}

// Lines and strokes have no body and give false, so HitTestAnchor can reach them only through a
// vertex or a segment.
bool BodyContains(const CMangaVectorObject& object, int x, int y)
{
    if (IsBoxKind(object.kind))
        return object.box.Contains(x, y);
    if (IsPlacedKind(object.kind))
        return object.GetHandleRect().Contains(x, y);
    // The half-pixel shift tests the centre of the pixel, which keeps whole-number outline edges
    // from falling exactly on the tested point.
    if (object.kind == kVectorPolygon || object.kind == kVectorFrame)
        return InsideOutline(object.points, x + 0.5, y + 0.5);
    return false;
}

} // namespace

// Searches in order of priority: handles of the selected objects, then segments of the current
// object, then object bodies. True means a handle or a selected body was hit. A segment hit alone
// is only recorded in hit and still returns false, so callers interested in segments must read
// segmentHit.
bool CShapeTools::HitTestAnchor(int viewX, int viewY, TAnchorHit& hit) const
{
    // Only the flags and the layer and object indices are reset. anchorIndex and segmentIndex keep
    // earlier values and mean something only when this search has set them; a body hit sets
    // objectHit without an anchorIndex.
    hit.layerIndex = -1;
    hit.objectIndex = -1;
    hit.anchorHit = hit.segmentHit = hit.objectHit = hit.midpointHit = 0;
    CMangaDocument* document = controller->Document();
    const CMangaView* view = controller->view;
    CMangaLayer* layer = controller->ActiveLayer();
    if (document == nullptr || view == nullptr || layer == nullptr || !layer->IsVector())
        return false;
    const double tolerance = controller->handleTolerance;
    const int active = document->ActiveIndex();
    TVectorObjectList& objects = layer->objects;
    double best = kFarAway;
    const auto consider = [&](double docPointX, double docPointY, int objectIndex, int index, bool anchor,
                              bool midpoint) {
        double vx = 0.0;
        double vy = 0.0;
        // Distances are measured on the view, so the reach of a handle stays the same on screen at
        // every zoom.
        view->DocToView(docPointX, docPointY, vx, vy);
        const double d = std::hypot(vx - viewX, vy - viewY);
        // An equal distance does not replace the earlier find. As objects are walked from the last
        // to the first, and later ones are drawn on top, the upper object wins a tie.
        if (d >= tolerance || d >= best)
            return;
        best = d;
        hit.anchorHit = anchor ? 1 : 0;
        hit.objectHit = anchor ? 0 : 1;
        hit.midpointHit = midpoint ? 1 : 0;
        hit.anchorIndex = index;
        hit.layerIndex = active;
        hit.objectIndex = objectIndex;
    };
    for (int i = objects.Count() - 1; i >= 0; --i) {
        const CMangaVectorObject* object = objects.Get(i);
        if (object == nullptr || !object->visible || !objects.IsSelected(i))
            continue;
        if (IsBoxKind(object->kind) || IsPlacedKind(object->kind)) {
            for (int n = 0; n < CMangaVectorObject::kHandleCount; ++n) {
                const TPointD p = object->GetHandle(n);
                consider(p.x, p.y, i, n, IsBoxKind(object->kind), false);
            }
        } else if (IsPointListKind(object->kind) || object->kind == kVectorStroke) {
            const TPointList vertices = VerticesOf(*object);
            const int count = static_cast<int>(vertices.Size());
            for (int n = 0; n < count; ++n)
                consider(vertices[n].x, vertices[n].y, i, n, true, false);
            if (object->kind == kVectorFrame) {
                for (int n = 0; n < count; ++n) {
                    const TPointD& a = vertices[n];
                    const TPointD& b = vertices[(n + 1) % count];
                    // Midpoints are numbered after the vertices. In a frame of four points, index
                    // 7 is the middle of the edge from vertex 3 back to vertex 0. PressAnchors and
                    // DragAnchors subtract the count again to find the edge.
                    consider((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, i, count + n, true, true);
                }
            }
        }
    }
    // Taken before the segment search, which runs only without a handle hit. Near the end of a
    // segment the vertex therefore wins, and a press there moves it instead of adding another.
    const bool vertexHit = hit.anchorHit != 0 || hit.objectHit != 0;

    const CMangaVectorObject* current = objects.GetCurrent();
    if (!vertexHit && current != nullptr &&
        (IsPointListKind(current->kind) || current->kind == kVectorStroke)) {
        // The outline is projected to the view first so the same screen tolerance applies to
        // segments; the foot point found there is converted back to document coordinates below.
        TPointList onView;
        for (const TPointD& p : VerticesOf(*current)) {
            double vx = 0.0;
            double vy = 0.0;
            view->DocToView(p.x, p.y, vx, vy);
            onView.Push(vx, vy);
        }
        // Polygons and frames also offer the edge from the last point to the first; lines and
        // strokes stay open.
        const bool closed = current->kind == kVectorPolygon || current->kind == kVectorFrame;
        int segment = -1;
        double footX = 0.0;
        double footY = 0.0;
        const double d = NearestPolylineSegment(onView, closed, viewX, viewY, segment, footX, footY);
        if (segment >= 0 && d < tolerance) {
            hit.segmentHit = 1;
            hit.segmentIndex = segment;
            view->ViewToDoc(footX, footY, hit.segmentX, hit.segmentY);
            hit.layerIndex = active;
            hit.objectIndex = objects.CurrentIndex();
        }
    }

    if (!vertexHit) {
        double docPointX = 0.0;
        double docPointY = 0.0;
        view->ViewToDoc(viewX, viewY, docPointX, docPointY);
        const int px = static_cast<int>(docPointX);
        const int py = static_cast<int>(docPointY);
        // The topmost visible object whose body holds the point settles the search. If it is not
        // selected the loop stops, so it covers any selected object beneath it.
        for (int i = objects.Count() - 1; i >= 0; --i) {
            const CMangaVectorObject* object = objects.Get(i);
            if (object == nullptr || !object->visible || !BodyContains(*object, px, py))
                continue;
            if (objects.IsSelected(i)) {
                hit.objectHit = 1;
                hit.layerIndex = active;
                hit.objectIndex = i;
                return true;
            }
            break;
        }
        return false;
    }
    hit.segmentHit = 0;
    // With several objects selected a handle stands for the whole selection. Clearing anchorHit
    // keeps PressAnchors from editing a vertex of just one of them.
    if (objects.SelectedCount() > 1) {
        hit.anchorHit = 0;
        hit.objectHit = 1;
    }
    return true;
}

// Acts on the hit record left by an earlier hit test. Adding and removing finish within the press,
// while moving and transforming only save the starting state and raise a flag that DragAnchors and
// ReleaseAnchors act on. The return value is 0 on every path.
int CShapeTools::PressAnchors(bool layerEditable)
{
    CMangaDocument* document = controller->Document();
    CMangaLayer* layer = controller->ActiveLayer();
    CMangaHistory* history = controller->history;
    const TCurrentTool* tool = controller->currentTool;
    CMangaView* view = controller->view;
    TAnchorHit& hit = controller->anchorHitRecord;
    if (document == nullptr || layer == nullptr || !layer->IsVector() || history == nullptr || tool == nullptr ||
        !layerEditable)
        return 0;
    const bool turned = view->transform->IsTransformed();
    const int layerIndex = document->ActiveIndex();
    CMangaVectorObject* current = layer->objects.GetCurrent();
    const int currentIndex = layer->objects.CurrentIndex();

    // Shift with the first path tool adds a vertex only in an unturned view; the dedicated adding
    // tool has no such limit.
    const bool adding = tool->IsPathSub1() || (tool->IsPathSub0() && controller->modifierQuery->OnlyShift() && !turned);
    if (adding && hit.segmentHit != 0 && hit.segmentIndex >= 0 && current != nullptr &&
        hit.objectIndex == currentIndex) {
        // The record has to be taken while the object still holds its old points, or undo would
        // restore the edited shape.
        RecordWholeOrThrow(*history, [&] {
            return history->RecordVectorObject(*current, layerIndex, currentIndex, "Anchor (Add)");
        });
        // Segment i runs from point i to point i + 1, so the new point goes in at i + 1. On the
        // closing edge of a four-point outline, segment 3 gives position 4, the end of the list.
        const int at = hit.segmentIndex + 1;
        if (current->kind == kVectorStroke) {
            std::vector<TPressurePoint>& points = current->strokePoints;
            const int n = static_cast<int>(points.size());
            TPressurePoint added;
            added.x = hit.segmentX;
            added.y = hit.segmentY;
            // The new point takes the mean pressure of its two neighbours, so 0.4 and 0.8 give 0.6
            // and the stroke width has no jump there.
            added.pressure = (points[at - 1].pressure + points[at % n].pressure) / 2.0;
            points.insert(points.begin() + std::min(at, n), added);
        } else {
            TPointList rebuilt;
            for (int i = 0; i < static_cast<int>(current->points.Size()); ++i) {
                rebuilt.Push(current->points[i]);
                if (i + 1 == at)
                    rebuilt.Push(hit.segmentX, hit.segmentY);
            }
            current->points = rebuilt;
        }
        // Tells ReleaseAnchors that this press already edited the object, so it reports an update
        // and does not go on to a rubber-band selection.
        hit.objectChanged = 1;
        hit.segmentHit = 0;
        hit.anchorHit = 0;
        NotifyVectorObjectChanged(*document, view, *layer, current);
        return 0;
    }

    if (hit.anchorHit != 0 && !turned && current != nullptr && hit.objectIndex == currentIndex) {
        // Any path tool removes while Ctrl alone is held. This is settled before the move branch
        // so that a removing press cannot also start a move.
        const bool removing = tool->IsPathSub2() || (tool->IsPath() && controller->OnlyCtrlHeld());
        if (tool->IsPathSub0() && !removing && controller->NoModifierOrShiftCtrl()) {
            const char* name = IsBoxKind(current->kind) ? "Anchor (Rect)" : "Anchor (Move)";
            RecordWholeOrThrow(*history,
                               [&] { return history->RecordVectorObject(*current, layerIndex, currentIndex, name); });
            hit.anchorMoving = 1;
            // The edges at the press are kept because DragAnchors works from them on every move,
            // not from the box it has already changed.
            if (IsBoxKind(current->kind)) {
                hit.boxLeft = current->box.x;
                hit.boxTop = current->box.y;
                hit.boxRight = current->box.x + current->box.width;
                hit.boxBottom = current->box.y + current->box.height;
            }
            if (IsPointListKind(current->kind)) {
                const int count = static_cast<int>(current->points.Size());
                // Folds a midpoint index back to the first vertex of its edge: with four points,
                // hit 6 gives vertex 2, and the next vertex is 3. Both starting positions are
                // saved, cut to whole pixels, so the edge can move as one.
                const int i = hit.anchorIndex >= count ? hit.anchorIndex - count : hit.anchorIndex;
                hit.vertexX = static_cast<int>(current->points[i].x);
                hit.vertexY = static_cast<int>(current->points[i].y);
                const TPointD& next = current->points[(i + 1) % count];
                hit.nextVertexX = static_cast<int>(next.x);
                hit.nextVertexY = static_cast<int>(next.y);
            }
            hit.objectChanged = 1;
            // While this is set, RasterizeVectorLayer draws with the frame gaps and marks
            // selectedAnchor on the current object. ReleaseAnchors resets both.
            view->vectorEditActive = 1;
            view->selectedAnchor = hit.anchorIndex;
            view->Redraw();
        } else if (removing) {
            const int kind = current->kind;
            const int count = VertexCount(*current);
            // A closed outline must keep three points and an open one two, so a triangle or a
            // two-point line refuses the removal before anything is recorded.
            const int minimum = kind == kVectorPolygon || kind == kVectorFrame ? 3 : 2;
            const bool removable = kind == kVectorPolygon || kind == kVectorFrame || kind == kVectorLine ||
                                   kind == kVectorStroke;
            if (removable && count > minimum) {
                RecordWholeOrThrow(*history, [&] {
                    return history->RecordVectorObject(*current, layerIndex, currentIndex, "Remove Vertex");
                });
                if (hit.anchorIndex < count) {
                    if (kind == kVectorStroke) {
                        current->strokePoints.erase(current->strokePoints.begin() + hit.anchorIndex);
                    } else {
                        TPointList kept;
                        for (int i = 0; i < count; ++i)
                            if (i != hit.anchorIndex)
                                kept.Push(current->points[i]);
                        current->points = kept;
                    }
                }
                hit.objectChanged = 1;
                NotifyVectorObjectChanged(*document, view, *layer, current);
            }
        } else if (tool->IsPathSub3() && (current->kind == kVectorStroke || current->kind == kVectorLine)) {
            RecordWholeOrThrow(*history, [&] {
                return history->RecordVectorObject(*current, layerIndex, currentIndex,
                                                   current->kind == kVectorStroke ? "Transform (Stroke)"
                                                                                  : "Transform (Line)");
            });
            hit.strokeTransforming = 1;
            // The points at the press stay untouched during the drag. Each move derives the whole
            // shape from them, so rounding and weighting do not build up.
            controller->transformReference = VerticesOf(*current);
            hit.objectChanged = 1;
        }
    }
    return 0;
}

// Recomputes the object from the state saved by PressAnchors on each pointer move. The undo record
// already exists, so nothing is recorded here, and the change notice waits for ReleaseAnchors.
int CShapeTools::DragAnchors()
{
    TAnchorHit& hit = controller->anchorHitRecord;
    CMangaDocument* document = controller->Document();
    CMangaLayer* layer = controller->ActiveLayer();
    CMangaView* view = controller->view;
    if ((hit.anchorMoving == 0 && hit.strokeTransforming == 0) || document == nullptr || layer == nullptr ||
        !layer->IsVector() || view->transform->IsTransformed())
        return 0;
    CMangaVectorObject* object = layer->objects.GetCurrent();
    if (object == nullptr)
        return 0;
    // Stroke points take the grid, not a drawing guide: only the snap mode
    // (grid snapping) puts them on the snapped point.
    const TSnapSettings* snap = controller->SnapSettings();
    const bool snapOn = snap != nullptr && snap->GetMode() == 1;

    if (hit.anchorMoving != 0) {
        if (!controller->NoModifierOrShiftCtrl())
            return 0;
        int dx = static_cast<int>(snapDocX - pressSnapDocX);
        int dy = static_cast<int>(snapDocY - pressSnapDocY);
        const bool shift = controller->IsKeyDown(kKeyShift);
        // Shift keeps the larger direction of the drag; a tie keeps the vertical one. A drag of
        // (7, -9) becomes (0, -9).
        if (shift) {
            if (std::abs(dx) > std::abs(dy))
                dy = 0;
            else
                dx = 0;
        }
        // A box edge goes to the snapped pointer position itself, so the offset and the Shift lock
        // above have no part in it.
        if (IsBoxKind(object->kind)) {
            double left = hit.boxLeft;
            double top = hit.boxTop;
            double right = hit.boxRight;
            double bottom = hit.boxBottom;
            const double px = std::trunc(snapDocX);
            const double py = std::trunc(snapDocY);
            // Handles run around the box from the top left: 0, 1, 2 along the top, 3 on the right,
            // 4, 5, 6 along the bottom from right to left, and 7 on the left. A corner sets two
            // edges, a side handle one.
            const int h = hit.anchorIndex;
            if (h == 0 || h == 6 || h == 7)
                left = px;
            if (h == 2 || h == 3 || h == 4)
                right = px;
            if (h == 0 || h == 1 || h == 2)
                top = py;
            if (h == 4 || h == 5 || h == 6)
                bottom = py;
            // Dragging an edge past its opposite swaps them, so width and height never turn
            // negative. With right at 100 and the left handle pulled to 120, the box starts at 100
            // and is 20 wide.
            if (right < left)
                std::swap(left, right);
            if (bottom < top)
                std::swap(top, bottom);
            object->box = TRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                static_cast<int>(bottom - top));
        } else if (IsPointListKind(object->kind)) {
            const int count = static_cast<int>(object->points.Size());
            // A midpoint moves both ends of its edge by the same offset, so the edge keeps its
            // length and direction.
            if (hit.anchorIndex >= count) {
                const int i = hit.anchorIndex - count;
                object->points[i] = TPointD{static_cast<double>(hit.vertexX + dx), static_cast<double>(hit.vertexY + dy)};
                object->points[(i + 1) % count] =
                    TPointD{static_cast<double>(hit.nextVertexX + dx), static_cast<double>(hit.nextVertexY + dy)};
            } else if (shift) {
                object->points[hit.anchorIndex] =
                    TPointD{static_cast<double>(hit.vertexX + dx), static_cast<double>(hit.vertexY + dy)};
            } else {
                // Without Shift the vertex lands exactly on the snapped point, whereas the locked
                // move above counts from its saved position.
                object->points[hit.anchorIndex] = TPointD{snapDocX, snapDocY};
            }
        } else if (object->kind == kVectorStroke && hit.anchorIndex < VertexCount(*object)) {
            // Only the position changes; the point keeps its pressure.
            TPressurePoint& p = object->strokePoints[hit.anchorIndex];
            p.x = snapOn ? snapDocX : docX;
            p.y = snapOn ? snapDocY : docY;
        }
    } else {
        if (!controller->NoKeyHeld())
            return 0;
        const TPointList& reference = controller->transformReference;
        const int n = static_cast<int>(reference.Size());
        const int k = hit.anchorIndex;
        // The bending below divides by k and the turning needs a second end, so a single point or
        // an index outside the reference is refused.
        if (n < 2 || k < 0 || k >= n)
            return 0;
        const double px = snapOn ? snapDocX : docX;
        const double py = snapOn ? snapDocY : docY;
        TPointList moved = reference;
        // Pulling an end turns and scales the whole shape about the other end. With the pivot at
        // (0,0), the end at (10,0) and the pointer at (0,20), the scale is 2 and the turn a
        // quarter, so the point (5,0) moves to (0,10).
        if (k == 0 || k == n - 1) {
            const TPointD pivot = reference[k == 0 ? n - 1 : 0];
            const TPointD end = reference[k];
            const double length = std::hypot(end.x - pivot.x, end.y - pivot.y);
            // When both ends coincide there is no length to divide by; the scale of 0 then puts
            // every point on the pivot.
            const double scale = length == 0.0 ? 0.0 : std::hypot(px - pivot.x, py - pivot.y) / length;
            const double turn = Angle(py - pivot.y, px - pivot.x) - Angle(end.y - pivot.y, end.x - pivot.x);
            const double c = std::cos(turn) * scale;
            const double s = std::sin(turn) * scale;
            for (int j = 0; j < n; ++j) {
                const double rx = reference[j].x - pivot.x;
                const double ry = reference[j].y - pivot.y;
                moved[j] = TPointD{pivot.x + rx * c - ry * s, pivot.y + rx * s + ry * c};
            }
        } else {
            const double ddx = px - reference[k].x;
            const double ddy = py - reference[k].y;
            // Pulling an inner point bends the shape while both ends stay put. The weight is 1 at
            // the pulled point and falls off along a sine to either side. With five points and the
            // middle one pulled by 10, points 1, 2 and 3 move by about 7.1, 10 and 8.7.
            for (int j = 1; j <= n - 2; ++j) {
                double w = 1.0;
                if (j < k)
                    w = std::sin(static_cast<double>(j) / k * kPi / 2.0);
                else if (j > k)
                    w = std::sin((1.0 - static_cast<double>(j - k) / (n - k)) * kPi / 2.0);
                moved[j] = TPointD{reference[j].x + w * ddx, reference[j].y + w * ddy};
            }
        }
        if (object->kind == kVectorStroke) {
            // Writes back positions only, leaving the pressures alone. The second bound guards
            // against a stroke with fewer points than the saved reference.
            for (int j = 0; j < n && j < static_cast<int>(object->strokePoints.size()); ++j) {
                object->strokePoints[j].x = moved[j].x;
                object->strokePoints[j].y = moved[j].y;
            }
        } else {
            object->points = moved;
        }
    }
    document->InvalidateAllCompositeTiles();
    view->Redraw();
    return 0;
}

// Ends a press in one of three ways: it closes a move or transform, reports an edit already made
// in the press, or treats the drag as a rubber band. The first two return the update flags for the
// layer and navigator; the band returns 0.
int CShapeTools::ReleaseAnchors()
{
    TAnchorHit& hit = controller->anchorHitRecord;
    CMangaDocument* document = controller->Document();
    CMangaLayer* layer = controller->ActiveLayer();
    CMangaView* view = controller->view;
    const TCurrentTool* tool = controller->currentTool;
    if (document == nullptr || layer == nullptr || !layer->IsVector() || tool == nullptr || !tool->IsPath())
        return 0;
    if (hit.anchorMoving != 0 || hit.strokeTransforming != 0) {
        NotifyVectorObjectChanged(*document, view, *layer, layer->objects.GetCurrent());
        // The flags must drop here or the next pointer move would go on changing the object. The
        // hit test that follows renews the record, since the points now lie elsewhere.
        hit.anchorMoving = 0;
        hit.strokeTransforming = 0;
        view->vectorEditActive = 0;
        view->selectedAnchor = -1;
        view->Redraw();
        (void)HitTestAnchor(static_cast<int>(lastViewX), static_cast<int>(lastViewY), hit);
        return UpdateFlags::LAYER | UpdateFlags::NAVI;
    }
    if (hit.objectChanged != 0) {
        NotifyVectorObjectChanged(*document, view, *layer, layer->objects.GetCurrent());
        return UpdateFlags::LAYER | UpdateFlags::NAVI;
    }
    // The band's size below is scaled by zoom alone, which fits the screen only in an unturned
    // view, so a transformed view is turned away here.
    if (hit.IsDragActive() || !controller->PressMayEdit() || view->transform->IsTransformed())
        return 0;
    const double zoom = view->transform->zoom;
    double vx = 0.0;
    double vy = 0.0;
    view->DocToView(std::trunc(pressDocX), std::trunc(pressDocY), vx, vy);
    // The distance is cut to whole document pixels before scaling: 5.7 pixels at zoom 2 give a
    // width of 10. Dragging left or up gives a negative size.
    const int width = static_cast<int>(std::trunc(docX - pressDocX) * zoom);
    const int height = static_cast<int>(std::trunc(docY - pressDocY) * zoom);
    SelectVectorObjects(controller->EditContext(), static_cast<int>(vx), static_cast<int>(vy), width, height,
                        controller->SelectionModifier());
    view->Redraw();
    return 0;
}

} // namespace vorn
