#include "engine/history/history_record.h"

#include "engine/document/vector_object.h"
#include "engine/history/tile_stream.h"
#include "engine/image/tile_memory.h"
#include "engine/support/memory.h"

#include <cassert>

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

} // namespace vorn
