#include "engine/history/layer_offset_records.h"

#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/history/history_payloads.h"
#include "engine/history/history_record.h"
#include "engine/history/manga_history.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace vorn {
namespace {

// Where a layer's store lies in the document: its origin and size.
TRect PlacementOf(const CMangaLayer& layer)
{
    return TRect(layer.ofsx, layer.ofsy, layer.GetWidth(), layer.GetHeight());
}

std::vector<TRect> PlacementsOf(const CMangaDocument& document, const std::vector<std::int32_t>& indices, bool* ok)
{
    std::vector<TRect> out;
    out.reserve(indices.size());
    for (std::int32_t i : indices) {
        const CMangaLayer* layer = document.GetLayer(i);
        if (!layer)
            *ok = false;
        out.push_back(layer ? PlacementOf(*layer) : TRect());
    }
    return out;
}

// The content of a store whose origin lies at (ofsx, ofsy), in document
// pixels; null when it has none.
template <class TStore>
TRect ContentInDocument(const TStore& store, int ofsx, int ofsy)
{
    TRect b;
    b.SetIntersection(store.ContentBounds(), TRect(0, 0, store.width, store.height));
    if (b.width <= 0 || b.height <= 0)
        return TRect();
    b.x += ofsx;
    b.y += ofsy;
    return b;
}

template <class TStore>
TStore& StoreOf(TMovedContent& moved);
template <>
TiledImage32& StoreOf<TiledImage32>(TMovedContent& moved)
{
    return moved.store32;
}
template <>
TiledImage8& StoreOf<TiledImage8>(TMovedContent& moved)
{
    return moved.store8;
}
template <>
TiledImage1& StoreOf<TiledImage1>(TMovedContent& moved)
{
    return moved.store1;
}

// The moved content put into a store of the recorded placement g, the
// content keeping its document position; all aside. Refused when some
// content would fall outside it.
template <class TStore>
bool PlaceAside(TMovedContent& moved, const TRect& g)
{
    if (TRect(moved.ofsx, moved.ofsy, moved.width, moved.height).Equals(g))
        return true;
    TStore& store = StoreOf<TStore>(moved);
    const TRect content = ContentInDocument(store, moved.ofsx, moved.ofsy);
    const TRect target(content.x - g.x, content.y - g.y, content.width, content.height);
    if (!content.IsNull() && !TRect(0, 0, g.width, g.height).ContainsRect(target))
        return false;
    TMovedContent placed;
    TStore& to = StoreOf<TStore>(placed);
    to.defaultFill = store.defaultFill;
    if (!placed.store32.Resize(g.width, g.height) || !placed.store8.Resize(g.width, g.height)
        || !placed.store1.Resize(g.width, g.height))
        return false;
    if (!content.IsNull()) {
        typename TStore::PaintOp copy;
        (void)to.BlitRect(copy, target.x, target.y, store, content.x - moved.ofsx, content.y - moved.ofsy,
                          content.width, content.height);
    }
    to.CompactAll();
    moved.store32.SwapContent(placed.store32);
    moved.store8.SwapContent(placed.store8);
    moved.store1.SwapContent(placed.store1);
    moved.width = g.width;
    moved.height = g.height;
    moved.ofsx = g.x;
    moved.ofsy = g.y;
    return true;
}

// ApplyOffset made aside and checked: the content must land moved by
// exactly (dx, dy), then the store takes the recorded placement. Nothing of
// the layer changes here; false when the move cannot be had.
template <class TStore>
bool PrepareRasterMove(const CMangaLayer& layer, const TStore& store, int dx, int dy, const TRect* placement,
                       TMovedContent& moved)
{
    TRect expected = ContentInDocument(store, layer.ofsx, layer.ofsy);
    if (!expected.IsNull()) {
        expected.x += dx;
        expected.y += dy;
    }
    // Moved too far for any store, the pixels would stay where they are.
    if (!layer.MoveContentAside(dx, dy, moved) || !moved.stores)
        return false;
    if (!ContentInDocument(StoreOf<TStore>(moved), moved.ofsx, moved.ofsy).Equals(expected))
        return false;
    return !placement || PlaceAside<TStore>(moved, *placement);
}

// The layer's move made aside into `moved`; kinds without a store of their
// own need nothing made. False when the move cannot be had.
bool PrepareMove(const CMangaLayer& layer, int dx, int dy, const TRect* placement, TMovedContent& moved)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return PrepareRasterMove(layer, layer.store32, dx, dy, placement, moved);
    case kLayer8bpp:
        return PrepareRasterMove(layer, layer.store8, dx, dy, placement, moved);
    case kLayer1bpp:
        return PrepareRasterMove(layer, layer.store1, dx, dy, placement, moved);
    default:
        return true;
    }
}

