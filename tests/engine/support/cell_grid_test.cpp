/*
 * Checks a grid of square cells that records which parts of an area have changed. Rectangles given
 * in pixels mark the cells they touch, and the marked cells come back as rectangles or as one
 * bounding box. A cell carries its dirty state and also whether it was already handed out, and
 * clearing resets both. The last tests cover a grid that fell back to its built-in cell and one
 * with no cells.
 */
#include "engine/support/cell_grid.h"

#include "tests/engine/support/rect_print.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace vorn {

namespace cell_grid_test {

using CellList = std::vector<std::pair<int, int>>;

// Reads the flags directly, so marking is tested without the grid's own queries. The order is row
// by row, and the expected lists must follow it.
CellList DirtyCells(const TCellGrid& g)
{
    CellList list;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
            if (g.cells[c + r * g.columns].dirty)
                list.emplace_back(c, r);
    return list;
}

TEST(CellGrid_Create, SizesAndDefaults)
{
    TCellGrid g;
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(g.cellSize, 128);
    EXPECT_NE(g.cells, &g.fallbackCell);
    EXPECT_TRUE(g.IsClean());

    // Partial cells count as whole ones: 300 / 128 rounds up to 3 columns and 200 / 128 to 2 rows.
    g.Create(300, 200, 128);
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.rows, 2);
    EXPECT_EQ(g.areaWidth, 300);
    EXPECT_TRUE(g.IsClean());

    g.Create(50, 50, 0); // no cell size: unchanged
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.cellSize, 128);

    // 256 is exactly four cells of 64, so no extra column may appear.
    g.Create(256, 1, 64);
    EXPECT_EQ(g.columns, 4);
    EXPECT_EQ(g.rows, 1);
}

TEST(CellGrid_Mark, TableOfRectangles)
{
    struct Case {
        TRect r;
        CellList cells;
    };
    // Right and bottom edges are exclusive: x 127 with width 2 covers pixels 127 and 128, hence
    // columns 0 and 1. The rows near the int limits check that clipping copes with extreme origins
    // and sizes: INT_MIN + INT_MAX is -1, which ends before column 0.
    const Case cases[] = {
        {{127, 0, 2, 1}, {{0, 0}, {1, 0}}},
        {{-10, -10, 20, 20}, {{0, 0}}},
        {{-500, -500, 10, 10}, {}},
        {{300, 10, 50, 50}, {{2, 0}}}, // past the area, inside the edge cell
        {{384, 10, 50, 50}, {}},       // right of the last cell
        {{256, 128, 1000, 1000}, {{2, 1}}},
        {{0, 0, 300, 200}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {{}, {}},
        {{0, 0, 0, 5}, {}},
        {{128, 127, 1, 2}, {{1, 0}, {1, 1}}},
        {{INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {}}, // ends just left of the grid
        {{INT_MAX - 5, 0, 5, 5}, {}},
    };
    for (const Case& c : cases) {
        // A fresh grid for each row keeps marks from adding up across cases.
        TCellGrid g;
        g.Create(300, 200, 128);
        g.MarkRect(c.r);
        EXPECT_EQ(DirtyCells(g), c.cells) << testing::PrintToString(c.r);
    }
}

TEST(CellGrid_Take, CellsAreHandedOutOnceUntilCleared)
{
    TCellGrid g;
    g.Create(300, 200, 128);
    g.MarkXYWH(127, 0, 2, 1);
    const std::vector<TRect> expected{{0, 0, 128, 128}, {128, 0, 128, 128}};

    // The leftover rectangle shows that the call replaces the list instead of appending to it.
    std::vector<TRect> out{TRect(9, 9, 9, 9)};
    g.TakeDirtyRects(out);
    EXPECT_EQ(out, expected);
    g.TakeDirtyRects(out);
    EXPECT_TRUE(out.empty());

    g.MarkXYWH(200, 150, 1, 1); // a new cell is handed out, the old ones not again
    g.TakeDirtyRects(out);
    EXPECT_EQ(out, (std::vector<TRect>{{128, 128, 128, 128}}));

    g.GetDirtyRects(out); // every dirty cell, taken or not, row by row
    EXPECT_EQ(out, (std::vector<TRect>{{0, 0, 128, 128}, {128, 0, 128, 128}, {128, 128, 128, 128}}));

    g.ClearAll();
    EXPECT_TRUE(g.IsClean());
    // Cell (0, 0) was handed out before the clear, so getting it again shows that the clear forgot
    // that too.
    g.MarkXYWH(0, 0, 1, 1);
    g.TakeDirtyRects(out);
    EXPECT_EQ(out, (std::vector<TRect>{{0, 0, 128, 128}}));
}

TEST(CellGrid_Bounds, DirtyBoundsAndSetCell)
{
    TCellGrid g;
    g.Create(300, 200, 128);
    TRect bounds(1, 1, 1, 1);
    g.GetDirtyBounds(bounds);
    EXPECT_TRUE(bounds.IsNull());

    // With 3 columns and 2 rows, column 3 and row 2 are the first indices outside, and setting
    // them must do nothing.
    g.SetCell(-1, 0, 1);
    g.SetCell(3, 0, 1);
    g.SetCell(0, 2, 1);
    EXPECT_TRUE(g.IsClean());

    g.SetCell(2, 1, 1);
    g.SetCell(0, 0, 1);
    g.GetDirtyBounds(bounds);
    EXPECT_EQ(bounds, TRect(0, 0, 384, 256)); // edge cells reach beyond the area
    // Clearing one cell shrinks the bounds to the cell that is still dirty.
    g.SetCell(0, 0, 0);
    g.GetDirtyBounds(bounds);
    EXPECT_EQ(bounds, TRect(256, 128, 128, 128));
    EXPECT_FALSE(g.IsClean());
}

TEST(CellGrid_Failure, ExtentBeyondIntFallsBackToOneCell)
{
    TCellGrid g;
    // 8388608 * 256 is 2147483648, one more than INT_MAX.
    g.Create(INT_MAX, 10, 256); // 8388608 columns of 256 pixels overflow an int extent
    EXPECT_EQ(g.cells, &g.fallbackCell);
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(g.areaWidth, 128);
    EXPECT_EQ(g.cellSize, 128);
    // The fallback cell still records marks, so changes are not lost after a failed creation.
    g.MarkXYWH(5, 5, 1, 1);
    TRect bounds;
    g.GetDirtyBounds(bounds);
    EXPECT_EQ(bounds, TRect(0, 0, 128, 128));

    g.Create(64, 64, 32); // leaving the fallback never frees it
    EXPECT_NE(g.cells, &g.fallbackCell);
    EXPECT_EQ(g.columns, 2);
    EXPECT_TRUE(g.IsClean());
}

TEST(CellGrid_Release, QueriesAreSafeWithoutCells)
{
    TCellGrid g;
    g.Create(300, 200, 128);
    g.MarkXYWH(0, 0, 10, 10);
    g.Release();
    EXPECT_EQ(g.cells, nullptr);
    // Marking, setting and clearing must all tolerate the null cell pointer.
    g.MarkXYWH(0, 0, 10, 10);
    g.SetCell(0, 0, 1);
    g.ClearAll();
    EXPECT_TRUE(g.IsClean());
    std::vector<TRect> out;
    g.TakeDirtyRects(out);
    EXPECT_TRUE(out.empty());

    g.Create(-5, 10, 128); // a negative area has no cells
    EXPECT_EQ(g.columns, 0);
    g.MarkXYWH(0, 0, 10, 10);
    EXPECT_TRUE(g.IsClean());
}

}  // namespace cell_grid_test
} // namespace vorn
