#include "engine/history/layer_offset_records.h"

#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/history/history_payloads.h"
#include "engine/history/history_record.h"
#include "engine/history/manga_history.h"

#include <cstddef>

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

template <class TStore>
TRect ContentInDocument(const CMangaLayer& layer, const TStore& store)
{
    TRect b;
    b.SetIntersection(store.ContentBounds(), TRect(0, 0, store.width, store.height));
    if (b.width <= 0 || b.height <= 0)
        return TRect();
    b.x += layer.ofsx;
    b.y += layer.ofsy;
    return b;
}

// The store moved into one of the recorded placement, the content keeping
// its document position. Refused when some content would fall outside it.
template <class TStore>
bool PlaceStore(CMangaLayer& layer, TStore& store, const TRect& g)
{
    if (PlacementOf(layer).Equals(g))
        return true;
    const TRect content = ContentInDocument(layer, store);
    const TRect target(content.x - g.x, content.y - g.y, content.width, content.height);
    if (!content.IsNull() && !TRect(0, 0, g.width, g.height).ContainsRect(target))
        return false;
    TStore placed;
    if (!placed.Resize(g.width, g.height))
        return false;
    if (!content.IsNull()) {
        typename TStore::PaintOp copy;
        (void)placed.BlitRect(copy, target.x, target.y, store, content.x - layer.ofsx, content.y - layer.ofsy,
                              content.width, content.height);
    }
    placed.CompactAll();
    if (!layer.SetSize(g.width, g.height) || !store.Assign(placed))
        return false;
    layer.ofsx = g.x;
    layer.ofsy = g.y;
    layer.RebuildLevels();
    return true;
}

// ApplyOffset, checked: the content must land moved by exactly (dx, dy),
// then the store takes the recorded placement.
template <class TStore>
bool MoveRaster(CMangaLayer& layer, TStore& store, int dx, int dy, const TRect* placement)
{
    TRect expected = ContentInDocument(layer, store);
    if (!expected.IsNull()) {
        expected.x += dx;
        expected.y += dy;
    }
    layer.ApplyOffset(dx, dy);
    if (!ContentInDocument(layer, store).Equals(expected))
        return false;
    return !placement || PlaceStore(layer, store, *placement);
}

bool MoveLayer(CMangaLayer& layer, int dx, int dy, const TRect* placement)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return MoveRaster(layer, layer.store32, dx, dy, placement);
    case kLayer8bpp:
        return MoveRaster(layer, layer.store8, dx, dy, placement);
    case kLayer1bpp:
        return MoveRaster(layer, layer.store1, dx, dy, placement);
    case kLayerText:
        layer.ApplyOffset(dx, dy);
        return true;
    default:
        // Folders have nothing to move; a lone vector layer moves through
        // its own object records.
        return true;
    }
}

// A vector layer moved with others carries its objects along; they have no
// store to place.
void OffsetObjects(CMangaLayer& layer, int dx, int dy)
{
    for (int i = 0; i < layer.objects.Count(); ++i)
        layer.objects.Get(i)->Offset(dx, dy);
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
        const bool ok = MoveLayer(*layer, dx, dy, r.storeRects.empty() ? nullptr : &r.storeRects[0]);
        NotifyLayerChangedAll(document, *layer);
        return ok;
    }
    bool ok = true;
    const int active = document.ActiveIndex();
    for (std::size_t k = 0; k < r.list.size(); ++k) {
        CMangaLayer* layer = document.GetLayer(r.list[k]);
        if (!layer)
            continue;
        if (layer->IsVector())
            OffsetObjects(*layer, dx, dy);
        else
            ok = MoveLayer(*layer, dx, dy, k < r.storeRects.size() ? &r.storeRects[k] : nullptr) && ok;
        // Only the active layer has a backup to take again, and only its
        // move marks the whole canvas dirty.
        NotifyLayerChanged(document, *layer, r.list[k] == active);
    }
    return ok;
}

} // namespace vorn
