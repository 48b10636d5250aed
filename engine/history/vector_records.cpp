#include "engine/history/vector_records.h"

#include "engine/document/canvas_link.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/history/history_payloads.h"
#include "engine/history/history_record.h"
#include "engine/history/manga_history.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace vorn {
namespace {

// A whole copy of source, or null when it could not be made whole.
CMangaVectorObject* CopyOf(const CMangaVectorObject& source, CMangaDocument* document)
{
    CMangaVectorObject* copy = new (std::nothrow) CMangaVectorObject();
    if (copy && !copy->Assign(source, document)) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

// Whether a move or turn applies to object i: visible and selected.
bool Moves(const CMangaLayer& layer, int i)
{
    return layer.objects.Get(i)->visible && layer.objects.IsSelected(i);
}

// The objects a move or turn applies to, bottom to top.
std::vector<std::int32_t> MovedObjects(const CMangaLayer& layer)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < layer.objects.Count(); ++i) {
        if (Moves(layer, i))
            out.push_back(i);
    }
    return out;
}

// Their count, kept apart from the list (as args[1]) so that a list memory
// ran out for reads as missing rather than as no object moved.
std::int32_t MovedCount(const CMangaLayer& layer)
{
    std::int32_t count = 0;
    for (int i = 0; i < layer.objects.Count(); ++i)
        count += Moves(layer, i) ? 1 : 0;
    return count;
}

void CopyVectorArgs(const THistoryRecord& u, THistoryRecord& r)
{
    for (int i = 0; i < 3; ++i)
        r.args[i] = u.args[i];
}

// Derived state of a layer whose objects were put back: its levels and the
// view. Memory running out here must not throw past the restore, whose
// objects already changed: a take-back that threw would keep its step, and
// the step's undo would move or remove them again. The composite is then
// marked to be drawn again whole.
void RefreshObjects(CMangaDocument& document, ICanvasLink* view, CMangaLayer& layer, CMangaVectorObject* object)
{
    try {
        layer.RebuildLevels();
        NotifyVectorObjectChanged(document, view, layer, object);
    } catch (const std::bad_alloc&) {
        document.InvalidateAllCompositeTiles();
        document.MarkAllDirty();
    }
}

// The object put in at index, where InsertNew would put a new one; false,
// the list as it was and the object freed, when memory ran out for its
// entry.
bool InsertMadeObject(CMangaLayer& layer, int index, std::unique_ptr<CMangaVectorObject> made,
                      CMangaVectorObject** outObject)
{
    auto& objects = layer.objects;
    const int before = objects.Count();
    const std::unique_ptr<CMangaVectorObject> placeholder(objects.InsertNew(index));
    if (!placeholder)
        return false;
    const int at = index >= 0 && index < before ? index : objects.Count() - 1;
    *outObject = made.release();
    objects.list.items[at] = *outObject;
    return true;
}

bool RestoreObjectState(const THistoryRecord& r, CMangaDocument& document, CMangaLayer& layer, ICanvasLink* view)
{
    CMangaVectorObject* object = layer.objects.Get(r.args[1]);
    if (!object || !r.object)
        return false;
    const bool ok = object->Assign(*r.object, &document);
    RefreshObjects(document, view, layer, object);
    return ok;
}

// Undo takes the object out, redo puts the recorded copy back at its place.
bool RestoreObjectAdded(int direction, const THistoryRecord& r, CMangaDocument& document, CMangaLayer& layer,
                        ICanvasLink* view)
{
    const int index = r.args[1];
    bool ok = true;
    CMangaVectorObject* object = nullptr;
    if (direction == 0) {
        ok = layer.objects.list.IsIndex(index);
        if (ok) {
            layer.objects.RemoveAt(index);
            layer.objects.SyncSelection();
            if (layer.objects.Count() > 0)
                layer.objects.SelectOnly(index - 1);
        }
    } else if (r.object) {
        // Made whole aside and only then put in: an object inserted and then
        // copied short would stay, and the redo run again would insert a
        // second one.
        std::unique_ptr<CMangaVectorObject> made(CopyOf(*r.object, &document));
        ok = made && InsertMadeObject(layer, index, std::move(made), &object);
    } else {
        ok = false;
    }
    RefreshObjects(document, view, layer, object);
    return ok;
}

