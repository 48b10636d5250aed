#include "engine/edit/layer_move_commands.h"

#include "engine/document/canvas_link.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/layer_property_commands.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace vorn {

namespace {

// A pending offset dragged or typed past what an int holds moves as far as
// an int reaches; the stores' own limit then clamps it.
int RoundOffset(double v)
{
    return static_cast<int>(std::clamp(std::floor(v + 0.5), double{INT_MIN}, double{INT_MAX}));
}

// The farthest whole step from 0 toward `to` that movable(step) allows,
// movable(0) holding. What a store can hold is one span around the content
// on each axis, so the steps allowed form one run from 0.
template <class TMovable>
int FarthestMovable(int to, TMovable&& movable)
{
    if (movable(to))
        return to;
    std::int64_t allowed = 0;
    std::int64_t refused = to;
    while (std::abs(refused - allowed) > 1) {
        const std::int64_t mid = allowed + (refused - allowed) / 2;
        (movable(static_cast<int>(mid)) ? allowed : refused) = mid;
    }
    return static_cast<int>(allowed);
}

// (dx, dy) cut down, axis by axis, to the farthest move that keeps the
// layer's content within the largest store a move may make. A move past it
// would leave the pixels where they are while its step recorded the move,
// so that undo moved them back from where they never went. (0, 0) for
// content that already lies past that store.
void ClampToStore(const CMangaLayer& layer, int& dx, int& dy)
{
    if (layer.ContentMovable(dx, dy))
        return;
    if (!layer.ContentMovable(0, 0)) {
        dx = 0;
        dy = 0;
        return;
    }
    dx = FarthestMovable(dx, [&layer](int step) { return layer.ContentMovable(step, 0); });
    dy = FarthestMovable(dy, [&layer](int step) { return layer.ContentMovable(0, step); });
}

// The layer's content moved by (askedX, askedY), as far as a store can
// take it, as one step of kind 23; nothing recorded when it cannot move at
// all. Gives how far it went. The moved content is made before the step, so
// memory running out for either leaves the layer and the undo list as they
// were.
TMoveReach MoveOneLayer(const TEditContext& context, CMangaLayer& layer, int index, int askedX, int askedY,
                        const char* undoName)
{
    int dx = askedX;
    int dy = askedY;
    ClampToStore(layer, dx, dy);
    if (dx == 0 && dy == 0)
        return TMoveReach{askedX, askedY, 0, 0};
    TMovedContent moved;
    if (!layer.MoveContentAside(dx, dy, moved))
        throw std::bad_alloc();
    RecordWholeOrThrow(*context.history,
                       [&] { return context.history->RecordLayerOffset(layer, index, dx, dy, undoName); });
    layer.TakeMovedContent(moved);
    if (moved.stores)
        layer.RebuildLevels();
    NotifyLayerChanged(*context.document, layer, true);
    return TMoveReach{askedX, askedY, dx, dy};
}

// The snap settings, grid and view scale a move's objects go through.
struct TObjectSnap {
    const TSnapSettings* snap = nullptr;
    const CEngineSettings* grid = nullptr;
    double zoom = 1.0;
    int dpi = 0;
};

// The whole-pixel shift the snap adds to the plain move of an object by
// (dx, dy), worked out on a bare copy of its geometry; false when the snap
// moves its points apart (it bends the object).
bool SnapShift(const CMangaVectorObject& object, int dx, int dy, const TObjectSnap& s, int& outX, int& outY)
{
    CMangaVectorObject probe;
    probe.kind = object.kind;
    probe.box = object.box;
    probe.points = object.points;
    probe.Offset(dx, dy);
    probe.Snap(s.snap, s.grid, s.zoom, s.dpi);
    outX = probe.box.x - (object.box.x + dx);
    outY = probe.box.y - (object.box.y + dy);
    if (object.IsBoxKind())
        return true;
    for (std::size_t i = 0; i < object.points.Size(); ++i) {
        const double sx = probe.points[i].x - (object.points[i].x + dx);
        const double sy = probe.points[i].y - (object.points[i].y + dy);
        if (i == 0) {
            outX = static_cast<int>(sx);
            outY = static_cast<int>(sy);
        }
        if (sx != outX || sy != outY)
            return false;
    }
    return true;
}

// The selected, visible objects of the active vector layer moved as one
// step; 0 when none of them may be edited. With snapping every moved
// object then goes through the snap settings. A snap that shifts every
// object alike becomes part of the recorded move; one that bends objects
// or shifts them apart is recorded with the objects' whole state (the one
// object, or the document), so undo puts everything back exactly.
int MoveVectorObjects(const TEditContext& context, CMangaLayer& layer, int index, int dx, int dy, bool snapVectors)
{
    CMangaDocument& document = *context.document;
    if (!layer.HasEditableContent())
        return kUpdateNone;
    TVectorObjectList& list = layer.objects;
    std::vector<int> moved;
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsSelected(i) && list.Get(i)->visible)
            moved.push_back(i);
    if (list.SelectedCount() > 0) {
        TObjectSnap s;
        s.snap = snapVectors ? document.snapSettings : nullptr;
        s.grid = document.engineSettings;
        s.zoom = context.view != nullptr ? context.view->Zoom() : 1.0;
        s.dpi = document.GetResolution();
        bool alike = true;
        int shiftX = 0, shiftY = 0;
        if (s.snap != nullptr && s.grid != nullptr) {
            for (std::size_t k = 0; k < moved.size() && alike; ++k) {
                int sx = 0, sy = 0;
                alike = SnapShift(*list.Get(moved[k]), dx, dy, s, sx, sy) &&
                        (k == 0 || (sx == shiftX && sy == shiftY));
                shiftX = sx;
                shiftY = sy;
            }
        }
        // A move memory ran out in goes back with its step. Every object
        // moves before any preview is drawn, so a step that holds only the
        // move undoes a move stopped at a preview exactly.
        WriteWholeOrTakeBack(context, [&] {
            const bool recorded = RecordedOrWithdrawn(*context.history, [&] {
                if (alike)
                    return context.history->RecordVectorMove(layer, index, dx + shiftX, dy + shiftY, "Move Vector");
                if (moved.size() == 1)
                    return context.history->RecordVectorObject(*list.Get(moved[0]), index, moved[0], "Move Vector");
                return context.history->RecordDocument(document, "Move Vector");
            });
            if (!recorded)
                return false;
            for (const int i : moved) {
                CMangaVectorObject& object = *list.Get(i);
                if (alike) {
                    object.Offset(dx + shiftX, dy + shiftY);
                } else {
                    object.Offset(dx, dy);
                    object.Snap(s.snap, s.grid, s.zoom, s.dpi);
                }
            }
            // A failed preview keeps the old one; the geometry is what counts.
            for (const int i : moved)
                (void)list.Get(i)->RenderImage();
            return true;
        });
    }
    NotifyVectorObjectChanged(document, context.view, layer, list.GetCurrent());
    return kUpdateMoved;
}

