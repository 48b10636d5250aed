#pragma once
// Copies of a block of a tiled store's positions into another store, the
// pixels copied on every core once the block is large enough to pay for the
// threads: the stroke backup copies a whole layer each time the active layer
// changes, and the undo history holds a whole layer's tiles for a filter.
#include "engine/image/new_tile.h"
#include "engine/image/tiled_image.h"
#include "engine/support/parallel_indices.h"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace vorn {

// The target takes the source's fills and tiles over tile columns
// [col0, col1) and rows [row0, row1); source position (col, row) lands on
// target position (col - toLeft, row - toTop), which must lie in the
// target's grid. A tile the target already holds is overwritten in place;
// a missing one is made by the job of its position. False when a tile could
// not be copied; that position then reads as the source's fill.
template <class T>
bool CopyTilesOnEveryCore(TiledImage<T>& to, const TiledImage<T>& from, int col0, int row0, int col1, int row1,
                          int toLeft = 0, int toTop = 0)
{
    constexpr int kSerialTiles = 32;
    std::vector<int> positions;
    for (int row = row0; row < row1; ++row) {
        for (int col = col0; col < col1; ++col) {
            const int position = row * from.tilesAcross + col;
            if (from.tiles[position])
                positions.push_back(position);
            else
                to.SetTileFill(col - toLeft, row - toTop, from.fills[position]);
        }
    }
    const int count = static_cast<int>(positions.size());
    std::atomic<bool> ok{true};
    ParallelForIndices(count, count < kSerialTiles ? 1 : ParallelThreadCount(), [&](int, int k) {
        const int position = positions[static_cast<std::size_t>(k)];
        const int col = position % from.tilesAcross - toLeft;
        const int row = position / from.tilesAcross - toTop;
        const int target = row * to.tilesAcross + col;
        to.fills[target] = from.fills[position];
        const T& source = *from.tiles[position];
        if (T* tile = to.tiles[target]) {
            if (!tile->Assign(source)) {
                to.SetTileFill(col, row, from.fills[position]);
                ok = false;
            }
            return;
        }
        std::unique_ptr<T> tile = NewTile<T>();
        if (!tile)
            to.NoteMissedTile();
        if (!tile || !tile->Assign(source) || !to.AdoptTile(col, row, std::move(tile)))
            ok = false;
    });
    return ok;
}

} // namespace vorn
