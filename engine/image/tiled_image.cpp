#include "engine/image/tiled_image.h"

#include "engine/image/new_tile.h"
#include "engine/support/memory.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace vorn {

namespace {

// Releases what a Resize allocated when a later step fails, and hands the
// blocks over on success.
template <class TPixel, class TTile>
struct TGridBlocks {
    TTile** tiles = nullptr;
    TPixel* fills = nullptr;
    TPixel* rowBuffer = nullptr;
    TPixel** workers = nullptr;
    int workerCount = 0;

    void Release()
    {
        std::free(tiles);
        std::free(fills);
        // The workers' buffers lie in the row buffer's block.
        Free(rowBuffer);
        std::free(workers);
        *this = TGridBlocks();
    }
};

} // namespace

template <class T>
bool TiledImage<T>::Resize(int w, int h)
{
    if (w < 0 || h < 0)
        return false;
    const bool complete = tileCount == 0 || (tiles && fills && rowBuffer && workerRowBuffers);
    if (w == width && h == height && complete) {
        DropAllTiles(defaultFill);
        return true;
    }

    // Grid arithmetic in 64 bits: a side near the int limit must not wrap.
    const std::int64_t across = (std::int64_t{w} + kTileSize - 1) / kTileSize;
    const std::int64_t down = (std::int64_t{h} + kTileSize - 1) / kTileSize;
    const std::int64_t count = across * down;
    if (count > std::numeric_limits<int>::max())
        return false;
    const std::int64_t bufferBytes =
        std::max(across, down) * Traits::kSegmentElements * static_cast<std::int64_t>(sizeof(Pixel));

    TGridBlocks<Pixel, T> blocks;
    if (count > 0) {
        blocks.tiles = static_cast<T**>(std::calloc(static_cast<std::size_t>(count), sizeof(T*)));
        blocks.fills = static_cast<Pixel*>(std::malloc(static_cast<std::size_t>(count) * sizeof(Pixel)));
        if (!blocks.tiles || !blocks.fills) {
            blocks.Release();
            return false;
        }
        std::fill(blocks.fills, blocks.fills + count, defaultFill);
        // The row buffer and each worker's after it, in one block.
        blocks.rowBuffer = static_cast<Pixel*>(Malloc(bufferBytes * (1 + kWorkerRowBufferCount)));
        blocks.workers = static_cast<Pixel**>(std::calloc(kWorkerRowBufferCount, sizeof(Pixel*)));
        if (!blocks.rowBuffer || !blocks.workers) {
            blocks.Release();
            return false;
        }
        std::memset(blocks.rowBuffer, 0, static_cast<std::size_t>(bufferBytes));
        blocks.workerCount = kWorkerRowBufferCount;
        const std::int64_t bufferElements = bufferBytes / static_cast<std::int64_t>(sizeof(Pixel));
        for (int i = 0; i < kWorkerRowBufferCount; ++i)
            blocks.workers[i] = blocks.rowBuffer + bufferElements * (i + 1);
    }

    Free();
    width = w;
    height = h;
    tilesAcross = static_cast<int>(across);
    tilesDown = static_cast<int>(down);
    tileCount = static_cast<int>(count);
    tiles = blocks.tiles;
    fills = blocks.fills;
    rowBuffer = blocks.rowBuffer;
    workerRowBuffers = blocks.workers;
    workerRowBufferCount = blocks.workerCount;
    writeGuard_.Reset(tilesDown);
    return true;
}

template <class T>
void TiledImage<T>::Free()
{
    if (tiles) {
        for (int i = 0; i < tileCount; ++i)
            delete tiles[i];
    }
    TGridBlocks<Pixel, T> blocks{tiles, fills, rowBuffer, workerRowBuffers, workerRowBufferCount};
    blocks.Release();
    tiles = nullptr;
    fills = nullptr;
    rowBuffer = nullptr;
    workerRowBuffers = nullptr;
    workerRowBufferCount = 0;
    writeGuard_.Reset(0);
}

