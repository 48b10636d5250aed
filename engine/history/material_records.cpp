#include "engine/history/material_records.h"

#include "engine/document/canvas_link.h"
#include "engine/document/manga_document.h"
#include "engine/history/history_payloads.h"
#include "engine/history/history_record.h"
#include "engine/history/manga_history.h"

#include <new>

namespace vorn {
namespace {

// The item's kind, colour and the placement fields of its kind. A polygon's
// corner count goes in args[3] before the corners, so that corners memory
// ran out for read as missing rather than as a polygon without corners.
void StoreItem(THistoryRecord& rec, const CMangaMaterial& item)
{
    const TMaterialState& s = item.state;
    rec.args[2] = item.type;
    rec.args[3] = static_cast<std::int32_t>(s.points.Size());
    rec.materialColor = static_cast<std::int32_t>(s.color);
    switch (item.type) {
    case kMaterialBitmap:
        rec.values[0] = s.x;
        rec.values[1] = s.y;
        rec.values[2] = s.mulx;
        rec.values[3] = s.muly;
        rec.values[4] = s.rot;
        break;
    case kMaterialFrameRect:
        rec.values[0] = s.x0;
        rec.values[1] = s.y0;
        rec.values[2] = s.x1;
        rec.values[3] = s.y1;
        rec.values[4] = s.fw;
        break;
    case kMaterialFramePoly:
        rec.values[0] = s.fw;
        rec.points = s.points;
        break;
    default:
        break;
    }
}

// The state a record holds for an item of its kind.
TMaterialState StateOf(const THistoryRecord& r)
{
    TMaterialState s;
    switch (r.args[2]) {
    case kMaterialBitmap:
        s.x = r.values[0];
        s.y = r.values[1];
        s.mulx = r.values[2];
        s.muly = r.values[3];
        s.rot = r.values[4];
        break;
    case kMaterialFrameRect:
        s.x0 = r.values[0];
        s.y0 = r.values[1];
        s.x1 = r.values[2];
        s.y1 = r.values[3];
        s.fw = static_cast<int>(r.values[4]);
        s.color = static_cast<TBpp32>(r.materialColor);
        break;
    case kMaterialFramePoly:
        s.points = r.points;
        s.fw = static_cast<int>(r.values[0]);
        s.color = static_cast<TBpp32>(r.materialColor);
        break;
    default:
        break;
    }
    return s;
}

void CopyArgs(const THistoryRecord& u, THistoryRecord& r)
{
    for (int i = 0; i < 4; ++i)
        r.args[i] = u.args[i];
}

// The recorded item put into the list at index (-1 appends); false when the
// record's kind or pixels are missing.
bool InsertItem(CMangaMaterialList& list, int index, const THistoryRecord& r)
{
    const TMaterialState s = StateOf(r);
    switch (r.args[2]) {
    case kMaterialBitmap: {
        // Tile for tile, the item then taking the copy's tiles: a plain copy
        // of the picture on the way would take four bytes a pixel even where
        // the record holds only fill values.
        TiledImage32 pixels;
        if (!r.image32 || !pixels.Assign(*r.image32))
            return false;
        if (!list.AddBitmapTakingTiles(pixels, s, false))
            return false;
        // Where an insert at the index would have put it, current and
        // alone selected there.
        (void)list.items.Move(index, list.Count() - 1);
        return true;
    }
    case kMaterialFrameRect:
    case kMaterialFramePoly: {
        const int before = list.Count();
        list.InsertFrame(index, s, r.args[2] == kMaterialFrameRect, false);
        return list.Count() != before;
    }
    default:
        return false;
    }
}

bool ApplyState(CMangaMaterialList& list, const THistoryRecord& r)
{
    if (!list.items.list.IsIndex(r.args[1]))
        return false;
    list.items.SelectOnly(r.args[1]);
    CMangaMaterial& item = *list.Get(r.args[1]);
    const TMaterialState s = StateOf(r);
    switch (r.args[2]) {
    case kMaterialBitmap:
        item.SetPlacement(s.x, s.y, s.mulx, s.muly, s.rot);
        return true;
    case kMaterialFrameRect:
        item.SetFrameRect(s.x0, s.y0, s.x1, s.y1, s.fw);
        item.state.color = s.color;
        return true;
    case kMaterialFramePoly:
        item.SetFramePolygon(s.points, s.fw);
        item.state.color = s.color;
        return true;
    default:
        return false;
    }
}

} // namespace

bool CMangaHistory::RecordMaterialAdded(const CMangaLayer& layer, int layerIndex, const TiledImage32& image,
                                        const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryMaterialAdded, name);
    rec->args[0] = layerIndex;
    rec->args[1] = layer.materials.items.CurrentIndex();
    bool held = true;
    if (const CMangaMaterial* item = layer.materials.GetCurrent()) {
        // A frame is put back from its placement alone.
        if (item->type == kMaterialBitmap)
            held = CopyOf(rec->image32, image);
        held = Filled([&] { StoreItem(*rec, *item); }) && held;
    }
    Commit();
    return held;
}

bool CMangaHistory::RecordMaterialDeleted(const CMangaLayer& layer, int layerIndex, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryMaterialDeleted, name);
    rec->args[0] = layerIndex;
    rec->args[1] = layer.materials.items.CurrentIndex();
    bool held = true;
    if (const CMangaMaterial* item = layer.materials.GetCurrent())
        held = (item->type != kMaterialBitmap || CopyOf(rec->image32, item->image)) &&
               Filled([&] { StoreItem(*rec, *item); });
    Commit();
    return held;
}

