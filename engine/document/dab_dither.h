#pragma once
// How a grey coverage 0..255 becomes an on or off pixel of a 1-bit target:
// mode 0 the halftone screen, 1 a threshold at 128, 2 ordered dither with
// the 4 x 4 Bayer order, 3 a 4 x 4 order numbered row by row, 4 one numbered
// column by column. The engine settings hold the program's one record, made
// in mode 0 and never changed, read by several tasks at once: Test only
// reads; SetMode, SetScreen and the matrix setters must not overlap it.
#include "engine/document/halftone_screen.h"

#include <cstdint>
#include <vector>

namespace vorn {

struct TDabDither {
    // Side n of the order matrix; meaningful once a matrix mode is chosen.
    int matrixSize = 0;
    int mode = 0;
    // n x n order values, row-major: cell (column c, row r) is c + n r.
    std::vector<int> matrix;
    // The dot screen of mode 0, built by SetMode(0).
    CHalftoneScreen screen;
    // Screen frequency of mode 0 and the pixels per inch it assumes.
    int screenLines = 60;
    int screenResolution = 600;

    // Mode 0 with the round-dot screen of 60 lines at 600.
    TDabDither();
    // Both end in a bad_alloc when the screen's cells cannot be had; an
    // assignment then leaves this dither as it was.
    TDabDither(const TDabDither& other);
    TDabDither& operator=(const TDabDither& other);

    // 0 rebuilds the screen from screenLines and screenResolution; 2, 3 and
    // 4 fill a 4 x 4 order matrix; 1 and any other value only store the mode.
    void SetMode(int newMode);
    // Takes effect at the next SetMode(0).
    void SetScreen(int lines, int resolution);
    // x, y non-negative pixel coordinates, v the coverage. A matrix mode
    // without a matrix sets nothing.
    bool Test(int x, int y, std::uint8_t v) const;

    // An n x n matrix of zeros (none for n below 1).
    void SetMatrixSize(int n);
    void ClearMatrix();
    // Keeps the value's low 8 bits; a cell outside the matrix is ignored.
    void SetCell(int column, int row, int value);
};

} // namespace vorn