// --- Tiles -------------------------------------------------------------------

template <class T>
T* TiledImage<T>::CreateTile(int position)
{
    std::unique_ptr<T> tile = NewTile<T>();
    if (!tile) {
        NoteMissedTile();
        return nullptr;
    }
    Traits::FillTile(*tile, fills[position]);
    tiles[position] = tile.get();
    return tile.release();
}

template <class T>
void TiledImage<T>::DropTile(int position)
{
    delete tiles[position];
    tiles[position] = nullptr;
}

template <class T>
void TiledImage<T>::DropAllTiles(Pixel fill)
{
    for (int i = 0; i < tileCount; ++i) {
        DropTile(i);
        fills[i] = fill;
    }
}

template <class T>
T* TiledImage<T>::GetTile(int col, int row)
{
    if (!IsInGrid(col, row))
        return nullptr;
#ifndef NDEBUG
    const bool alone = writeGuard_.Enter(row);
    assert(alone && "two tasks write one tile row of a tiled store");
#endif
    T* tile = GetTileUnchecked(col, row);
#ifndef NDEBUG
    writeGuard_.Leave(row);
#endif
    return tile;
}

template <class T>
T* TiledImage<T>::GetTileUnchecked(int col, int row)
{
    const int position = Position(col, row);
    return tiles[position] ? tiles[position] : CreateTile(position);
}

template <class T>
bool TiledImage<T>::AdoptTile(int col, int row, std::unique_ptr<T> tile)
{
    if (!IsInGrid(col, row) || !tile || tile->width != kTileSize || tile->height != kTileSize)
        return false;
    const int position = Position(col, row);
    DropTile(position);
    tiles[position] = tile.release();
    return true;
}

template <class T>
bool TiledImage<T>::TileHasContent(int col, int row) const
{
    if (!IsInGrid(col, row))
        return false;
    const int position = Position(col, row);
    return tiles[position] || fills[position] != defaultFill;
}

template <class T>
bool TiledImage<T>::HasTiles() const
{
    for (int i = 0; i < tileCount; ++i)
        if (tiles[i])
            return true;
    return false;
}

template <class T>
bool TiledImage<T>::HasContent() const
{
    for (int row = 0; row < tilesDown; ++row) {
        const int rows = std::min(kTileSize, height - row * kTileSize);
        for (int col = 0; col < tilesAcross; ++col) {
            const int columns = std::min(kTileSize, width - col * kTileSize);
            const int position = Position(col, row);
            const T* tile = tiles[position];
            if (!tile) {
                if (Traits::ReadFill(fills[position]) != Pixel{})
                    return true;
                continue;
            }
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    if (Traits::GetTilePixel(*tile, x, y) != Pixel{})
                        return true;
        }
    }
    return false;
}

template <class T>
bool TiledImage<T>::AllocateTiles(const TRect& r)
{
    TRect aligned = r;
    aligned.AlignToGridSquare(kTileSize);
    aligned.Divide(kTileSize);
    const int col0 = std::max(aligned.x, 0);
    const int row0 = std::max(aligned.y, 0);
    const int col1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{aligned.x} + aligned.width, tilesAcross));
    const int row1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{aligned.y} + aligned.height, tilesDown));
    bool made = true;
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col)
            made = GetTileUnchecked(col, row) && made;
    return made;
}

template <class T>
bool TiledImage<T>::FillAbsentTiles(Pixel v)
{
    bool made = true;
    for (int i = 0; i < tileCount; ++i) {
        if (tiles[i])
            continue;
        if (T* tile = CreateTile(i))
            Traits::FillTile(*tile, v);
        else
            made = false;
    }
    return made;
}

template <class T>
void TiledImage<T>::SetTileFill(int col, int row, Pixel v)
{
    if (!IsInGrid(col, row))
        return;
    const int position = Position(col, row);
    DropTile(position);
    fills[position] = v;
}

