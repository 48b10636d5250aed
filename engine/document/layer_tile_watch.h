#pragma once
// A layer store that cannot make a tile a write needs leaves that position
// as it read before and says so only through its count of missed tiles
// (TiledImage::MissedTiles). Whoever writes a layer and must know the write
// landed whole watches that count across the write.
#include "engine/document/manga_layer.h"

#include <cstdint>

namespace vorn {

// The tiles the layer's stores could not make so far.
inline std::uint64_t MissedLayerTiles(const CMangaLayer& layer)
{
    return std::uint64_t{layer.store32.MissedTiles()} + layer.store8.MissedTiles() + layer.store1.MissedTiles();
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
