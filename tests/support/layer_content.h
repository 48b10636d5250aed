#pragma once
// The painted part of a layer's 32-bit store: where it sits on the page
// (store bounds plus the layer's offset) and its pixels row by row, so that
// "moved by exactly this much" and "left as it was" are one comparison each,
// however far out of the canvas the content lies.
#include "engine/document/manga_layer.h"

#include <QRect>

#include <vector>

namespace vorn::test {

struct LayerContent {
    QRect at;
    std::vector<TBpp32> pixels;
    bool operator==(const LayerContent& o) const { return at == o.at && pixels == o.pixels; }
};

inline LayerContent ContentOf(const CMangaLayer& layer)
{
    LayerContent c;
    const TRect b = layer.store32.ContentBounds();
    c.at = QRect(b.x + layer.ofsx, b.y + layer.ofsy, b.width, b.height);
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            c.pixels.push_back(layer.store32.GetPixel(x, y));
    return c;
}

} // namespace vorn::test
