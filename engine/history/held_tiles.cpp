/*
 * Copies the tiles under a rectangle into a small store of their own, swaps them with a layer's
 * store, and compares the two. CopyHeld notes where its first tile lies in the layer's grid, and
 * the exchange and comparison add that origin to each position. A position without a tile reads as
 * its fill value, so tile and fill are handled together throughout. The byte counts cover
 * allocated tiles and leave out positions that have just a fill.
 */
#include "engine/history/held_tiles.h"

#include "engine/image/tile_copy.h"
#include "engine/image/tile_memory.h"

#include <algorithm>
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
    // Right and bottom come from the unclipped origin, so a part cut off at the left is not added
    // back at the right. In tiles, x = -1 and width 4 on a grid 2 across give left 0, right min(3,
    // 2) = 2 and width 2. An area outside the grid ends with size 0.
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
    // Counts what CopyHeld would have to allocate, without copying. Three 8-bit tiles among six
    // positions give 3 * 16384 = 49152 bytes.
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
    // On failure the shared pointer frees the partly filled set, so a set with holes does not
    // reach the caller.
    if (!CopyTilesOnEveryCore(held->tiles, store, area.x, area.y, area.x + area.width, area.y + area.height, area.x,
                              area.y))
        return nullptr;
    return held;
}

// Running it twice with the same store and grid brings both sides back to where they began, which
// is why one set can serve undo and redo.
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
            // Both arrays are row by row, but with different widths. For a set 3 across at col 2,
            // row 1 and a store 8 across, r = 1, c = 2 gives from = 1 * 3 + 2 = 5 and to = 2 * 8 +
            // 4 = 20.
            const int from = r * own.tilesAcross + c;
            const int to = row * store.tilesAcross + col;
            // Pointer and fill move together: a null tile that arrived without its fill would read
            // as the wrong colour.
            std::swap(own.tiles[from], store.tiles[to]);
            std::swap(own.fills[from], store.fills[to]);
        }
    }
}

template <class T>
bool TileReadsAs(const TiledImage<T>& store, int col, int row, const T* tile, typename TTiledTraits<T>::Pixel fill)
{
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;
    const T* own = store.FindTile(col, row);
    const Pixel ownFill = Traits::ReadFill(store.TileFill(col, row));
    // Both fills go through ReadFill, so they are compared in the same form.
    fill = Traits::ReadFill(fill);
    if (!own && !tile)
        return ownFill == fill;
    // Tiles at the right and bottom edges reach past the store, and what lies there must not count
    // as a difference. With 128-pixel tiles and a store 300 wide, column 2 compares 300 - 2 * 128
    // = 44 pixels a row.
    const int w = std::min(kTileSize, store.width - col * kTileSize);
    const int h = std::min(kTileSize, store.height - row * kTileSize);
    constexpr std::size_t kRowBytes = Traits::kSegmentElements * sizeof(Pixel);
    for (int y = 0; y < h; ++y) {
        const Pixel* a = own ? Traits::TileRow(*own, y) : nullptr;
        const Pixel* b = tile ? Traits::TileRow(*tile, y) : nullptr;
        if (w == kTileSize) {
            // At least one of a and b is set here, as two missing tiles were settled above. When
            // one is missing, the row that exists is tested against the other side's fill.
            const bool same = a && b ? std::memcmp(a, b, kRowBytes) == 0 : Traits::SegmentEquals(a ? a : b, a ? fill : ownFill);
            if (!same)
                return false;
            continue;
        }
        // A row cut by the store's edge is read pixel by pixel, since a whole-row comparison would
        // take in the part outside.
        for (int x = 0; x < w; ++x)
            if ((own ? Traits::GetTilePixel(*own, x, y) : ownFill) != (tile ? Traits::GetTilePixel(*tile, x, y) : fill))
                return false;
    }
    return true;
}

// Skips the same positions as ExchangeHeld, so a set lying wholly outside the grid counts as
// equal. The first difference ends the walk.
template <class T>
bool StoreReadsAsHeld(const TiledImage<T>& store, const THeldTiles<T>& held)
{
    const TiledImage<T>& own = held.tiles;
    for (int r = 0; r < own.tilesDown; ++r)
        for (int c = 0; c < own.tilesAcross; ++c)
            if (store.IsInGrid(held.col + c, held.row + r)
                && !TileReadsAs(store, held.col + c, held.row + r, own.FindTile(c, r), own.TileFill(c, r)))
                return false;
    return true;
}

// The template bodies are in this source file, so other sources link against the instantiations
// made here. A further image type needs its own line below, and a new function template needs one
// in the macro.
#define VORN_HELD_TILES(T)                                                                                             \
    template std::int64_t HeldBytes(const THeldTiles<T>*);                                                             \
    template std::int64_t HeldBytesOf(const TiledImage<T>&, const TRect&);                                             \
    template std::shared_ptr<THeldTiles<T>> CopyHeld(const TiledImage<T>&, const TRect&);                              \
    template void ExchangeHeld(THeldTiles<T>&, TiledImage<T>&);                                                      \
    template bool TileReadsAs(const TiledImage<T>&, int, int, const T*, typename TTiledTraits<T>::Pixel);            \
    template bool StoreReadsAsHeld(const TiledImage<T>&, const THeldTiles<T>&);
VORN_HELD_TILES(CImage32)
VORN_HELD_TILES(CImage8)
VORN_HELD_TILES(CImage1)
#undef VORN_HELD_TILES

} // namespace vorn
