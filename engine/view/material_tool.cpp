// The path tool on a raster layer's material items: a press on an item moves
// it, a press on one of its handles stretches it, and the button strip over
// the canvas turns, raises, lowers or deletes the current item. The press
// records the item's state, so each edit is one undo step; the release
// normalises the frame and renders the list.
#include "engine/view/shape_tool.h"

#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <cmath>

namespace vorn {

namespace {

// The active raster layer when it holds material items.
CMangaLayer* MaterialLayer(const CMangaToolController& controller)
{
    // Null means there is nothing to edit: a press and a drag both answer it by returning 0.
    CMangaLayer* layer = controller.ActiveLayer();
    if (layer == nullptr || !layer->IsRaster() || !layer->materials.HasItems())
        return nullptr;
    return layer;
}

// The items are rendered first, then the document's composite and the view's tiles are
// invalidated, so the redraw at the end picks up the new rendering. A drag passes full as false
// and renders for the current zoom at each step; the release passes true.
void RedrawMaterials(CMangaToolController& controller, CMangaLayer& layer, bool full)
{
    CMangaView* view = controller.view;
    if (full)
        layer.materials.Render();
    else
        layer.materials.RenderForZoom(view->transform->zoom);
    if (CMangaDocument* document = controller.Document())
        document->InvalidateAllCompositeTiles();
    view->InvalidateTiles();
    view->Redraw();
}

} // namespace

// Returns a handle number of the current item, or -1. For a polygon of n points, 0 to n-1 are its
// points and n to 2n-1 the middles of its edges: with 4 points, 5 is the middle of the edge from
// point 1 to point 2. DragMaterials decodes the same numbering.
int CShapeTools::HitTestMaterialHandle(int viewX, int viewY) const
{
    const CMangaLayer* layer = controller->ActiveLayer();
    const CMangaView* view = controller->view;
    const CMangaMaterial* item = layer != nullptr ? layer->materials.GetCurrent() : nullptr;
    if (item == nullptr || view == nullptr)
        return -1;
    // The distance is measured in view pixels, so a handle is equally easy to hit at every zoom.
    const double tolerance = controller->handleTolerance;
    const auto near = [&](const TPointD& p) {
        double vx = 0.0;
        double vy = 0.0;
        view->DocToView(p.x, p.y, vx, vy);
        return std::hypot(vx - viewX, vy - viewY) < tolerance;
    };
    if (item->type != kMaterialFramePoly) {
        const TPointList handles = item->GetHandles();
        for (std::size_t i = 0; i < handles.Size(); ++i)
            if (near(handles[i]))
                return static_cast<int>(i);
        return -1;
    }
    const TPointList& points = item->state.points;
    const int count = static_cast<int>(points.Size());
    // Points are tried before edge middles, so on a short edge, where both lie within the
    // tolerance, the point wins.
    for (int i = 0; i < count; ++i)
        if (near(points[i]))
            return i;
    for (int i = 0; i < count; ++i) {
        const TPointD& a = points[i];
        // The modulo closes the outline: the last edge runs back to point 0.
        const TPointD& b = points[(i + 1) % count];
        if (near(TPointD{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}))
            return count + i;
    }
    return -1;
}

// Tries the button strip, then the current item's handles, then the items themselves. A press that
// starts a drag records the undo state and sets one flag, which DragMaterials and ReleaseMaterials
// read; the other buttons act at once.
int CShapeTools::PressMaterials()
{
    CMangaLayer* layer = MaterialLayer(*controller);
    CMangaDocument* document = controller->Document();
    CMangaHistory* history = controller->history;
    if (layer == nullptr || history == nullptr)
        return 0;
    const int layerIndex = document->ActiveIndex();
    const int vx = static_cast<int>(pressViewX);
    const int vy = static_cast<int>(pressViewY);
    TAnchorHit& hit = controller->anchorHitRecord;
    CMangaMaterialList& list = layer->materials;

    const TRect& strip = controller->view->snapOverlay->buttonBarRect;
    // Every press inside the strip returns from this block, so it never reaches an item lying
    // underneath. The height test also protects the division below.
    if (strip.width > 0 && strip.height > 0 && strip.Contains(vx, vy)) {
        const TEditContext edit = controller->EditContext();
        // Buttons are as wide as the strip is high: with x 10 and height 24, a press at 60 gives
        // 50 / 24 = 2, the lower button.
        switch ((vx - strip.x) / strip.height) {
        case 0:
            if (list.GetCurrent() != nullptr && list.GetCurrent()->type == kMaterialBitmap) {
                // Recorded before the flag is set, so undo returns to the angle held before the
                // first drag step.
                RecordWholeOrThrow(*history,
                                   [&] { return history->RecordMaterialState(*layer, layerIndex, "Rot Material"); });
                materialRotating = 1;
            }
            return 0;
        case 1:
            RaiseMaterial(edit, "Upper");
            return UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD_R;
        case 2:
            LowerMaterial(edit, "Lower");
            return UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD_R;
        case 3:
            DeleteMaterial(edit);
            return UpdateFlags::LAYER | UpdateFlags::NAVI_R | UpdateFlags::CHILD_R;
        case 4:
            return controller->materialButtonAction ? controller->materialButtonAction() : 0;
        default:
            return 0;
        }
    }

    // Stored even when it is -1. Handles come before items, so a handle lying over another item
    // stretches the current one instead of selecting the other.
    hit.materialHandle = HitTestMaterialHandle(vx, vy);
    if (hit.materialHandle >= 0) {
        RecordWholeOrThrow(*history,
                           [&] { return history->RecordMaterialState(*layer, layerIndex, "Stretch Material"); });
        hit.materialStretching = 1;
        return 0;
    }
    int index = -1;
    // Items are looked up in document coordinates, whereas the strip and the handles were tested
    // in view pixels.
    if (list.FindItemAt(static_cast<int>(docX), static_cast<int>(docY), index)) {
        list.items.SelectOnly(index);
        RecordWholeOrThrow(*history, [&] { return history->RecordMaterialState(*layer, layerIndex, "Move Material"); });
        materialMoving = 1;
    }
    return 0;
}

// Here dx and dy are the pointer's step since the last call and x and y its present place, all in
// view pixels. Steps are added straight to the item's state with no undo record, since the press
// has already made one.
int CShapeTools::DragMaterials(double dx, double dy, double x, double y)
{
    TAnchorHit& hit = controller->anchorHitRecord;
    if (materialMoving == 0 && materialRotating == 0 && hit.materialStretching == 0)
        return 0;
    CMangaLayer* layer = MaterialLayer(*controller);
    CMangaMaterial* item = layer != nullptr ? layer->materials.GetCurrent() : nullptr;
    if (item == nullptr)
        return 0;
    const CMangaView& view = *controller->view;
    const CViewTransform& transform = *view.transform;
    // The pointer's move on the screen, as a move in the document.
    const double zoom = transform.zoom > 0.0 ? transform.zoom : 1.0;
    // Undoes the view's scale and mirroring, then its rotation below. At zoom 2, unmirrored, a
    // step of (10, 0) becomes (5, 0); with a view angle of 90 degrees the document move is (0, 5).
    const double a = dx / zoom * transform.mirrorX;
    const double b = dy / zoom;
    const double c = std::cos(transform.angle);
    const double s = std::sin(transform.angle);
    const double mx = a * c - b * s;
    const double my = a * s + b * c;
    TMaterialState& state = item->state;

    if (materialMoving != 0) {
        if (item->type == kMaterialBitmap) {
            state.x += mx;
            state.y += my;
        } else if (item->type == kMaterialFrameRect) {
            // Both pairs of edges shift by the same amount, so the frame keeps its size.
            state.x0 += mx;
            state.x1 += mx;
            state.y0 += my;
            state.y1 += my;
        } else {
            for (TPointD& p : state.points) {
                p.x += mx;
                p.y += my;
            }
        }
    } else if (materialRotating != 0) {
        const TPointD centre = item->GetCenter();
        double cx = 0.0;
        double cy = 0.0;
        view.DocToView(centre.x, centre.y, cx, cy);
        // The angle of the pointer about the centre now, less its angle one step ago. Going from
        // (10, 0) to (0, 10) around a centre at the origin adds a quarter turn. Where atan2 wraps,
        // the difference is off by a whole turn, which leaves the same orientation.
        const double change = std::atan2(y - cy, x - cx) - std::atan2(y - dy - cy, x - dx - cx);
        // A mirrored view shows turns the other way round, so the sign flips to keep the item
        // following the pointer.
        state.rot += transform.IsMirrored() ? -change : change;
    } else {
        const int h = hit.materialHandle;
        if (item->type == kMaterialBitmap) {
            double u = 0.0;
            double v = 0.0;
            // Unlike the frames, a bitmap takes its scale from the pointer's document position,
            // not from the step. Even handles set both factors to the mean, so 1.2 and 0.8 give
            // 1.0 each; 1 and 5 set only muly, 3 and 7 only mulx.
            item->RelativeExtent(docX, docY, u, v);
            if (h == 0 || h == 2 || h == 4 || h == 6)
                state.mulx = state.muly = (u + v) / 2.0;
            else if (h == 1 || h == 5)
                state.muly = v;
            else if (h == 3 || h == 7)
                state.mulx = u;
        } else if (item->type == kMaterialFrameRect) {
            // Each handle moves the edges it touches: 0 moves x0 and y0, 3 moves x1 alone. An edge
            // may be dragged past its opposite here; the frame is normalised only at the release.
            if (h == 0 || h == 6 || h == 7)
                state.x0 += mx;
            if (h == 2 || h == 3 || h == 4)
                state.x1 += mx;
            if (h == 0 || h == 1 || h == 2)
                state.y0 += my;
            if (h == 4 || h == 5 || h == 6)
                state.y1 += my;
        } else {
            const int count = static_cast<int>(state.points.Size());
            if (count > 0 && h >= 0) {
                // A point handle moves one point, an edge handle both ends of its edge. With 4
                // points, handle 7 gives first = 3 and next = 0, the closing edge.
                const int first = h % count;
                state.points[first].x += mx;
                state.points[first].y += my;
                if (h >= count) {
                    TPointD& next = state.points[(first + 1) % count];
                    next.x += mx;
                    next.y += my;
                }
            }
        }
    }
    RedrawMaterials(*controller, *layer, false);
    return 0;
}

int CShapeTools::ReleaseMaterials()
{
    TAnchorHit& hit = controller->anchorHitRecord;
    // Kept before the flags are cleared, because the modified mark at the end depends on it.
    const bool stretched = hit.materialStretching != 0;
    if (materialMoving == 0 && materialRotating == 0 && !stretched)
        return 0;
    // Cleared before the layer is looked up, so the drag is over even when no layer is active any
    // more.
    materialMoving = 0;
    materialRotating = 0;
    hit.materialStretching = 0;
    CMangaLayer* layer = controller->ActiveLayer();
    if (layer == nullptr)
        return 0;
    if (CMangaMaterial* item = layer->materials.GetCurrent())
        item->NormalizeFrame();
    // Replaces the zoom-dependent rendering left by the drag steps with the full one.
    RedrawMaterials(*controller, *layer, true);
    // Moves and turns mark the document through their undo record; a stretch
    // says so itself.
    CMangaDocument* document = controller->Document();
    if (stretched && document != nullptr)
        document->MarkModified();
    return UpdateFlags::NAVI_R;
}

} // namespace vorn