template <class T>
void TiledImage<T>::Clear()
{
    DropAllTiles(defaultFill);
}

template <class T>
void TiledImage<T>::Fill(Pixel v)
{
    DropAllTiles(v);
}

// --- Pixels ------------------------------------------------------------------

template <class T>
typename TiledImage<T>::Pixel TiledImage<T>::GetPixel(int x, int y) const
{
    if (!Contains(x, y))
        return Pixel{};
    const int position = Position(x >> kTileShift, y >> kTileShift);
    if (const T* tile = tiles[position])
        return Traits::GetTilePixel(*tile, x & (kTileSize - 1), y & (kTileSize - 1));
    return Traits::ReadFill(fills[position]);
}

template <class T>
T* TiledImage<T>::TileForWrite(int x, int y, Pixel v)
{
    const int position = Position(x >> kTileShift, y >> kTileShift);
    if (T* tile = tiles[position])
        return tile;
    if (Traits::ReadFill(fills[position]) == Traits::ReadFill(v))
        return nullptr;
    return CreateTile(position);
}

template <class T>
void TiledImage<T>::SetPixel(int x, int y, Pixel v)
{
    if (!Contains(x, y))
        return;
    if (T* tile = TileForWrite(x, y, v))
        Traits::SetTilePixel(*tile, x & (kTileSize - 1), y & (kTileSize - 1), v);
}

// --- Row interface -------------------------------------------------------------

template <class T>
bool TiledImage<T>::SegmentRange(int x, int w, int& first, int& last) const
{
    if (tilesAcross <= 0)
        return false;
    const std::int64_t end = std::int64_t{x} + w;
    first = x < 0 ? 0 : std::min(x / kTileSize, tilesAcross - 1);
    last = end < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(end / kTileSize, tilesAcross - 1));
    return true;
}

template <class T>
typename TiledImage<T>::Pixel* TiledImage<T>::ReadRow(Pixel* buffer, int x, int y, int w) const
{
    if (!buffer)
        return nullptr;
    if (x < 0) {
        const std::int64_t rest = std::int64_t{w} + x;
        if (rest <= 0)
            return nullptr;
        w = static_cast<int>(rest);
        x = 0;
    }
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height))
        return nullptr;
    w = static_cast<int>(std::min<std::int64_t>(w, std::int64_t{width} - x));
    int first = 0;
    int last = 0;
    if (!SegmentRange(x, w, first, last))
        return nullptr;
    const int tileRow = y >> kTileShift;
    const int rowInTile = y & (kTileSize - 1);
    const T* const* rowTiles = tiles + Position(0, tileRow);
    const Pixel* rowFills = fills + Position(0, tileRow);
    for (int c = first; c <= last;) {
        Pixel* segment = buffer + static_cast<std::ptrdiff_t>(c) * Traits::kSegmentElements;
        if (const T* tile = rowTiles[c]) {
            std::memcpy(segment, Traits::TileRow(*tile, rowInTile), Traits::kSegmentElements * sizeof(Pixel));
            ++c;
            continue;
        }
        // Absent positions side by side with one fill value are written in
        // one run: a sparse row is mostly such runs.
        int end = c + 1;
        while (end <= last && !rowTiles[end] && rowFills[end] == rowFills[c])
            ++end;
        Traits::FillSegments(segment, end - c, rowFills[c]);
        c = end;
    }
    return buffer;
}

