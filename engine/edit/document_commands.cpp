#include "engine/edit/document_commands.h"

#include "engine/document/canvas_link.h"
#include "engine/document/change_notify.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/whole_write.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/tone_tables.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/box_corners.h"
#include "engine/support/numeric.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace vorn {
namespace {

CMangaLayer* ActiveVector(const TEditContext& context)
{
    CMangaLayer* layer = context.document ? context.document->ActiveLayer() : nullptr;
    return layer && layer->IsVector() ? layer : nullptr;
}

void DocToView(const TEditContext& context, double x, double y, double& outX, double& outY)
{
    if (!context.view || !context.view->DocToViewFlat(x, y, outX, outY)) {
        outX = x;
        outY = y;
    }
}

void ViewToDoc(const TEditContext& context, double x, double y, double& outX, double& outY)
{
    if (!context.view || !context.view->ViewToDocFlat(x, y, outX, outY)) {
        outX = x;
        outY = y;
    }
}

// Sets (force) or toggles the flag; a newly set entry becomes current; the
// list never ends with nothing selected while it has entries.
void SelectEntry(TVectorObjectList& list, int i, bool force)
{
    if (i < 0 || i >= list.Count())
        return;
    const bool on = force || !list.IsSelected(i);
    list.SetSelected(i, on);
    if (on) {
        list.list.current = i;
        list.selected.current = i;
    }
    list.SyncSelection();
}

// The convex-polygon test: the point on the same side of every edge.
bool SameSideOfEveryEdge(const TPointList& p, double x, double y)
{
    const std::size_t n = p.Size();
    double previous = 0.0;
    for (std::size_t l = 0; l < n; ++l) {
        const TPointD a = p[l], b = p[(l + 1) % n];
        const double cross = (b.x - a.x) * (y - b.y) - (b.y - a.y) * (x - b.x);
        if (l > 0 && cross * previous < 0.0)
            return false;
        if (cross != 0.0)
            previous = cross;
    }
    return true;
}

bool Hits(const CMangaVectorObject& o, double x, double y)
{
    const auto inside = [&](const TRect& r) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; };
    switch (o.kind) {
    case kVectorRect:
    case kVectorEllipse:
    case kVectorRectFrame:
    case kVectorScene3D:
        return inside(o.box);
    case kVectorImage:
    case kVectorText:
        return inside(o.GetHandleRect());
    case kVectorPolygon:
    case kVectorFrame:
        return o.points.Size() >= 3 && SameSideOfEveryEdge(o.points, x, y);
    default:
        return false;
    }
}

// The active layer when it is a vector layer with a current object that may
// change; otherwise null, with `refused` what the command answers then.
CMangaLayer* EditableVectorLayer(const TEditContext& context, int& refused)
{
    refused = kUpdateNone;
    if (EditingRefused(context) || !context.history)
        return nullptr;
    CMangaLayer* layer = context.document->ActiveLayer();
    if (!layer || !layer->visible || layer->locked)
        return nullptr;
    if (!layer->IsVector() || !layer->objects.GetCurrent()) {
        refused = kUpdateMoved;
        return nullptr;
    }
    return layer;
}

} // namespace

void SelectVectorObjects(const TEditContext& context, int x, int y, int width, int height, int mode)
{
    if (EditingRefused(context))
        return;
    OrderBoxCorners(x, y, width, height);
    CMangaLayer* layer = ActiveVector(context);
    if (!layer || layer->objects.Count() == 0)
        return;
    TVectorObjectList& list = layer->objects;
    if (mode == 0) {
        bool anyVisible = false;
        for (int i = 0; i < list.Count(); ++i)
            anyVisible = anyVisible || list.Get(i)->visible;
        if (!anyVisible)
            return;
        list.ClearSelection();
    }
    const bool force = mode != 2;
    const double cx = x + width / 2, cy = y + height / 2;
    double nearest = 999999.0;
    int nearestObject = 0;
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TPointList outline = list.Get(i)->GetOutline();
        for (const TPointD& p : outline) {
            double vx, vy;
            DocToView(context, p.x, p.y, vx, vy);
            const double d = Length(vx - cx, vy - cy);
            if (d < nearest) {
                nearest = d;
                nearestObject = i;
            }
            const int ix = static_cast<int>(vx), iy = static_cast<int>(vy);
            if (ix >= x && ix < x + width && iy >= y && iy < y + height) {
                SelectEntry(list, i, force);
                break;
            }
        }
    }
    if (list.SelectedCount() > 0 && mode != 1)
        return;
    double dx, dy;
    ViewToDoc(context, x, y, dx, dy);
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (Hits(*list.Get(i), dx, dy)) {
            SelectEntry(list, i, true);
            break;
        }
    }
    if (list.SelectedCount() == 0)
        list.SelectOnly(nearestObject);
}

