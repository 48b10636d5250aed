#pragma once
// A printing screen: turns an ink level (0..255) at a pixel into one dot,
// round dots on a 45-degree lattice (type 1) or lines along x (2) or y (3),
// at a ruling in lines per inch on a resolution in dots per inch.
//
// Build precomputes one 1-bit cell per level; a small cell shows fewer
// distinct patterns than there are levels, so the levels between two
// patterns are spread over neighbouring cells with the 8 x 8 Bayer order.
// A dot of 1 is ink; level 0 is never ink, level 255 always.
//
// GetDot only reads and may run from many tasks at once on one screen;
// Build, Assign and FreeCells must not overlap any reader.
#include "engine/image/image1.h"
#include "engine/support/pixel_types.h"

#include <memory>

namespace vorn {

class CHalftoneScreen {
public:
    static constexpr int kLevels = 256;
    // Beyond this a cell would cost more memory and build time than any
    // screen can use (a 1200 dpi page at 5 lines per inch needs 240).
    static constexpr int kMaxCellSide = 256;

    int bayer[8][8] = {};
    // Per level: first level of its run of equal patterns, first level after
    // it (or 255), and its place in the run on a 0..63 scale (-1 for none).
    int runStart[kLevels] = {};
    int runNext[kLevels] = {};
    int runFraction[kLevels] = {};
    // Null when no cells are allocated; 256 cells each otherwise.
    std::unique_ptr<CImage1[]> baseCells;
    std::unique_ptr<CImage1[]> cells;
    int cellWidth = 1;
    int cellHeight = 1;
    // 0 none, 1 circle, 2 x lines, 3 y lines.
    int screenType = 0;

    CHalftoneScreen();
    CHalftoneScreen(const CHalftoneScreen&) = delete;
    CHalftoneScreen& operator=(const CHalftoneScreen&) = delete;

    void FreeCells();
    // 256 blank 1 x 1 cells in each set.
    void AllocCells();
    // Assign and Build throw bad_alloc when a cell cannot be had, and leave
    // the screen without cells then.
    void Assign(const CHalftoneScreen& other);
    // Exchanges everything with the other screen, allocating nothing: a
    // screen copied aside takes this one's place with nothing left to fail.
    void Swap(CHalftoneScreen& other) noexcept;
    // Rebuilds every cell for the type at resolution / lines pixels per
    // screen line. Another type, or a ruling that is not positive, leaves
    // blank 1 x 1 cells.
    void Build(int type, double lines, int resolution);
    // x, y: pixel position in the screen's frame (callers add their origin).
    // Bit 0 of the result is the dot. A negative position reads outside its
    // cell (clear) for levels 1..254.
    TBpp1 GetDot(int x, int y, std::uint8_t level) const;
    // The level's own cell pattern without checker or dithering.
    TBpp1 GetCellDot(int x, int y, std::uint8_t level) const;

private:
    TBpp1 CellBit(int level, int cx, int cy) const;
    void BuildCircle(int n);
    void BuildSmallCircle(int n);
    void BuildLargeCircle(int n);
    void BuildLines(int n, bool alongX);
    void BuildLevelTables();
    template <class TFill>
    void WholeOrFreed(TFill&& fill);
};

} // namespace vorn
