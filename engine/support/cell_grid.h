#pragma once
// A grid of square cells over an area, with which the brush engine tracks
// which parts of a large stroke area are dirty and which it has already
// handed out. Used by one thread at a time.
#include "engine/support/rect.h"

#include <cstdint>
#include <vector>

namespace vorn {

struct TGridCell {
    std::uint8_t dirty = 0;
    std::uint8_t taken = 0;
};

class TCellGrid {
public:
    int areaWidth = 0;
    int areaHeight = 0;
    int columns = 0;
    int rows = 0;
    int cellSize = 128;
    // The only cell of a grid whose array could not be allocated.
    TGridCell fallbackCell;
    // columns x rows cells, row-major; null after Release.
    TGridCell* cells = nullptr;

    // A 128 x 128 area of one 128-pixel cell.
    TCellGrid();
    ~TCellGrid();
    TCellGrid(const TCellGrid&) = delete;
    TCellGrid& operator=(const TCellGrid&) = delete;

    // Covers areaWidth x areaHeight with cells of cellSize pixels (cells on
    // the right and bottom edges may reach beyond the area), all clear. A
    // cell size of 0 or less changes nothing. When the cell array cannot be
    // allocated, or the grid's pixel extent would not fit an int, the grid
    // becomes a 128 x 128 area with the fallback cell as its one cell.
    void Create(int areaWidth_, int areaHeight_, int cellSize_);
    void Release();

    void ClearAll();
    // Sets the dirty flag of one cell; cells outside the grid are ignored.
    void SetCell(int column, int row, std::uint8_t value);
    // Marks dirty every cell that r touches; the empty rectangle marks
    // nothing.
    void MarkRect(const TRect& r);
    void MarkXYWH(int x, int y, int width, int height) { MarkRect(TRect(x, y, width, height)); }

    // The bounding box of the dirty cells' pixel rectangles; the empty
    // rectangle when no cell is dirty.
    void GetDirtyBounds(TRect& out) const;
    bool IsClean() const;
    // The pixel rectangle of every dirty cell, row by row from the top.
    void GetDirtyRects(std::vector<TRect>& out) const;
    // As GetDirtyRects, but only cells not handed out since the last
    // ClearAll; they are marked as handed out.
    void TakeDirtyRects(std::vector<TRect>& out);

private:
    TRect CellRect(int column, int row) const
    {
        return TRect(column * cellSize, row * cellSize, cellSize, cellSize);
    }
    TGridCell& Cell(int column, int row) const
    {
        return cells[static_cast<std::int64_t>(row) * columns + column];
    }
    std::int64_t CellCount() const
    {
        return cells ? static_cast<std::int64_t>(columns) * rows : 0;
    }
    void FreeCells();
};

} // namespace vorn