int RotateLayerObjects(const TEditContext& context, double cx, double cy)
{
    int refused = kUpdateNone;
    CMangaLayer* layer = EditableVectorLayer(context, refused);
    if (!layer)
        return refused;
    CMangaDocument& doc = *context.document;
    CMangaVectorObject* current = layer->objects.GetCurrent();
    const double angle = current->totalRotation;
    current->totalRotation = 0.0;
    if (angle == 0.0)
        return kUpdateNone;
    TVectorObjectList& list = layer->objects;
    if (list.SelectedCount() > 0) {
        bool path = false;
        for (int i = 0; i < list.Count(); ++i)
            path = path || (list.IsSelected(i) && list.Get(i)->visible && list.Get(i)->IsPathKind());
        if (!path)
            return kUpdateNone;
        if (!RecordedOrWithdrawn(*context.history, [&] {
                return context.history->RecordVectorRotate(*layer, doc.ActiveIndex(), angle, cx, cy, "Rotate Layer");
            })) {
            // The drag has turned the objects already: without a step they
            // are turned back, as its undo would.
            for (int i = 0; i < list.Count(); ++i)
                if (list.Get(i)->visible && list.IsSelected(i)) {
                    list.Get(i)->RotatePoints(-angle, cx, cy);
                    (void)list.Get(i)->RenderImage();
                }
            current->totalRotation = angle;
            NotifyVectorObjectChanged(doc, context.view, *layer, current);
            throw std::bad_alloc();
        }
        for (int i = 0; i < list.Count(); ++i)
            if (list.Get(i)->visible && list.IsSelected(i))
                (void)list.Get(i)->RenderImage();
    }
    NotifyVectorObjectChanged(doc, context.view, *layer, current);
    return kUpdateMoved;
}

int CenterVectorObjects(const TEditContext& context)
{
    int refused = kUpdateNone;
    CMangaLayer* layer = EditableVectorLayer(context, refused);
    if (!layer)
        return refused;
    CMangaDocument& doc = *context.document;
    TVectorObjectList& list = layer->objects;
    // The objects the painter sees selected, as a move of them records and
    // moves: a hidden one moved here would stay moved after the undo.
    std::vector<int> moved;
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsSelected(i) && list.Get(i)->visible)
            moved.push_back(i);
    double sumX = 0.0, sumY = 0.0;
    for (const int i : moved) {
        double x = 0.0, y = 0.0;
        list.Get(i)->GetCenter(&x, &y);
        sumX += x;
        sumY += y;
    }
    const double count = static_cast<double>(moved.size());
    // The objects move by whole pixels: centred to within one, they stay.
    const double dx = !moved.empty() ? doc.width / 2 - sumX / count : 0.0;
    const double dy = !moved.empty() ? doc.height / 2 - sumY / count : 0.0;
    if (static_cast<int>(dx) == 0 && static_cast<int>(dy) == 0)
        return kUpdateNone;
    // A move memory ran out in goes back with its step. Every object moves
    // before any preview is drawn, so a step that holds only the move undoes
    // a move stopped at a preview exactly.
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history, [&] {
                return context.history->RecordVectorMove(*layer, doc.ActiveIndex(), dx, dy, "Vector Centering");
            }))
            return false;
        for (const int i : moved)
            list.Get(i)->Offset(static_cast<int>(dx), static_cast<int>(dy));
        // A failed preview keeps the old one; the geometry is what counts.
        for (const int i : moved)
            (void)list.Get(i)->RenderImage();
        return true;
    });
    NotifyVectorObjectChanged(doc, context.view, *layer, list.GetCurrent());
    return kUpdateMoved;
}

