/*
 * Frees, measures and exchanges the payloads of a history record. Size estimates come from tile
 * counts and the payloads' own figures, with absent payloads counting 0, so any kind of record can
 * be measured the same way. Held tiles are shared through reference counts, unlike the raw
 * pointers, which belong to one record at a time.
 */
#include "engine/history/history_record.h"

#include "engine/document/vector_object.h"
#include "engine/history/tile_stream.h"
#include "engine/image/tile_memory.h"
#include "engine/support/memory.h"

#include <cassert>
#include <utility>

namespace vorn {
namespace {

template <class T>
std::int64_t PresentTiles(const TiledImage<T>* image)
{
    return image ? AllocatedTiles(*image) : 0;
}

// An image or text object's pixels; the shape itself is small.
std::int64_t ObjectBytes(const CMangaVectorObject* object)
{
    // A null object is normal here, as many record kinds carry none.
    if (!object)
        return 0;
    return PresentTiles(&object->image32) * 65536 + PresentTiles(&object->image8) * 16384
         + PresentTiles(&object->image1) * 2048;
}

} // namespace

void THistoryRecord::Clear()
{
    kind = 0;
    DeleteOwned(image32);
    DeleteOwned(image8);
    DeleteOwned(mask8);
    DeleteOwned(image1);
    DeleteOwned(tiles32);
    DeleteOwned(tiles8);
    DeleteOwned(tiles1);
    // Gives up this record's reference; the tiles live on while the slot's other record still
    // shares the set.
    DropHeld();
    DeleteOwned(document);
    DeleteOwned(layer);
    DeleteOwned(layer2);
    DeleteOwned(object);
    assert(!style && "payload without an owner to free it");
    name.clear();
}

std::int64_t THistoryRecord::MemorySize() const
{
    // Three 32-bit tiles and a mask of two tiles give 3 * 65536 + 2 * 16384 = 229376 bytes.
    return PresentTiles(image32) * 65536 + (PresentTiles(image8) + PresentTiles(mask8)) * 16384
         + PresentTiles(image1) * 2048 + StreamBytes(tiles32) + StreamBytes(tiles8) + StreamBytes(tiles1)
         + HeldMemorySize() + (document ? document->MemorySize() : 0) + (layer ? layer->MemorySize() : 0)
         + (layer2 ? layer2->MemorySize() : 0) + ObjectBytes(object);
}

std::int64_t THistoryRecord::HeldMemorySize() const
{
    return HeldBytes(held32.get()) + HeldBytes(held8.get()) + HeldBytes(held1.get());
}

void THistoryRecord::DropHeld()
{
    held32.reset();
    held8.reset();
    held1.reset();
}

// Ownership moves with the raw pointers, so nothing is freed here and each payload still has one
// owner. A field left out would stay behind with a record of another kind.
void THistoryRecord::SwapWith(THistoryRecord& other) noexcept
{
    using std::swap;
    swap(kind, other.kind);
    swap(name, other.name);
    swap(image32, other.image32);
    swap(image8, other.image8);
    swap(mask8, other.mask8);
    swap(image1, other.image1);
    swap(rect, other.rect);
    swap(tiles32, other.tiles32);
    swap(tiles8, other.tiles8);
    swap(tiles1, other.tiles1);
    swap(held32, other.held32);
    swap(held8, other.held8);
    swap(held1, other.held1);
    swap(document, other.document);
    swap(layer, other.layer);
    swap(layer2, other.layer2);
    swap(object, other.object);
    swap(props, other.props);
    swap(layerName, other.layerName);
    swap(style, other.style);
    swap(flags, other.flags);
    swap(list, other.list);
    swap(list2, other.list2);
    // The fixed arrays, args and values, are swapped element by element.
    swap(args, other.args);
    swap(values, other.values);
    swap(points, other.points);
    swap(materialColor, other.materialColor);
    swap(selectionShape, other.selectionShape);
    swap(transform, other.transform);
    swap(storeRects, other.storeRects);
}

} // namespace vorn
