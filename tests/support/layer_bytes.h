#pragma once
// Where a layer's store lies on the page, where its painted part lies in
// the store and a checksum of that part's pixels, of whichever depth the
// layer is: "the layer as it was" in one comparison that reads only the
// painted part, however large a store content moved far out makes.
#include "engine/document/manga_layer.h"

#include <cstdint>

namespace vorn::test {

struct TLayerBytes {
    TRect store;
    TRect content;
    std::uint64_t sum = 0;

    bool operator==(const TLayerBytes& o) const
    {
        return store == o.store && content == o.content && sum == o.sum;
    }
};

template <class TStore>
TLayerBytes BytesOf(const CMangaLayer& layer, const TStore& store)
{
    TLayerBytes b;
    b.store = TRect(layer.ofsx, layer.ofsy, store.width, store.height);
    b.content = store.ContentBounds();
    const TRect& c = b.content;
    for (int y = c.y; y < c.y + c.height; ++y)
        for (int x = c.x; x < c.x + c.width; ++x)
            b.sum = b.sum * 1099511628211ull + static_cast<std::uint64_t>(store.GetPixel(x, y)) + 1;
    return b;
}

// The store of the layer's kind; a 32-bit one for the kinds without pixels.
inline TLayerBytes BytesOf(const CMangaLayer& layer)
{
    switch (layer.kind) {
    case kLayer8bpp:
        return BytesOf(layer, layer.store8);
    case kLayer1bpp:
        return BytesOf(layer, layer.store1);
    default:
        return BytesOf(layer, layer.store32);
    }
}

} // namespace vorn::test
