/*
 * Keeps one flag pair per cell of a row-major array and turns flagged cells back into pixel
 * rectangles. Marking touches only the dirty flag, taking sets only the taken flag, and ClearAll
 * resets both. The array is either a heap block or the built-in fallback cell, and after Release
 * the null pointer makes marking and queries do nothing until Create runs again.
 */
#include "engine/support/cell_grid.h"

#include "engine/support/memory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vorn {

TCellGrid::TCellGrid()
{
    Create(128, 128, 128);
}

TCellGrid::~TCellGrid()
{
    FreeCells();
}

void TCellGrid::FreeCells()
{
    // The fallback cell is a member of the grid, not a heap block, so it must not reach Free.
    if (cells != &fallbackCell)
        Free(cells);
    cells = nullptr;
}

void TCellGrid::Create(int areaWidth_, int areaHeight_, int cellSize_)
{
    if (cellSize_ <= 0)
        return;
    FreeCells();

    // Rounds up to whole cells in 64 bits: a width of 300 with 128-pixel cells gives 427 / 128 = 3
    // columns. A negative area gives none.
    const std::int64_t cols = std::max<std::int64_t>(0, (std::int64_t{areaWidth_} + cellSize_ - 1) / cellSize_);
    const std::int64_t rws = std::max<std::int64_t>(0, (std::int64_t{areaHeight_} + cellSize_ - 1) / cellSize_);
    // Cell rectangles are ints, so the grid's pixel extent must be one.
    constexpr std::int64_t intMax = std::numeric_limits<int>::max();
    void* block = nullptr;
    if (cols * cellSize_ <= intMax && rws * cellSize_ <= intMax)
        block = Malloc(cols * rws * static_cast<std::int64_t>(sizeof(TGridCell)));
    if (!block) {
        areaWidth = 128;
        areaHeight = 128;
        cellSize = 128;
        columns = 1;
        rows = 1;
        cells = &fallbackCell;
        // ClearAll works out its byte count from cells, columns and rows, so these must be set
        // first.
        ClearAll();
        return;
    }
    areaWidth = areaWidth_;
    areaHeight = areaHeight_;
    cellSize = cellSize_;
    columns = static_cast<int>(cols);
    rows = static_cast<int>(rws);
    cells = static_cast<TGridCell*>(block);
    ClearAll();
}

void TCellGrid::Release()
{
    FreeCells();
    columns = 0;
    rows = 0;
}

void TCellGrid::ClearAll()
{
    if (CellCount() > 0)
        std::memset(static_cast<void*>(cells), 0, static_cast<std::size_t>(CellCount()) * sizeof(TGridCell));
}

void TCellGrid::SetCell(int column, int row, std::uint8_t value)
{
    if (!cells || column < 0 || row < 0 || column >= columns || row >= rows)
        return;
    Cell(column, row).dirty = value;
}

void TCellGrid::MarkRect(const TRect& r)
{
    if (!cells || r.IsNull())
        return;
    TRect a = r;
    a.AlignToGrid(cellSize, cellSize);
    // The cell range is half-open and clamped to the grid. With 128-pixel cells, an aligned x of
    // 128 and width of 256 give c0 = 1 and c1 = 3, marking columns 1 and 2.
    const std::int64_t c0 = std::max<std::int64_t>(a.x / cellSize, 0);
    const std::int64_t r0 = std::max<std::int64_t>(a.y / cellSize, 0);
    const std::int64_t c1 = std::min<std::int64_t>(rect_detail::End(a.x, a.width) / cellSize, columns);
    const std::int64_t r1 = std::min<std::int64_t>(rect_detail::End(a.y, a.height) / cellSize, rows);
    for (std::int64_t row = r0; row < r1; ++row)
        for (std::int64_t col = c0; col < c1; ++col)
            Cell(static_cast<int>(col), static_cast<int>(row)).dirty = 1;
}

void TCellGrid::GetDirtyBounds(TRect& out) const
{
    out.Clear();
    if (!cells)
        return;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col)
            if (Cell(col, row).dirty)
                out.Unite(CellRect(col, row));
}

bool TCellGrid::IsClean() const
{
    // Scans the whole grid on each call; a released grid counts as clean.
    TRect bounds;
    GetDirtyBounds(bounds);
    return bounds.IsNull();
}

void TCellGrid::GetDirtyRects(std::vector<TRect>& out) const
{
    out.clear();
    if (!cells)
        return;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col)
            if (Cell(col, row).dirty)
                out.push_back(CellRect(col, row));
}

void TCellGrid::TakeDirtyRects(std::vector<TRect>& out)
{
    out.clear();
    if (!cells)
        return;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            TGridCell& cell = Cell(col, row);
            // The dirty flag stays set, so the other queries still report a taken cell. Marking it
            // again does not bring it back here until ClearAll has reset taken.
            if (cell.dirty && !cell.taken) {
                cell.taken = 1;
                out.push_back(CellRect(col, row));
            }
        }
}

} // namespace vorn