template <class T>
bool TiledImage<T>::WriteRow(const Pixel* buffer, int x, int y, int w)
{
    if (!buffer || static_cast<unsigned>(y) >= static_cast<unsigned>(height))
        return false;
    int first = 0;
    int last = 0;
    if (!SegmentRange(x, w, first, last) || last < first)
        return false;
    const int tileRow = y >> kTileShift;
    const int rowInTile = y & (kTileSize - 1);
#ifndef NDEBUG
    const bool alone = writeGuard_.Enter(tileRow);
    assert(alone && "two tasks write one tile row of a tiled store");
#endif
    bool stored = false;
    for (int c = first; c <= last; ++c) {
        const int position = Position(c, tileRow);
        const Pixel* segment = buffer + static_cast<std::ptrdiff_t>(c) * Traits::kSegmentElements;
        T* tile = tiles[position];
        if (!tile) {
            // A segment that still reads as the fill changes nothing.
            if (Traits::SegmentEquals(segment, fills[position]))
                continue;
            tile = CreateTile(position);
            if (!tile)
                continue;
        }
        std::memcpy(Traits::TileRow(*tile, rowInTile), segment, Traits::kSegmentElements * sizeof(Pixel));
        stored = true;
    }
#ifndef NDEBUG
    writeGuard_.Leave(tileRow);
#endif
    return stored;
}

template <class T>
bool TiledImage<T>::RowHasContent(int x, int y, int w) const
{
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height))
        return false;
    int first = 0;
    int last = 0;
    if (x == 0 && w == width) {
        first = 0;
        last = tilesAcross - 1;
    } else if (!SegmentRange(x, w, first, last)) {
        return false;
    }
    const int tileRow = y >> kTileShift;
    for (int c = first; c <= last; ++c) {
        const int position = Position(c, tileRow);
        if (tiles[position] || fills[position] != defaultFill)
            return true;
    }
    return false;
}

// --- Copies --------------------------------------------------------------------

template <class T>
bool TiledImage<T>::Assign(const TiledImage& src)
{
    if (&src == this)
        return true;
    if (!Resize(src.width, src.height))
        return false;
    bool complete = true;
    for (int i = 0; i < tileCount; ++i) {
        fills[i] = src.fills[i];
        if (const T* from = src.tiles[i]) {
            T* tile = CreateTile(i);
            if (!tile || !tile->Assign(*from)) {
                if (tile)
                    DropTile(i);
                complete = false;
            }
        }
    }
    return complete;
}

template <class T>
bool TiledImage<T>::PasteTiles(int x, int y, const TiledImage& src)
{
    if (&src == this)
        return true;
    Clear();
    bool complete = true;
    const int tx = x / kTileSize;
    const int ty = y / kTileSize;
    for (int r = 0; r < src.tilesDown; ++r) {
        for (int c = 0; c < src.tilesAcross; ++c) {
            const std::int64_t col = std::int64_t{tx} + c;
            const std::int64_t row = std::int64_t{ty} + r;
            if (col < 0 || row < 0 || col >= tilesAcross || row >= tilesDown)
                continue;
            const int position = Position(static_cast<int>(col), static_cast<int>(row));
            const int from = src.Position(c, r);
            fills[position] = src.fills[from];
            if (const T* source = src.tiles[from]) {
                T* tile = CreateTile(position);
                if (!tile || !tile->Assign(*source)) {
                    if (tile)
                        DropTile(position);
                    complete = false;
                }
            }
        }
    }
    return complete;
}

template <class T>
bool TiledImage<T>::CopyRegion(const TiledImage& src, const TRect* r)
{
    if (!r || r->IsNull() || &src == this || src.width != width || src.height != height)
        return true;
    bool complete = true;
    TRect aligned = *r;
    aligned.AlignToGridSquare(kTileSize);
    const int col0 = std::max(aligned.x / kTileSize, 0);
    const int row0 = std::max(aligned.y / kTileSize, 0);
    const int col1 = static_cast<int>(
        std::min<std::int64_t>((std::int64_t{aligned.x} + aligned.width) / kTileSize, tilesAcross));
    const int row1 = static_cast<int>(
        std::min<std::int64_t>((std::int64_t{aligned.y} + aligned.height) / kTileSize, tilesDown));
    for (int row = row0; row < row1; ++row) {
        for (int col = col0; col < col1; ++col) {
            const int position = Position(col, row);
            if (const T* source = src.tiles[position]) {
                T* tile = GetTileUnchecked(col, row);
                if (!tile) {
                    complete = false;
                } else if (!tile->Assign(*source)) {
                    // A tile whose copy failed may have lost its size.
                    SetTileFill(col, row, src.fills[position]);
                    complete = false;
                }
            } else {
                SetTileFill(col, row, src.fills[position]);
            }
        }
    }
    return complete;
}

