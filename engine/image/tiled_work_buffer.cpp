/*
 * Hands each sizing or emptying request on to the planes of one group in a fixed order, and sums
 * tile memory and missed tiles over both groups.
 */
#include "engine/image/tiled_work_buffer.h"

namespace vorn {

namespace {

// Counts the non-null entries of the tile table, so a plane without tiles gives 0; three tiles of
// a 32-bit plane give 3 * kTileSize * kTileSize * 4.
template <class TTile>
std::int64_t TileBytes(const TiledImage<TTile>& plane)
{
    std::int64_t count = 0;
    for (int i = 0; i < plane.tileCount; ++i)
        if (plane.tiles[i])
            ++count;
    return count * kTileSize * kTileSize * static_cast<std::int64_t>(sizeof(typename TiledImage<TTile>::Pixel));
}

} // namespace

bool TTiledWorkBuffer::Resize(int w, int h)
{
    // The chain stops at the first failure: if plane32A fails, plane8A and plane16 already have
    // the new size while plane64 and later planes keep theirs.
    return plane8A.Resize(w, h) && plane16.Resize(w, h) && plane32A.Resize(w, h) && plane64.Resize(w, h)
        && plane8B.Resize(w, h) && plane8C.Resize(w, h);
}

bool TTiledWorkBuffer::ResizeColorPlanes(int w, int h)
{
    return plane32B.Resize(w, h) && plane8D.Resize(w, h);
}

void TTiledWorkBuffer::ClearScratchPlanes()
{
    plane8A.Clear();
    plane16.Clear();
    plane32A.Clear();
    plane64.Clear();
    plane8B.Clear();
    plane8C.Clear();
}

void TTiledWorkBuffer::ClearColorPlanes()
{
    plane32B.Clear();
    plane8D.Clear();
}

void TTiledWorkBuffer::ClearMaskPlanes()
{
    plane8B.Clear();
    plane8C.Clear();
}

std::int64_t TTiledWorkBuffer::MemoryUse() const
{
    return TileBytes(plane8A) + TileBytes(plane16) + TileBytes(plane32A) + TileBytes(plane64) + TileBytes(plane8B)
        + TileBytes(plane8C) + TileBytes(plane32B) + TileBytes(plane8D);
}

std::uint64_t TTiledWorkBuffer::MissedTiles() const
{
    // The first term is widened so that the whole sum runs in 64 bits.
    return std::uint64_t{plane8A.MissedTiles()} + plane16.MissedTiles() + plane32A.MissedTiles()
        + plane64.MissedTiles() + plane8B.MissedTiles() + plane8C.MissedTiles() + plane32B.MissedTiles()
        + plane8D.MissedTiles();
}

} // namespace vorn