// The move prepared by PrepareMove put in the layer's place. A text layer
// moves its text offset; folders have nothing to move; a lone vector layer
// moves through its own object records, one moved with others carries its
// objects along. Cannot fail: the levels are derived, and memory running
// out for them must not throw past a move that landed, which an undo run
// again would move a second time.
void TakeMove(CMangaLayer& layer, int dx, int dy, TMovedContent& moved, bool withObjects) noexcept
{
    switch (layer.kind) {
    case kLayer32bpp:
    case kLayer8bpp:
    case kLayer1bpp:
        try {
            layer.TakeMovedContent(moved);
            layer.RebuildLevels();
        } catch (const std::bad_alloc&) {
        }
        break;
    case kLayerText:
        layer.tofsx += dx;
        layer.tofsy += dy;
        break;
    default:
        if (withObjects && layer.IsVector())
            for (int i = 0; i < layer.objects.Count(); ++i)
                layer.objects.Get(i)->Offset(dx, dy);
        break;
    }
}

// What the document derives from a moved layer, owed when memory runs out.
void NotifyMoved(CMangaDocument& document, CMangaLayer& layer, bool all, bool active) noexcept
{
    try {
        if (all)
            NotifyLayerChangedAll(document, layer);
        else
            NotifyLayerChanged(document, layer, active);
    } catch (const std::bad_alloc&) {
        document.InvalidateAllCompositeTiles();
        document.MarkAllDirty();
    }
}

} // namespace

bool CMangaHistory::RecordLayerOffset(const CMangaLayer& layer, int layerIndex, int dx, int dy,
                                      const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerOffset, name);
    rec->args[0] = layerIndex;
    rec->args[1] = dx;
    rec->args[2] = dy;
    const bool held = Filled([&] { rec->storeRects.assign(1, PlacementOf(layer)); });
    Commit();
    return held;
}

bool CMangaHistory::RecordLayersOffset(const CMangaDocument& document, const std::vector<int>& indices, int dx,
                                       int dy, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayersOffset, name);
    rec->args[1] = dx;
    rec->args[2] = dy;
    bool ok = true;
    const bool held = Filled([&] {
        rec->list.assign(indices.begin(), indices.end());
        rec->storeRects = PlacementsOf(document, rec->list, &ok);
    });
    Commit();
    return held;
}

bool CaptureLayerOffsetRedo(const CMangaDocument& document, const THistoryRecord& u, THistoryRecord& r)
{
    r.args[1] = u.args[1];
    r.args[2] = u.args[2];
    bool ok = true;
    if (u.kind == kHistoryLayerOffset) {
        r.args[0] = u.args[0];
        r.storeRects = PlacementsOf(document, {u.args[0]}, &ok);
    } else {
        r.list = u.list;
        r.storeRects = PlacementsOf(document, r.list, &ok);
    }
    return ok;
}

bool RestoreLayerOffset(int direction, const THistoryRecord& r, CMangaDocument& document)
{
    const int dx = direction == 0 ? -r.args[1] : r.args[1];
    const int dy = direction == 0 ? -r.args[2] : r.args[2];
    if (r.kind == kHistoryLayerOffset) {
        CMangaLayer* layer = document.GetLayer(r.args[0]);
        if (!layer)
            return false;
        TMovedContent moved;
        if (!PrepareMove(*layer, dx, dy, r.storeRects.empty() ? nullptr : &r.storeRects[0], moved))
            return false;
        TakeMove(*layer, dx, dy, moved, false);
        NotifyMoved(document, *layer, true, true);
        return true;
    }
    // Every layer's move is made before the first lands: memory running out
    // leaves all of them where they were, not some moved back and some not.
    bool ok = true;
    const int active = document.ActiveIndex();
    std::vector<std::unique_ptr<TMovedContent>> moves(r.list.size());
    for (std::size_t k = 0; k < r.list.size(); ++k) {
        const CMangaLayer* layer = document.GetLayer(r.list[k]);
        if (!layer)
            continue;
        moves[k] = std::make_unique<TMovedContent>();
        if (!PrepareMove(*layer, dx, dy, k < r.storeRects.size() ? &r.storeRects[k] : nullptr, *moves[k]))
            return false;
    }
    for (std::size_t k = 0; k < r.list.size(); ++k) {
        CMangaLayer* layer = document.GetLayer(r.list[k]);
        if (!layer) {
            ok = false;
            continue;
        }
        TakeMove(*layer, dx, dy, *moves[k], true);
    }
    // Only the active layer has a backup to take again, and only its move
    // marks the whole canvas dirty.
    for (std::size_t k = 0; k < r.list.size(); ++k)
        if (CMangaLayer* layer = document.GetLayer(r.list[k]))
            NotifyMoved(document, *layer, false, r.list[k] == active);
    return ok;
}

} // namespace vorn
