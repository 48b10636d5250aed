#pragma once
// The pixel store of every layer, mask and brush work buffer: an image of any
// size cut into 128 x 128 tiles (plain images of class T) that exist only
// where they are needed. A position without a tile reads as its fill value,
// so an empty or uniform region costs one value instead of 16,384 pixels.
//
// Rows are changed through the row interface, which has the shape of the
// plain images' one: ReadRow copies the tile segments a span touches into a
// row buffer indexed by absolute x, the caller changes the buffer, WriteRow
// stores the segments back, creating a tile only where the row now differs
// from what the position reads as. So one templated row loop serves plain
// images and tiled stores.
//
// Instantiated for CImage1, CImage8, CImage16, CImage32 and CImage64. The
// pixel writes with opacity, the fills and the blits exist for the 1-, 8- and
// 32-bit stores.
//
// Threads: one thread at a time runs the members, with one exception. Tasks
// of the parallel helpers may read and write rows of one store at once when
// each passes its own WorkerRowBuffer(slot) and each keeps to its own whole
// tile rows (tile creation takes no lock), and no member that rebuilds or
// drops tiles of other positions runs meanwhile. Builds without NDEBUG assert
// that no two writers are inside one tile row at once.
#include "engine/blend/paint_op.h"
#include "engine/image/tiled_image_row_guard.h"
#include "engine/image/tiled_image_traits.h"
#include "engine/support/rect.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace vorn {

template <class T>
class TiledImage {
public:
    using Tile = T;
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;
    using PaintOp = TPaintOp<Pixel>;
    using FillOp = TFillOp<Pixel>;
    static constexpr int kWorkerRowBufferCount = 12;

    int width = 0;
    int height = 0;
    // Shared row buffer (zero-filled when allocated) and one uninitialised
    // buffer per worker slot; each holds max(tilesAcross, tilesDown) tile
    // segments.
    Pixel* rowBuffer = nullptr;
    Pixel** workerRowBuffers = nullptr;
    int workerRowBufferCount = 0;
    // Row-major tile grid; null entries are absent tiles.
    T** tiles = nullptr;
    int tilesAcross = 0;
    int tilesDown = 0;
    int tileCount = 0;
    // What each position reads as while its tile is absent.
    Pixel* fills = nullptr;
    Pixel defaultFill{};

    TiledImage() = default;
    TiledImage(const TiledImage&) = delete;
    TiledImage& operator=(const TiledImage&) = delete;
    ~TiledImage() { Free(); }

    // --- Lifetime ---------------------------------------------------------
    // Drops every tile and, when the size changes, rebuilds the grid and the
    // buffers. Everything is allocated before anything is released, so a
    // failure (false) leaves the store as it was, tiles included. Negative
    // sizes are refused.
    [[nodiscard]] bool Resize(int w, int h);
    // Releases tiles, arrays and buffers; the size fields stay. A freed store
    // may only be destroyed or resized.
    void Free();
    // Exchanges size, grid, tiles, fills and buffers with another store, so
    // that a result made aside can take a store's place with nothing left to
    // fail. Each store keeps its count of missed tiles.
    void SwapContent(TiledImage& other) noexcept
    {
        std::swap(width, other.width);
        std::swap(height, other.height);
        std::swap(rowBuffer, other.rowBuffer);
        std::swap(workerRowBuffers, other.workerRowBuffers);
        std::swap(workerRowBufferCount, other.workerRowBufferCount);
        std::swap(tiles, other.tiles);
        std::swap(tilesAcross, other.tilesAcross);
        std::swap(tilesDown, other.tilesDown);
        std::swap(tileCount, other.tileCount);
        std::swap(fills, other.fills);
        std::swap(defaultFill, other.defaultFill);
    }

