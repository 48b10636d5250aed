#include "engine/history/held_tiles.h"

#include "engine/image/tile_copy.h"
#include "engine/image/tile_memory.h"

#include <algorithm>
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
    if (!CopyTilesOnEveryCore(held->tiles, store, area.x, area.y, area.x + area.width, area.y + area.height, area.x,
                              area.y))
        return nullptr;
    return held;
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