// The objects moved or turned in place, which cannot fail, before anything
// that asks for memory: a take-back that threw part way would keep its step,
// and the step's undo would move the objects a second time.
bool RestoreObjectsMoved(int direction, const THistoryRecord& r, CMangaDocument& document, CMangaLayer& layer,
                         ICanvasLink* view)
{
    const int sign = direction == 0 ? -1 : 1;
    bool ok = true;
    for (const std::int32_t i : r.list) {
        CMangaVectorObject* object = layer.objects.Get(i);
        if (!object) {
            ok = false;
            continue;
        }
        if (r.kind == kHistoryVectorMove)
            object->Offset(sign * static_cast<int>(r.values[0]), sign * static_cast<int>(r.values[1]));
        else
            object->RotatePoints(sign * r.values[0], r.values[1], r.values[2]);
    }
    // A failed preview keeps the old one, as does one memory ran out for;
    // the geometry is what counts. The selection marks are the panel's.
    for (const std::int32_t i : r.list) {
        try {
            if (CMangaVectorObject* object = layer.objects.Get(i))
                (void)object->RenderImage();
        } catch (const std::bad_alloc&) {
        }
    }
    try {
        layer.SelectObjects(std::vector<int>(r.list.begin(), r.list.end()));
    } catch (const std::bad_alloc&) {
    }
    RefreshObjects(document, view, layer, nullptr);
    // A list memory ran out for while it was recorded moved too few.
    return ok && r.list.size() == static_cast<std::size_t>(r.args[1]);
}

} // namespace

bool CMangaHistory::RecordVectorObject(const CMangaVectorObject& object, int layerIndex, int objectIndex,
                                       const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryVectorObject, name);
    rec->args[0] = layerIndex;
    rec->args[1] = objectIndex;
    rec->object = CopyOf(object, object.document);
    Commit();
    return rec->object != nullptr;
}

void CMangaHistory::RecordVectorAdded(int layerIndex, int objectIndex, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryVectorAdded, name);
    rec->args[0] = layerIndex;
    rec->args[1] = objectIndex;
    Commit();
}

bool CMangaHistory::RecordVectorMove(const CMangaLayer& layer, int layerIndex, double dx, double dy,
                                     const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryVectorMove, name);
    rec->args[0] = layerIndex;
    rec->values[0] = dx;
    rec->values[1] = dy;
    rec->args[1] = MovedCount(layer);
    const bool held = Filled([&] { rec->list = MovedObjects(layer); });
    Commit();
    return held;
}

bool CMangaHistory::RecordVectorRotate(const CMangaLayer& layer, int layerIndex, double angle, double cx, double cy,
                                       const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryVectorRotate, name);
    rec->args[0] = layerIndex;
    rec->values[0] = angle;
    rec->values[1] = cx;
    rec->values[2] = cy;
    rec->args[1] = MovedCount(layer);
    const bool held = Filled([&] { rec->list = MovedObjects(layer); });
    Commit();
    return held;
}

bool CaptureVectorRedo(const CMangaDocument& document, const THistoryRecord& u, THistoryRecord& r)
{
    CopyVectorArgs(u, r);
    if (u.kind == kHistoryVectorMove || u.kind == kHistoryVectorRotate) {
        for (int i = 0; i < 3; ++i)
            r.values[i] = u.values[i];
        r.list = u.list;
        return true;
    }
    const CMangaLayer* layer = document.GetLayer(u.args[0]);
    const CMangaVectorObject* object = layer ? layer->objects.Get(u.args[1]) : nullptr;
    if (!object)
        return false;
    r.object = CopyOf(*object, object->document);
    return r.object != nullptr;
}

bool VectorRecordRestorable(int direction, const THistoryRecord& r, const CMangaDocument& document)
{
    const CMangaLayer* layer = document.GetLayer(r.args[0]);
    if (!layer)
        return false;
    switch (r.kind) {
    case kHistoryVectorObject:
        return r.object && layer->objects.Get(r.args[1]);
    case kHistoryVectorAdded:
        return direction == 0 ? layer->objects.list.IsIndex(r.args[1]) : r.object != nullptr;
    default:
        return r.list.size() == static_cast<std::size_t>(r.args[1])
               && std::all_of(r.list.begin(), r.list.end(), [&](std::int32_t i) { return layer->objects.Get(i); });
    }
}

bool RestoreVectorRecord(int direction, const THistoryRecord& r, CMangaDocument& document, ICanvasLink* view)
{
    CMangaLayer* layer = document.GetLayer(r.args[0]);
    if (!layer)
        return false;
    switch (r.kind) {
    case kHistoryVectorObject:
        return RestoreObjectState(r, document, *layer, view);
    case kHistoryVectorAdded:
        return RestoreObjectAdded(direction, r, document, *layer, view);
    default:
        return RestoreObjectsMoved(direction, r, document, *layer, view);
    }
}

} // namespace vorn
