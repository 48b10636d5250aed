#pragma once
// The tiles of a pixel record kept as tiles instead of a stream: restoring
// them is an exchange of tile pointers and fill values with the layer's
// store, with no decompression and no fresh memory, so undo and redo of a
// whole-layer edit cost a walk over the tile grid.
//
// One held set serves both records of a history slot. Whatever state of
// the rectangle the layer does not show, the set holds: the state before
// the step while the step is done, the state after it while it is undone.
// Every exchange flips that, which is exactly an undo or a redo.
//
// The set is a tiled store covering the record's rectangle widened to whole
// tiles and clipped to the layer's grid; its tile (0, 0) is the layer's tile
// (col, row). Its positions hold tiles and fill values exactly as the
// layer's did, uniform tiles included (the restore compacts the layer).
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace vorn {

template <class T>
struct THeldTiles {
    int col = 0;
    int row = 0;
    TiledImage<T> tiles;
};

using THeldTiles32 = THeldTiles<CImage32>;
using THeldTiles8 = THeldTiles<CImage8>;
using THeldTiles1 = THeldTiles<CImage1>;

// Bytes of one tile of the kind in the history's memory estimate.
template <class T>
constexpr std::int64_t HeldTileBytes()
{
    return std::is_same<T, CImage32>::value ? 65536 : std::is_same<T, CImage8>::value ? 16384 : 2048;
}

// The set's share of the history's memory estimate: its tiles at full size.
template <class T>
std::int64_t HeldBytes(const THeldTiles<T>* held);

// What holding the store's tiles of r would add to the estimate.
template <class T>
std::int64_t HeldBytesOf(const TiledImage<T>& store, const TRect& r);

// A set holding copies of the store's tiles and fill values inside r
// (copied on every core); null when memory runs out, the store unchanged.
template <class T>
std::shared_ptr<THeldTiles<T>> CopyHeld(const TiledImage<T>& store, const TRect& r);

// Swaps every position of the set that lies in the store's grid with the
// store's: tile pointer and fill value.
template <class T>
void ExchangeHeld(THeldTiles<T>& held, TiledImage<T>& store);

// Whether the store's tile position (col, row) reads as `tile` does, or as
// `fill` everywhere when tile is null, over the part of the tile inside the
// store.
template <class T>
bool TileReadsAs(const TiledImage<T>& store, int col, int row, const T* tile, typename TTiledTraits<T>::Pixel fill);

// Whether the store reads at every position of the set in its grid as the
// set holds it: the step of the set would change nothing.
template <class T>
bool StoreReadsAsHeld(const TiledImage<T>& store, const THeldTiles<T>& held);

} // namespace vorn
