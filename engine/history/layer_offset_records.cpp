#include "engine/history/layer_offset_records.h"

#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/history/history_payloads.h"
#include "engine/history/history_record.h"
#include "engine/history/manga_history.h"

#include <cassert>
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

// Where the content of the layer's store of kind TStore lies in the
// document once moved by (dx, dy): the offset rule keeps every pixel's
// document position but for the move.
template <class TStore>
TRect MovedContent(const CMangaLayer& layer, const TStore& store, int dx, int dy)
{
    TRect c = ContentInDocument(store, layer.ofsx, layer.ofsy);
    if (!c.IsNull()) {
        c.x += dx;
        c.y += dy;
    }
    return c;
}

// Whether content lying at `content` in the document fits a store of the
// recorded placement g.
bool FitsPlacement(const TRect& content, const TRect& g)
{
    return content.IsNull()
        || TRect(0, 0, g.width, g.height).ContainsRect(TRect(content.x - g.x, content.y - g.y, content.width,
                                                             content.height));
}

// Whether the layer's move by (dx, dy) can land whatever memory there is:
// its content stays within the largest store a move may make and within
// the recorded placement. Everything the restore refuses for a reason
// other than memory is refused here, before anything is made.
bool MoveCanLand(const CMangaLayer& layer, int dx, int dy, const TRect* placement)
{
    if (!layer.ContentMovable(dx, dy))
        return false;
    if (!placement)
        return true;
    switch (layer.kind) {
    case kLayer32bpp:
        return FitsPlacement(MovedContent(layer, layer.store32, dx, dy), *placement);
    case kLayer8bpp:
        return FitsPlacement(MovedContent(layer, layer.store8, dx, dy), *placement);
    case kLayer1bpp:
        return FitsPlacement(MovedContent(layer, layer.store1, dx, dy), *placement);
    default:
        return true;
    }
}

// The moved content put into a store of the recorded placement g, the
// content keeping its document position; all aside. MoveCanLand has found
// that the content fits g; false when memory ran out.
template <class TStore>
bool PlaceAside(TMovedContent& moved, const TRect& g)
{
    if (TRect(moved.ofsx, moved.ofsy, moved.width, moved.height).Equals(g))
        return true;
    TStore& store = StoreOf<TStore>(moved);
    const TRect content = ContentInDocument(store, moved.ofsx, moved.ofsy);
    assert(FitsPlacement(content, g));
    const TRect target(content.x - g.x, content.y - g.y, content.width, content.height);
    TMovedContent placed;
    TStore& to = StoreOf<TStore>(placed);
    to.defaultFill = store.defaultFill;
    if (!placed.store32.Resize(g.width, g.height) || !placed.store8.Resize(g.width, g.height)
        || !placed.store1.Resize(g.width, g.height))
        return false;
    if (!content.IsNull()) {
        typename TStore::PaintOp copy;
        const auto missed = to.MissedTiles();
        if (!to.BlitRect(copy, target.x, target.y, store, content.x - moved.ofsx, content.y - moved.ofsy,
                         content.width, content.height)
            || to.MissedTiles() != missed)
            return false;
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

// ApplyOffset made aside, the store then taking the recorded placement.
// Nothing of the layer changes here; MoveCanLand has passed the move, so
// false means memory ran out.
template <class TStore>
bool PrepareRasterMove(const CMangaLayer& layer, [[maybe_unused]] const TStore& store, int dx, int dy,
                       const TRect* placement, TMovedContent& moved)
{
    if (!layer.MoveContentAside(dx, dy, moved))
        return false;
    // The offset rule places every pixel moved by exactly (dx, dy).
    assert(moved.stores
           && ContentInDocument(StoreOf<TStore>(moved), moved.ofsx, moved.ofsy)
                  .Equals(MovedContent(layer, store, dx, dy)));
    return !placement || PlaceAside<TStore>(moved, *placement);
}

// The layer's move made aside into `moved`; kinds without a store of their
// own need nothing made. False when memory ran out.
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

namespace {

// The move the record makes in the direction, each named layer with the
// placement its store takes (null when the record keeps none).
template <class TVisit>
void VisitMoves(int direction, const THistoryRecord& r, TVisit&& visit)
{
    const int dx = direction == 0 ? -r.args[1] : r.args[1];
    const int dy = direction == 0 ? -r.args[2] : r.args[2];
    if (r.kind == kHistoryLayerOffset) {
        visit(r.args[0], dx, dy, r.storeRects.empty() ? nullptr : &r.storeRects[0]);
        return;
    }
    for (std::size_t k = 0; k < r.list.size(); ++k)
        visit(r.list[k], dx, dy, k < r.storeRects.size() ? &r.storeRects[k] : nullptr);
}

} // namespace

bool LayerOffsetCanLand(int direction, const THistoryRecord& r, const CMangaDocument& document)
{
    bool lands = true;
    VisitMoves(direction, r, [&](int index, int dx, int dy, const TRect* placement) {
        const CMangaLayer* layer = document.GetLayer(index);
        lands = lands && layer && MoveCanLand(*layer, dx, dy, placement);
    });
    return lands;
}

bool RestoreLayerOffset(int direction, const THistoryRecord& r, CMangaDocument& document)
{
    const int dx = direction == 0 ? -r.args[1] : r.args[1];
    const int dy = direction == 0 ? -r.args[2] : r.args[2];
    // Every layer's move is made before the first lands: memory running out
    // leaves all of them where they were, not some moved back and some not.
    // A move that can never land is refused before anything is made, so
    // that past it only memory stops the restore; a layer the document
    // lacks is passed, the others moved all the same.
    std::vector<std::unique_ptr<TMovedContent>> moves;
    std::vector<CMangaLayer*> layers;
    bool whole = true;
    bool made = true;
    VisitMoves(direction, r, [&](int index, int mx, int my, const TRect* placement) {
        CMangaLayer* layer = document.GetLayer(index);
        whole = whole && layer;
        if (!made || !layer)
            return;
        layers.push_back(layer);
        moves.push_back(std::make_unique<TMovedContent>());
        made = MoveCanLand(*layer, mx, my, placement) && PrepareMove(*layer, mx, my, placement, *moves.back());
    });
    if (!made)
        return false;
    const bool one = r.kind == kHistoryLayerOffset;
    for (std::size_t k = 0; k < layers.size(); ++k)
        TakeMove(*layers[k], dx, dy, *moves[k], !one);
    // Only the active layer has a backup to take again, and only its move
    // marks the whole canvas dirty; a lone move counts as the active one's.
    const CMangaLayer* active = document.ActiveLayer();
    for (CMangaLayer* layer : layers)
        NotifyMoved(document, *layer, one, one || layer == active);
    return whole;
}

} // namespace vorn
