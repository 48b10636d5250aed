#pragma once
// The record every filter takes first, and the rules by which filters read
// it: which part of the target a run covers, which selection mask limits it
// and where that mask lies, at which sample step the target is held, and
// where progress goes. The same filter code runs on a layer's full store and
// on the reduced preview copy of a filter dialog; only the context and the
// target differ.
//
// Mask values: 0 = not selected (the pixel keeps its value), 255 = fully
// selected; a target pixel at (x, y) reads its mask byte at (x + offsetX,
// y + offsetY), and a position outside the mask reads 0. A null mask selects
// every pixel. How a value between 1 and 254 enters the result is each
// filter's own rule.
//
// The context owns nothing and is only read while a filter runs; tasks of a
// parallel filter share it.
#include "engine/image/tiled_image.h"
#include "engine/support/progress.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <vector>

namespace vorn {

struct TFilterContext {
    TProgressCallback progress = nullptr;
    // Target pixel coordinates; callers give a non-empty rectangle.
    TRect work;
    // Not owned; null selects everything. Non-const only because row walks
    // borrow its worker row buffers.
    TiledImage8* mask = nullptr;
    int offsetX = 0;
    int offsetY = 0;
    // 1 for a full run, 2^n for a preview held at level n.
    int step = 1;

    // Full run of a menu command or a filter program: work is the whole
    // target, or, when the mask selects some pixel, the union of the mask's
    // squares that have a tile or a non-zero fill, moved into target
    // coordinates (not clipped: it may reach past the target's last tile).
    // A mask compacted into fill values selects like one with tiles; a mask
    // selecting nothing is not recorded. Only the target's size is read.
    void Setup32(const TiledImage32& target, int ofsX, int ofsY, TiledImage8* selectionMask,
                 TProgressCallback callback);
    void Setup8(const TiledImage8& target, int ofsX, int ofsY, TiledImage8* selectionMask,
                TProgressCallback callback);
    void SetupSize(int width, int height, int ofsX, int ofsY, TiledImage8* selectionMask,
                   TProgressCallback callback);

    bool HasMaskOffset() const { return offsetX != 0 || offsetY != 0; }
};

// The tile positions a tile walk visits for rect: the first column and row
// (division toward zero) and two more columns and rows than the rectangle's
// size needs, covering a start off the tile grid.
void GetTileRectWithMargin(const TRect& rect, int& firstColumn, int& firstRow, int& columns, int& rows);

// The tile columns and rows (x, y, width, height in tile units) covering a
// pixel rectangle.
TRect PixelRectToTileRect(const TRect& r);

// The area a row-oriented filter processes: the target's whole size when
// whole is set, else the bounds of its non-zero pixels; cut by work (when not
// empty), by the mask's content moved into target coordinates (when there is
// a mask) and by the target's size. Empty when any stage is empty.
TRect GetFilterTileRect(const TFilterContext& context, const TiledImage32& target, bool whole);
TRect GetFilterTileRect(const TFilterContext& context, const TiledImage8& target, bool whole);

// The mask value of target pixel (x, y): 255 without a mask, 0 outside it.
std::uint8_t MaskValueAt(const TFilterContext& context, int x, int y);

// The mask value at a mask position (no offset applied); 0 outside.
std::uint8_t MaskByteAt(const TiledImage8& mask, int mx, int my);

// Threads a filter may use: the parallel helpers' count, 1 while the
// engine's multithreading is switched off.
int FilterThreadCount();

// One position of a tile walk that is to be processed: the tile (present
// or just made), its grid position and its origin in target pixels.
template <class T>
struct TFilterTile {
    T* tile = nullptr;
    int column = 0;
    int row = 0;
    int x = 0;
    int y = 0;
};

// The tile walk of the in-place filters over context.work: positions row
// by row from the first row down, left to right, all of them counted.
// Positions outside the grid are skipped; an absent tile with fill 0 is
// skipped unless makeEmpty is set; any other absent tile is made first
// (skipped when that fails). visit(tile, visitedSoFar, positionCount) is
// called for each processed tile on the calling thread.
template <class T, class TVisit>
void WalkFilterTiles(const TFilterContext& context, TiledImage<T>& store, bool makeEmpty, TVisit&& visit)
{
    int firstColumn = 0;
    int firstRow = 0;
    int columns = 0;
    int rows = 0;
    GetTileRectWithMargin(context.work, firstColumn, firstRow, columns, rows);
    const int total = columns * rows;
    int visited = 0;
    for (int r = 0; r < rows; ++r) {
        const int row = firstRow + r;
        for (int c = 0; c < columns; ++c) {
            const int column = firstColumn + c;
            ++visited;
            if (!store.IsInGrid(column, row))
                continue;
            T* tile = const_cast<T*>(store.FindTile(column, row));
            if (!tile) {
                if (!makeEmpty && store.TileFill(column, row) == typename TiledImage<T>::Pixel{})
                    continue;
                tile = store.GetTile(column, row);
                if (!tile)
                    continue;
            }
            TFilterTile<T> item{tile, column, row, column * kTileSize, row * kTileSize};
            visit(item, visited, total);
        }
    }
}

// The tiles of the walk collected in walk order (made on the calling
// thread), for filters that hand one tile per task to the parallel helpers.
template <class T>
std::vector<TFilterTile<T>> CollectFilterTiles(const TFilterContext& context, TiledImage<T>& store, bool makeEmpty)
{
    std::vector<TFilterTile<T>> items;
    WalkFilterTiles(context, store, makeEmpty, [&](const TFilterTile<T>& item, int, int) { items.push_back(item); });
    return items;
}

// Progress of a serial tile walk before each processed tile.
int ReportTileWalkProgress(const TFilterContext& context, int visited, int total);

} // namespace vorn