bool CMangaHistory::RecordMaterialState(const CMangaLayer& layer, int layerIndex, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryMaterialState, name);
    rec->args[0] = layerIndex;
    rec->args[1] = layer.materials.items.CurrentIndex();
    bool held = true;
    if (const CMangaMaterial* item = layer.materials.GetCurrent())
        held = Filled([&] { StoreItem(*rec, *item); });
    Commit();
    return held;
}

void CMangaHistory::RecordMaterialOrder([[maybe_unused]] const CMangaLayer& layer, int layerIndex, int oldPosition,
                                        int newPosition, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryMaterialOrder, name);
    rec->args[0] = layerIndex;
    rec->args[1] = oldPosition;
    rec->args[2] = newPosition;
    Commit();
}

bool CaptureMaterialRedo(const CMangaDocument& document, const THistoryRecord& u, THistoryRecord& r)
{
    CopyArgs(u, r);
    switch (u.kind) {
    case kHistoryMaterialAdded:
        for (int i = 0; i < 5; ++i)
            r.values[i] = u.values[i];
        r.materialColor = u.materialColor;
        r.points = u.points;
        return !u.image32 || CopyOf(r.image32, *u.image32);
    case kHistoryMaterialDeleted:
        for (int i = 0; i < 5; ++i)
            r.values[i] = u.values[i];
        r.materialColor = u.materialColor;
        return true;
    case kHistoryMaterialState: {
        const CMangaLayer* layer = document.GetLayer(u.args[0]);
        const CMangaMaterial* item = layer ? layer->materials.Get(u.args[1]) : nullptr;
        if (!item)
            return false;
        StoreItem(r, *item);
        r.args[2] = u.args[2];
        return true;
    }
    default:
        return true;
    }
}

bool MaterialRecordRestorable(int direction, const THistoryRecord& r, const CMangaDocument& document)
{
    const CMangaLayer* layer = document.GetLayer(r.args[0]);
    if (!layer)
        return false;
    const auto& items = layer->materials.items.list;
    // An added item's undo and a deleted one's redo take it out; the other
    // two put it in from the record, a picture from its pixels.
    const bool takesOut = (r.kind == kHistoryMaterialAdded) == (direction == 0);
    // A kind the record can put back; a polygon with every corner it had.
    const bool knownKind = r.args[2] == kMaterialBitmap || r.args[2] == kMaterialFrameRect ||
                           (r.args[2] == kMaterialFramePoly && r.points.Size() == static_cast<std::size_t>(r.args[3]));
    switch (r.kind) {
    case kHistoryMaterialAdded:
    case kHistoryMaterialDeleted:
        if (takesOut)
            return items.IsIndex(r.args[1]);
        return knownKind && (r.args[2] != kMaterialBitmap || r.image32 != nullptr);
    case kHistoryMaterialState:
        return knownKind && items.IsIndex(r.args[1]);
    case kHistoryMaterialOrder:
        return items.IsIndex(r.args[1]) && items.IsIndex(r.args[2]);
    default:
        return true;
    }
}

bool RestoreMaterial(int direction, const THistoryRecord& r, CMangaDocument& document, ICanvasLink* view)
{
    CMangaLayer* layer = document.GetLayer(r.args[0]);
    if (!layer)
        return false;
    CMangaMaterialList& list = layer->materials;
    bool ok = true;
    switch (r.kind) {
    case kHistoryMaterialAdded:
        if (direction == 0) {
            ok = list.items.list.IsIndex(r.args[1]);
            list.items.RemoveAt(r.args[1]);
            // The item below takes the current place; it is selected too.
            list.items.SyncSelection();
        } else {
            if (list.HasItems())
                list.items.SelectOnly(r.args[1]);
            ok = InsertItem(list, -1, r);
        }
        break;
    case kHistoryMaterialDeleted:
        if (direction == 0) {
            ok = InsertItem(list, r.args[1], r);
        } else {
            ok = list.items.list.IsIndex(r.args[1]);
            list.items.RemoveAt(r.args[1]);
            list.items.SyncSelection();
        }
        break;
    case kHistoryMaterialState:
        ok = ApplyState(list, r);
        break;
    case kHistoryMaterialOrder: {
        const int to = direction == 0 ? r.args[1] : r.args[2];
        const int from = direction == 0 ? r.args[2] : r.args[1];
        ok = list.items.list.IsIndex(to) && list.items.list.IsIndex(from);
        if (ok) {
            (void)list.items.Move(to, from);
            list.items.SelectOnly(to);
        }
        break;
    }
    default:
        return true;
    }
    // The items already changed: memory running out while drawing them must
    // not throw past the restore, or a take-back that threw would keep its
    // step and the step's undo would remove, insert or move an item again.
    // The overlay is then marked as drawn short, to be drawn again before
    // it is next shown, as a render that could not make a tile leaves it.
    try {
        list.Render();
    } catch (const std::bad_alloc&) {
        list.overlayIncomplete = true;
    }
    document.InvalidateAllCompositeTiles();
    document.MarkAllDirty();
    if (view) {
        try {
            view->InvalidateTiles();
            view->Redraw();
        } catch (const std::bad_alloc&) {
        }
    }
    return ok;
}

} // namespace vorn
