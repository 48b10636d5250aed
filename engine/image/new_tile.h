#pragma once
// Every tile of a tiled store is made here: a 128 x 128 image of class T
// whose pixels lie in a block of the tile slabs (tile_blocks.h). The
// image's own release gives the block back, so a tile may be deleted, moved
// between stores or resized wherever it goes, as any image.
#include "engine/image/tile_blocks.h"
#include "engine/image/tiled_image_traits.h"
#include "engine/support/memory.h"

#include <memory>
#include <new>

namespace vorn {

// The tile with its pixels unset, for makers that write every pixel (a
// decoder, a copy, a reduction); null when the memory is lacking.
template <class T>
std::unique_ptr<T> NewTile()
{
    using Traits = TTiledTraits<T>;
    constexpr int kBitsPerPixel =
        Traits::kSegmentElements * static_cast<int>(sizeof(typename Traits::Pixel)) * 8 / kTileSize;
    std::unique_ptr<T> tile(new (std::nothrow) T());
    if (!tile)
        return nullptr;
    void* block = AllocateTileBlock(ImageByteSize(kTileSize, kTileSize, kBitsPerPixel));
    if (!block)
        return nullptr;
    // As the image's own Resize leaves it, on the slab's block.
    tile->pixels = block;
    tile->SetGeometry(kTileSize, kTileSize, kBitsPerPixel / 8.0);
    return tile;
}

} // namespace vorn