    // --- Tiles --------------------------------------------------------------
    // The tile at a grid position, created (filled with the position's fill
    // value) when absent; null outside the grid or when creation fails.
    T* GetTile(int col, int row);
    // The same without the grid test.
    T* GetTileUnchecked(int col, int row);
    // Takes a 128 x 128 tile made elsewhere as the tile of a grid position,
    // in place of the one there; the fill value stays. False (the tile then
    // deleted) outside the grid or for a tile of another size.
    bool AdoptTile(int col, int row, std::unique_ptr<T> tile);
    // The tile when present, never creating it; null outside or when absent.
    const T* FindTile(int col, int row) const
    {
        return IsInGrid(col, row) ? tiles[Position(col, row)] : nullptr;
    }
    // The fill value of a position inside the grid.
    Pixel TileFill(int col, int row) const { return fills[Position(col, row)]; }
    bool IsInGrid(int col, int row) const
    {
        return static_cast<unsigned>(col) < static_cast<unsigned>(tilesAcross)
            && static_cast<unsigned>(row) < static_cast<unsigned>(tilesDown);
    }
    // The position lies in the grid and has a tile or a non-default fill.
    bool TileHasContent(int col, int row) const;
    // A question of memory, never of content: at least one tile is
    // allocated. A store compacted into fill values has none, yet may hold
    // pixels everywhere; ask HasContent for that.
    bool HasTiles() const;
    // Some pixel inside the store reads other than 0, through a tile or a
    // fill value. Stops at the first one found.
    bool HasContent() const;
    // Creates every absent tile of r widened to whole tiles; false when one
    // could not be made.
    bool AllocateTiles(const TRect& r);
    // Creates every absent tile and fills it with v; fill values stay. False
    // when a tile could not be made (its position then reads as before).
    bool FillAbsentTiles(Pixel v);
    // Tiles that a write needed and that could not be made, since the store
    // was made: every such write left the tile's position as it read before.
    // Many writers (the row interface, pixel writes, blits, fills) cannot
    // say so through their own results, so a command that must not leave
    // holes compares this count before and after its writes. Any thread.
    std::uint32_t MissedTiles() const { return missedTiles_.load(std::memory_order_relaxed); }
    // Counts a tile made elsewhere for this store (NewTile, then AdoptTile)
    // that could not be made.
    void NoteMissedTile() { missedTiles_.fetch_add(1, std::memory_order_relaxed); }
    void SetTileFill(int col, int row, Pixel v);
    void ClearTile(int col, int row) { SetTileFill(col, row, defaultFill); }
    void Clear();
    void Fill(Pixel v);

    // --- Pixels ---------------------------------------------------------------
    // 0 outside (1-bit: the pixel in bit 0).
    Pixel GetPixel(int x, int y) const;
    // A write equal to what an absent tile reads as creates no tile.
    void SetPixel(int x, int y, Pixel v);
    // The tile class's blend: 1-bit stores v at opacity >= 128, 8-bit moves
    // toward v, 32-bit paints over. An absent tile whose fill equals v stays
    // absent whatever the opacity. 1-, 8- and 32-bit stores.
    void BlendPixel(int x, int y, Pixel v, std::uint8_t opacity);
    // 8-bit: the same through the 8-bit image's BlendPixel.
    void MixPixel(int x, int y, Pixel v, std::uint8_t opacity);
    // 32-bit: the same through the colour-only blend.
    void BlendPixelOpaque(int x, int y, Pixel v, std::uint8_t opacity);

    // --- Row interface ------------------------------------------------------
    Pixel* RowBuffer() { return rowBuffer; }
    // The plain images' shape, for row loops written once for both.
    Pixel* RowBuffer(int /*x*/, int /*y*/) { return rowBuffer; }
    Pixel* RowBuffer(int /*x*/, int /*y*/, int /*w*/) { return rowBuffer; }
    // The buffer of a worker slot 0..11; null for any other slot.
    Pixel* WorkerRowBuffer(int slot)
    {
        return static_cast<unsigned>(slot) < static_cast<unsigned>(workerRowBufferCount) ? workerRowBuffers[slot]
                                                                                           : nullptr;
    }
    // Fills the segments of tile columns x / 128 .. (x + w) / 128 of row y
    // into the buffer (a span ending on a tile boundary also reads the next
    // column); gives the buffer, or null when nothing was read.
    Pixel* ReadRow(Pixel* buffer, int x, int y, int w) const;
    // Stores the same segments back; a segment over an absent tile is stored
    // (creating the tile) only when it differs from the position's fill
    // value. True when at least one segment was stored.
    bool WriteRow(const Pixel* buffer, int x, int y, int w);
    // False only when the span of row y certainly reads as defaultFill
    // (tested on the tile and fill arrays, never on pixels).
    bool RowHasContent(int x, int y, int w) const;

    // --- Spans and rectangles (1-, 8- and 32-bit) -------------------------
    // Pixels x0..x1 (inclusive, either order) painted over at the opacity.
    bool FillSpan(int x0, int x1, int y, Pixel v, std::uint8_t opacity);
    // The anti-aliased span between real positions.
    bool FillSpanF(double x0, double x1, int y, Pixel v, std::uint8_t opacity);
    bool FillRect(int x, int y, int w, int h, Pixel v);
    bool FillRectBlend(int x, int y, int w, int h, Pixel v, std::uint8_t opacity);
    bool FillRectOp(const FillOp& op, int x, int y, int w, int h);