int RotateOrFlipDocument(const TEditContext& context, int code, TProgressCallback progress)
{
    if (EditingRefused(context) || !context.history)
        return kUpdateNone;
    struct TCode {
        const char* name;
        int recorded;
        int operation;
    };
    static const TCode kCodes[] = {{"Rotate (Right)", 0, 0},
                                   {"Rotate (Left)", 1, 1},
                                   {"Rotate (Mirror)", 3, 2},
                                   {"Rotate (Upside Down)", 4, 3},
                                   {"Rotate (180deg)", 2, 4}};
    const CWaitCursorScope cursor;
    if (code >= 0 && code < 5) {
        // The step holds no pixels: a turn that did not happen leaves nothing
        // to put back, only the step to withdraw (an undo of it would turn).
        CTentativeStep step(*context.history);
        bool turned = false;
        try {
            context.history->RecordDocumentTransform(kCodes[code].recorded, kCodes[code].name);
            turned = context.document->RotateOrFlip(kCodes[code].operation, progress);
        } catch (const std::bad_alloc&) {
            turned = false;
        }
        if (!turned) {
            (void)context.history->WithdrawStep();
            throw std::bad_alloc();
        }
    }
    context.document->MarkModified();
    return kUpdateFlattened;
}

bool HasDeletableDrafts(const TEditContext& context)
{
    if (!context.document)
        return false;
    const CMangaDocument& doc = *context.document;
    int drafts = 0;
    for (int i = 0; i < doc.LayerCount(); ++i)
        drafts += doc.GetLayer(i)->draft != 0;
    return drafts > 0 && drafts < doc.LayerCount();
}

int DeleteDraftLayers(const TEditContext& context)
{
    if (EditingRefused(context) || !context.history || !HasDeletableDrafts(context))
        return kUpdateNone;
    CMangaDocument& doc = *context.document;
    // A layer that is no draft itself still goes with a draft folder; keep
    // the document from ending without layers.
    bool survivor = false;
    for (int i = 0; i < doc.LayerCount() && !survivor; ++i)
        survivor = !doc.IsDraftInTree(i);
    if (!survivor)
        return kUpdateNone;
    const CWaitCursorScope cursor;
    ChangeDocumentWholeOrTakeBack(context, "Delete Draft", [&] {
        if (doc.engineSettings)
            doc.engineSettings->drawSelectionOutline = false;
        for (bool found = true; found;) {
            found = false;
            for (int i = 0; i < doc.LayerCount(); ++i) {
                if (doc.GetLayer(i)->draft) {
                    doc.DeleteLayer(i);
                    found = true;
                    break;
                }
            }
        }
        return true;
    });
    doc.MarkModified();
    doc.SetActiveLayer(doc.LayerCount() - 1);
    if (doc.engineSettings)
        doc.engineSettings->drawSelectionOutline = true;
    return kUpdateFlattened;
}

int TrimToSelection(const TEditContext& context, bool option, TProgressCallback progress)
{
    if (EditingRefused(context))
        return kUpdateNone;
    CMangaDocument& doc = *context.document;
    CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!selection)
        return kUpdateNone;
    const TRect bounds = selection->mask.ContentBounds();
    // Nothing selected would crop the canvas to nothing.
    if (bounds.width <= 0 || bounds.height <= 0)
        return kUpdateNone;
    const CEngineBusyScope busy;
    if (selection->shape == kSelectionRectangle)
        selection->Clear();
    // A crop memory ran out for is partway: the caller's step puts it back.
    if (!doc.CropOrExtend(bounds, option, progress))
        throw std::bad_alloc();
    return kUpdateLayerNavi;
}

void HomogenizeLayer(const TEditContext& context, std::uint8_t value, TProgressCallback progress)
{
    if (EditingRefused(context) || !context.history)
        return;
    const CEngineBusyScope busy;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.ActiveLayer();
    // Only 8-bit layers take it; an empty one, or one homogenized to the
    // value already, changes nothing and makes no step.
    if (!layer || layer->kind != kLayer8bpp)
        return;
    CMangaSelection* selection = doc.CurrentSelectionMask();
    TFilterContext filter;
    filter.Setup8(layer->store8, layer->ofsx, layer->ofsy, SelectionInUse(selection) ? &selection->mask : nullptr,
                  progress);
    CLayerPixelStep step(*context.history, *layer, doc.ActiveIndex(), filter.work, "Layer (Homogenize)");
    HomogenizeAlpha8(filter, layer->store8, value);
    layer->store8.Compact(filter.work);
    if (step.Commit())
        NotifyLayerChanged(doc, *layer, true);
}

void ClearSelectionMask(const TEditContext& context)
{
    SelectClear(context);
}

void MarkDocumentRecovered(CMangaDocument& document, CMangaHistory& history)
{
    document.MarkModified();
    history.RecordResolution(document.dpi, document.dpi, "");
}

} // namespace vorn