int CommitSingle(const TEditContext& context, CMangaLayer& layer, int dx, int dy, bool snapVectors)
{
    CMangaDocument& document = *context.document;
    const int index = document.ActiveIndex();
    ResetMoveOffsets(context);
    if (!layer.visible || document.IsLockedInTree(index))
        return kUpdateNone;
    if (layer.IsVector()) {
        if (layer.objects.CurrentIndex() < 0)
            return kUpdateMoved;
        return MoveVectorObjects(context, layer, index, dx, dy, snapVectors);
    }
    if (layer.kind == kLayerText)
        MoveOneLayer(context, layer, index, dx, dy, "Move Text");
    else if (layer.IsRaster() && layer.HasEditableContent())
        MoveOneLayer(context, layer, index, dx, dy, "Move Layer");
    return kUpdateMoved;
}

// Whether the active layer's pending move is committed as its own move
// rather than with the other moving layers.
bool MovesAlone(const CMangaDocument& document, const CMangaLayer& active)
{
    return !active.IsFolder() && active.group == -1 && document.layers.SelectedCount() <= 1;
}

// Whether a move of the active layer alone goes through MoveOneLayer, the
// one that a store may cut down.
bool MovesStoreAlone(const CMangaDocument& document, const CMangaLayer& layer)
{
    return layer.visible && !document.IsLockedInTree(document.ActiveIndex()) && layer.IsRaster() &&
           layer.HasEditableContent();
}

// The layers a move of the set by (dx, dy) takes. The record keeps one move
// for every listed layer, so only layers pending exactly the active layer's
// move take part.
std::vector<int> SetMembers(const CMangaDocument& document, int dx, int dy)
{
    std::vector<int> members;
    for (int i = 0; i < document.LayerCount(); ++i) {
        const CMangaLayer& layer = *document.GetLayer(i);
        const int vx = RoundOffset(layer.GetMoveOffsetX());
        const int vy = RoundOffset(layer.GetMoveOffsetY());
        if ((vx != 0 || vy != 0) && vx == dx && vy == dy && !document.IsLockedInTree(i))
            members.push_back(i);
    }
    return members;
}

// One move for every member: the farthest each of them can take.
void ClampSetToStores(const CMangaDocument& document, const std::vector<int>& members, int& dx, int& dy)
{
    for (const int i : members)
        ClampToStore(*document.GetLayer(i), dx, dy);
}

