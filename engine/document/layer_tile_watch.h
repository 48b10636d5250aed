#pragma once
// A layer store that cannot make a tile a write needs leaves that position
// as it read before and says so only through its count of missed tiles
// (TiledImage::MissedTiles). Whoever writes a layer, or fills a whole
// document, and must know the write landed whole watches that count across
// the write.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_item.h"
#include "engine/document/selection.h"
#include "engine/document/vector_object.h"

#include <cstdint>

namespace vorn {

// The tiles the layer's stores could not make so far.
inline std::uint64_t MissedLayerTiles(const CMangaLayer& layer)
{
    return std::uint64_t{layer.store64.MissedTiles()} + layer.store32.MissedTiles() + layer.store8.MissedTiles()
        + layer.store1.MissedTiles();
}

// The same over every store of the document that holds what a file keeps:
// the layers' pixels, their image objects and bitmap materials, and the
// selection masks. Caches drawn from them are left out: a cache that missed
// a tile is drawn again.
inline std::uint64_t MissedDocumentTiles(const CMangaDocument& document)
{
    std::uint64_t missed = 0;
    for (int i = 0; i < document.LayerCount(); ++i) {
        const CMangaLayer& layer = *document.GetLayer(i);
        missed += MissedLayerTiles(layer);
        for (int k = 0; k < layer.objects.Count(); ++k) {
            const CMangaVectorObject& object = *layer.objects.Get(k);
            missed += std::uint64_t{object.image32.MissedTiles()} + object.image8.MissedTiles()
                + object.image1.MissedTiles();
        }
        for (int k = 0; k < layer.materials.Count(); ++k)
            missed += layer.materials.Get(k)->image.MissedTiles();
    }
    for (int i = 0; i < document.masks.count; ++i)
        missed += document.GetSelectionMask(i)->mask.MissedTiles();
    return missed;
}

// Whether the layer's stores missed no tile since the watch began.
class CLayerTileWatch {
public:
    explicit CLayerTileWatch(const CMangaLayer& layer) : layer_(layer), missed_(MissedLayerTiles(layer)) {}
    bool Whole() const { return MissedLayerTiles(layer_) == missed_; }

private:
    const CMangaLayer& layer_;
    std::uint64_t missed_ = 0;
};

} // namespace vorn
