#include "engine/history/held_tiles.h"

#include "engine/image/tile_memory.h"
#include "engine/support/parallel_indices.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace vorn {
namespace {

// The positions of r widened to whole tiles, clipped to the grid, in tile
// units.
template <class T>
TRect HeldArea(const TiledImage<T>& store, const TRect& r)
{
    TRect area = r;
    area.AlignToGridSquare(kTileSize);
    area.Divide(kTileSize);
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + std::max(area.width, 0), store.tilesAcross);
    const int bottom = std::min(area.y + std::max(area.height, 0), store.tilesDown);
    return TRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

template <class T>
std::size_t TileBytes()
{
    using Traits = TTiledTraits<T>;
    return static_cast<std::size_t>(Traits::kSegmentElements) * sizeof(typename Traits::Pixel) * kTileSize;
}

// Below this many tiles one thread copies.
constexpr int kSerialTiles = 64;

} // namespace

template <class T>
std::int64_t HeldBytes(const THeldTiles<T>* held)
{
    return held ? AllocatedTiles(held->tiles) * HeldTileBytes<T>() : 0;
}

template <class T>
std::int64_t HeldBytesOf(const TiledImage<T>& store, const TRect& r)
{
    const TRect area = HeldArea(store, r);
    std::int64_t n = 0;
    for (int row = area.y; row < area.y + area.height; ++row)
        for (int col = area.x; col < area.x + area.width; ++col)
            n += store.FindTile(col, row) ? 1 : 0;
    return n * HeldTileBytes<T>();
}

template <class T>
std::shared_ptr<THeldTiles<T>> CopyHeld(const TiledImage<T>& store, const TRect& r)
{
    const TRect area = HeldArea(store, r);
    std::shared_ptr<THeldTiles<T>> held(new (std::nothrow) THeldTiles<T>());
    if (!held)
        return nullptr;
    held->col = area.x;
    held->row = area.y;
    held->tiles.defaultFill = store.defaultFill;
    if (!held->tiles.Resize(area.width * kTileSize, area.height * kTileSize))
        return nullptr;
    TiledImage<T>& to = held->tiles;
    const int count = to.tileCount;
    std::atomic<bool> ok{true};
    ParallelForIndices(count, count < kSerialTiles ? 1 : ParallelThreadCount(), [&](int, int i) {
        const int col = area.x + i % area.width;
        const int row = area.y + i / area.width;
        to.fills[i] = store.TileFill(col, row);
        const T* from = store.FindTile(col, row);
        if (!from || !ok)
            return;
        T* tile = new (std::nothrow) T();
        if (!tile || !tile->Resize(kTileSize, kTileSize)) {
            delete tile;
            ok = false;
            return;
        }
        std::memcpy(tile->Data(), from->Data(), TileBytes<T>());
        to.tiles[i] = tile;
    });
    return ok ? held : nullptr;
}

template <class T>
void ExchangeHeld(THeldTiles<T>& held, TiledImage<T>& store)
{
    TiledImage<T>& own = held.tiles;
    for (int r = 0; r < own.tilesDown; ++r) {
        for (int c = 0; c < own.tilesAcross; ++c) {
            const int col = held.col + c;
            const int row = held.row + r;
            if (!store.IsInGrid(col, row))
                continue;
            const int from = r * own.tilesAcross + c;
            const int to = row * store.tilesAcross + col;
            std::swap(own.tiles[from], store.tiles[to]);
            std::swap(own.fills[from], store.fills[to]);
        }
    }
}

#define VORN_HELD_TILES(T)                                                                                             \
    template std::int64_t HeldBytes(const THeldTiles<T>*);                                                             \
    template std::int64_t HeldBytesOf(const TiledImage<T>&, const TRect&);                                             \
    template std::shared_ptr<THeldTiles<T>> CopyHeld(const TiledImage<T>&, const TRect&);                              \
    template void ExchangeHeld(THeldTiles<T>&, TiledImage<T>&);
VORN_HELD_TILES(CImage32)
VORN_HELD_TILES(CImage8)
VORN_HELD_TILES(CImage1)
#undef VORN_HELD_TILES

} // namespace vorn