int CommitSet(const TEditContext& context, CMangaLayer& active, int dx, int dy)
{
    CMangaDocument& document = *context.document;
    const std::vector<int> moved = SetMembers(document, dx, dy);
    ResetMoveOffsets(context);
    ClampSetToStores(document, moved, dx, dy);
    if (moved.empty() || (dx == 0 && dy == 0))
        return kUpdateMoved;
    // Every moved store is made before the step: memory running out for
    // any leaves every layer and the undo list as they were. Then all move
    // at once, with nothing left to fail, before any level or preview is
    // drawn.
    std::vector<TMovedContent> aside(moved.size());
    for (std::size_t k = 0; k < moved.size(); ++k)
        if (!document.GetLayer(moved[k])->MoveContentAside(dx, dy, aside[k]))
            throw std::bad_alloc();
    // Taken before the move: the record keeps where each store lies now.
    RecordWholeOrThrow(*context.history,
                       [&] { return context.history->RecordLayersOffset(document, moved, dx, dy, "Move Layers"); });
    for (std::size_t k = 0; k < moved.size(); ++k) {
        CMangaLayer& layer = *document.GetLayer(moved[k]);
        layer.TakeMovedContent(aside[k]);
        // Every object moves with its layer, selected or not.
        if (layer.IsVector())
            for (int i = 0; i < layer.objects.Count(); ++i)
                layer.objects.Get(i)->Offset(dx, dy);
    }
    for (const int i : moved) {
        CMangaLayer& layer = *document.GetLayer(i);
        if (layer.IsVector()) {
            for (int k = 0; k < layer.objects.Count(); ++k)
                (void)layer.objects.Get(k)->RenderImage();
            NotifyVectorObjectChanged(document, context.view, layer, nullptr);
        } else if (layer.IsRaster()) {
            layer.RebuildLevels();
            NotifyLayerChanged(document, layer, true);
        }
    }
    NotifyLayerChanged(document, active, true);
    return kUpdateMoved;
}

} // namespace

int CommitLayerMove(const TEditContext& context, bool snapVectors)
{
    CMangaDocument& document = *context.document;
    CMangaLayer* active = document.ActiveLayer();
    if (!active)
        return kUpdateNone;
    const int dx = RoundOffset(active->GetMoveOffsetX());
    const int dy = RoundOffset(active->GetMoveOffsetY());
    if (dx == 0 && dy == 0)
        return UpdateFlags::CHILD;
    return MovesAlone(document, *active) ? CommitSingle(context, *active, dx, dy, snapVectors)
                                         : CommitSet(context, *active, dx, dy);
}

TMoveReach PendingMoveReach(const TEditContext& context)
{
    TMoveReach reach;
    const CMangaDocument& document = *context.document;
    const CMangaLayer* active = document.ActiveLayer();
    if (!active)
        return reach;
    reach.askedX = reach.movedX = RoundOffset(active->GetMoveOffsetX());
    reach.askedY = reach.movedY = RoundOffset(active->GetMoveOffsetY());
    if (reach.askedX == 0 && reach.askedY == 0)
        return reach;
    if (!MovesAlone(document, *active))
        ClampSetToStores(document, SetMembers(document, reach.askedX, reach.askedY), reach.movedX, reach.movedY);
    else if (MovesStoreAlone(document, *active))
        ClampToStore(*active, reach.movedX, reach.movedY);
    return reach;
}

int CommitLayerMoveAndReset(const TEditContext& context, bool snapVectors)
{
    const int flags = CommitLayerMove(context, snapVectors);
    ResetMoveOffsets(context);
    return flags;
}

TMoveReach MoveLayersBy(const TEditContext& context, int dx, int dy)
{
    const double offset[2] = {static_cast<double>(dx), static_cast<double>(dy)};
    AddMoveOffsetToMovingLayers(context, offset);
    TMoveReach reach;
    // The offsets added go again when the move runs out of memory, which
    // leaves every layer where it was.
    try {
        reach = PendingMoveReach(context);
        (void)CommitLayerMove(context, false);
    } catch (const std::bad_alloc&) {
        ResetMoveOffsets(context);
        throw;
    }
    ResetMoveOffsets(context);
    return reach;
}

TMoveReach AlignLayers(const TEditContext& context, int position)
{
    if (EditingRefused(context) || !context.history)
        return {};
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    const int index = document.ActiveIndex();
    if (!layer || !layer->visible || document.IsLockedInTree(index))
        return {};
    if (layer->IsFolder()) {
        TRect bounds;
        document.GetFolderContentBounds(bounds, true);
        if (bounds.width <= 0 || bounds.height <= 0)
            return {};
        int x = -bounds.x;
        int y = -bounds.y;
        AlignOffset(document, bounds, &x, &y, position);
        return MoveLayersBy(context, x, y);
    }
    const TRect bounds = layer->GetContentBounds();
    if (bounds.width <= 0 || bounds.height <= 0)
        return {};
    if (layer->IsRaster()) {
        int x = -bounds.x;
        int y = -bounds.y;
        AlignOffset(document, bounds, &x, &y, position);
        x -= layer->ofsx;
        y -= layer->ofsy;
        if (x != 0 || y != 0)
            return MoveOneLayer(context, *layer, index, x, y, "Align Layer");
    } else if (layer->kind == kLayerText) {
        int x = 0;
        int y = 0;
        AlignOffset(document, bounds, &x, &y, position);
        x -= layer->tofsx;
        y -= layer->tofsy;
        if (x != 0 || y != 0)
            return MoveOneLayer(context, *layer, index, x, y, "Align Text");
    }
    return {};
}

} // namespace vorn
