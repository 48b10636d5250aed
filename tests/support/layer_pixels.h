#pragma once
// Every pixel of a store, or of the active layer's 32-bit store over the
// document, row by row, so "nothing changed" or "the same as the reference"
// is one comparison.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"

#include <cstddef>
#include <vector>

namespace vorn::test {

template <class TStore>
auto StorePixels(const TStore& store)
{
    std::vector<decltype(store.GetPixel(0, 0))> pixels;
    pixels.reserve(static_cast<std::size_t>(store.width) * store.height);
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            pixels.push_back(store.GetPixel(x, y));
    return pixels;
}

inline std::vector<TBpp32> ActiveLayerPixels(const CMangaDocument& doc)
{
    const CMangaLayer& layer = *doc.ActiveLayer();
    std::vector<TBpp32> pixels;
    pixels.reserve(static_cast<std::size_t>(doc.width) * doc.height);
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x)
            pixels.push_back(layer.store32.GetPixel(x, y));
    return pixels;
}

} // namespace vorn::test