// --- Bounds and compaction ------------------------------------------------------

template <class T>
TRect TiledImage<T>::TileBounds() const
{
    TRect bounds;
    for (int row = 0; row < tilesDown; ++row)
        for (int col = 0; col < tilesAcross; ++col) {
            const int position = Position(col, row);
            if (tiles[position] || fills[position] != Pixel{})
                bounds.Unite(TRect(col * kTileSize, row * kTileSize, kTileSize, kTileSize));
        }
    return bounds;
}

template <class T>
TRect TiledImage<T>::ContentBounds() const
{
    // Each position adds the box of its own counting pixels: the bounds of
    // the union are the union of the bounds.
    TRect bounds;
    for (int row = 0; row < tilesDown; ++row) {
        const int top = row * kTileSize;
        const int rows = std::min(kTileSize, height - top);
        for (int col = 0; col < tilesAcross; ++col) {
            const int left = col * kTileSize;
            const int columns = std::min(kTileSize, width - left);
            const int position = Position(col, row);
            const T* tile = tiles[position];
            if (!tile) {
                if (Traits::ReadFill(fills[position]) != Pixel{})
                    bounds.Unite(TRect(left, top, columns, rows));
                continue;
            }
            int minX = columns;
            int maxX = -1;
            int minY = -1;
            int maxY = -1;
            for (int y = 0; y < rows; ++y) {
                bool any = false;
                for (int x = 0; x < columns; ++x) {
                    if (Traits::GetTilePixel(*tile, x, y) != Pixel{}) {
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        any = true;
                    }
                }
                if (any) {
                    if (minY < 0)
                        minY = y;
                    maxY = y;
                }
            }
            if (maxY >= 0)
                bounds.Unite(TRect(left + minX, top + minY, maxX - minX + 1, maxY - minY + 1));
        }
    }
    return bounds;
}

template <class T>
void TiledImage<T>::CompactTile(int col, int row)
{
    if (!IsInGrid(col, row))
        return;
    const int position = Position(col, row);
    const T* tile = tiles[position];
    Pixel value{};
    if (tile && Traits::IsUniformGet(*tile, value))
        SetTileFill(col, row, value);
}

template <class T>
void TiledImage<T>::Compact(const TRect& r)
{
    TRect cells = r;
    cells.AlignToGridSquare(kTileSize);
    cells.Divide(kTileSize);
    // One tile column and row past the widened rectangle: both ends are
    // visited.
    const std::int64_t col1 = std::int64_t{cells.x} + cells.width;
    const std::int64_t row1 = std::int64_t{cells.y} + cells.height;
    for (std::int64_t row = std::max(cells.y, 0); row <= std::min<std::int64_t>(row1, tilesDown - 1); ++row)
        for (std::int64_t col = std::max(cells.x, 0); col <= std::min<std::int64_t>(col1, tilesAcross - 1); ++col)
            CompactTile(static_cast<int>(col), static_cast<int>(row));
}

template <class T>
void TiledImage<T>::CompactAll()
{
    for (int row = 0; row < tilesDown; ++row)
        for (int col = 0; col < tilesAcross; ++col)
            CompactTile(col, row);
}

template class TiledImage<CImage1>;
template class TiledImage<CImage8>;
template class TiledImage<CImage16>;
template class TiledImage<CImage32>;
template class TiledImage<CImage64>;

} // namespace vorn
