/*
 * Captures one layer as a property copy, a tile stream of its pixels and its size, and puts them
 * back into a live or a new layer. Capture is all or nothing, since a failure ends in Free.
 * Restore instead carries on past a failed part and returns false, so a caller that must not leave
 * a live layer half restored uses RestoreAside and checks *whole.
 */
#include "engine/history/layer_snapshot.h"

#include "engine/document/manga_layer.h"
#include "engine/history/tile_stream.h"
#include "engine/support/memory.h"

#include <memory>
#include <new>

namespace vorn {
namespace {

// A stream of the store over the bounds of its occupied tiles; null when
// memory ran out.
template <class TStore, class TWrite>
TTileStream* StreamOfOccupiedTiles(const TStore& store, std::int32_t compression, TWrite write)
{
    auto* stream = new (std::nothrow) TTileStream(compression);
    if (!stream)
        return nullptr;
    const TRect bounds = store.TileBounds();
    // A stream that was only partly written is deleted, so a non-null result is complete.
    if (!(stream->*write)(store, &bounds, 0, 0)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

} // namespace

bool TLayerSnapshot::Capture(const CMangaLayer& live, CMangaDocument* owner)
{
    Free();
    layer = new (std::nothrow) CMangaLayer();
    if (!layer)
        return false;
    bool ok = layer->CopyProperties(live, owner);
    switch (live.kind) {
    case kLayer1bpp:
        tiles1 = StreamOfOccupiedTiles(live.store1, compression, &TTileStream::Write1);
        // Joining with ok keeps an earlier CopyProperties failure from being overwritten by a good
        // stream.
        ok = tiles1 != nullptr && ok;
        break;
    case kLayer8bpp:
        tiles8 = StreamOfOccupiedTiles(live.store8, compression, &TTileStream::Write8);
        ok = tiles8 != nullptr && ok;
        break;
    case kLayer32bpp:
    case kLayerText:
        tiles32 = StreamOfOccupiedTiles(live.store32, compression, &TTileStream::Write32);
        ok = tiles32 != nullptr && ok;
        break;
    default:
        break;
    }
    // A copy short of the layer's material items would restore the layer
    // without them.
    if (ok && live.materials.HasItems())
        ok = layer->materials.Assign(live.materials);
    if (!ok) {
        Free();
        return false;
    }
    width = live.GetWidth();
    height = live.GetHeight();
    // Counted from the live layer, not the copy, so that HoldsEveryItem has something independent
    // to compare with.
    materialCount = live.materials.Count();
    return true;
}

bool TLayerSnapshot::Restore(CMangaLayer& live, CMangaDocument* document) const
{
    if (!layer)
        return false;
    bool ok = live.CopyProperties(*layer, document) && HoldsEveryItem();
    // The call stands before && so that it runs even after an earlier failure; the size must be
    // set before the streams fill the stores.
    ok = live.Resize(width, height) && ok;
    if (layer->materials.HasItems())
        ok = live.materials.Assign(layer->materials) && ok;
    else
        live.materials.Clear();
    switch (live.kind) {
    case kLayer1bpp:
        ok = tiles1 && tiles1->Restore1(live.store1) && ok;
        break;
    case kLayer8bpp:
        ok = tiles8 && tiles8->Restore8(live.store8) && ok;
        break;
    case kLayer32bpp:
    case kLayerText:
        ok = tiles32 && tiles32->Restore32(live.store32) && ok;
        break;
    default:
        // No pixels were written for these kinds, so there are no levels to rebuild.
        return ok;
    }
    live.RebuildLevels();
    return ok;
}

// When null is returned *whole has not been written, so test the pointer first.
CMangaLayer* TLayerSnapshot::RestoreAside(CMangaDocument& document, bool* whole) const
{
    std::unique_ptr<CMangaLayer> made(new (std::nothrow) CMangaLayer());
    if (!made)
        return nullptr;
    made->document = &document;
    *whole = Restore(*made, &document);
    return made.release();
}

bool TLayerSnapshot::HoldsEveryItem() const
{
    return layer && layer->materials.Count() == materialCount;
}

void TLayerSnapshot::Free()
{
    DeleteOwned(layer);
    DeleteOwned(tiles32);
    DeleteOwned(tiles8);
    DeleteOwned(tiles1);
    materialCount = 0;
}

std::int64_t TLayerSnapshot::MemorySize() const
{
    return StreamBytes(tiles32) + StreamBytes(tiles8) + StreamBytes(tiles1) + (layer ? layer->MemoryUse() : 0);
}

} // namespace vorn