    // --- Copies and blits (source another store than this one) ------------
    // The whole source, or its rectangle, combined in at (dx, dy) row by row
    // with the row blend of the pixel kind; rows whose source is empty are
    // skipped when the mode allows. 1-, 8- and 32-bit stores.
    bool Blit(const PaintOp& op, int dx, int dy, const TiledImage& src);
    bool BlitRect(const PaintOp& op, int dx, int dy, const TiledImage& src, int sx, int sy, int w, int h);
    // 32-bit: Blit with a plain copy.
    bool Copy(int dx, int dy, const TiledImage& src);
    // Becomes a copy of the source: size, tiles and fill values. False when
    // the resize or a tile copy fails (a failed tile stays absent).
    [[nodiscard]] bool Assign(const TiledImage& src);
    // Clears the store and lays the source's grid in with its first tile at
    // tile (x / 128, y / 128); positions outside the own grid are dropped.
    // False when a tile copy could not be made (that position then reads as
    // the source's fill value there).
    bool PasteTiles(int x, int y, const TiledImage& src);
    // For a source of the same size: the positions of r widened to whole
    // tiles take the source's tiles and fill values. False when a tile copy
    // could not be made (that position then keeps what it held).
    bool CopyRegion(const TiledImage& src, const TRect* r);

    // --- Bounds and compaction ----------------------------------------------
    // Union of the squares of positions with a tile or a non-zero fill; not
    // clipped to the store.
    TRect TileBounds() const;
    // Smallest rectangle holding every non-zero pixel (whole pixel words);
    // empty when there is none.
    TRect ContentBounds() const;
    // Drop uniform tiles, keeping each one's value as the position's fill.
    // Compact visits r widened to whole tiles plus one more tile column and
    // row.
    void Compact(const TRect& r);
    void CompactTile(int col, int row);
    void CompactAll();

private:
    int Position(int col, int row) const { return row * tilesAcross + col; }
    bool Contains(int x, int y) const
    {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width)
            && static_cast<unsigned>(y) < static_cast<unsigned>(height);
    }
    // Tile creation: 128 x 128, filled with the position's fill value; null
    // (position left absent) when the pixels cannot be allocated.
    T* CreateTile(int position);
    void DropTile(int position);
    void DropAllTiles(Pixel fill);
    // The tile of a pixel write: present, or created unless the write equals
    // what the absent position reads as (then null).
    T* TileForWrite(int x, int y, Pixel v);
    // Span columns of a row member, clamped to the grid: first and last
    // tile column; false when the grid has no column.
    bool SegmentRange(int x, int w, int& first, int& last) const;
    template <class TRowOp>
    bool FillRows(int x, int y, int w, int h, TRowOp&& op);

    CTileRowWriteGuard writeGuard_;
    std::atomic<std::uint32_t> missedTiles_{0};
};

template <>
void TiledImage<CImage8>::MixPixel(int x, int y, TBpp8 v, std::uint8_t opacity);
template <>
void TiledImage<CImage32>::BlendPixelOpaque(int x, int y, TBpp32 v, std::uint8_t opacity);
template <>
bool TiledImage<CImage32>::Copy(int dx, int dy, const TiledImage& src);

using TiledImage1 = TiledImage<CImage1>;
using TiledImage8 = TiledImage<CImage8>;
using TiledImage16 = TiledImage<CImage16>;
using TiledImage32 = TiledImage<CImage32>;
using TiledImage64 = TiledImage<CImage64>;

extern template class TiledImage<CImage1>;
extern template class TiledImage<CImage8>;
extern template class TiledImage<CImage16>;
extern template class TiledImage<CImage32>;
extern template class TiledImage<CImage64>;

// `to` takes the size, fills and tiles of `from`: the tiles move over, no
// pixel is copied, and `from` keeps its size with every tile absent. False,
// nothing changed, when `to` cannot take the size.
template <class T>
bool TakeTiles(TiledImage<T>& to, TiledImage<T>& from)
{
    if (&to == &from)
        return true;
    if (!to.Resize(from.width, from.height))
        return false;
    for (int i = 0; i < to.tileCount; ++i) {
        to.fills[i] = from.fills[i];
        to.tiles[i] = from.tiles[i];
        from.tiles[i] = nullptr;
    }
    return true;
}

} // namespace vorn
