#pragma once
// How a grey coverage 0..255 becomes an on or off pixel of a 1-bit target:
// mode 0 the halftone screen, 1 a threshold at 128, 2 ordered dither with
// the 4 x 4 Bayer order, 3 a 4 x 4 order numbered row by row, 4 one numbered
// column by column. The engine settings hold the program's one record, made
// in mode 0 and never changed, read by several dab tasks at once.
#include <vector>

namespace vorn {

struct TDabDither {
    // Side n of the order matrix; meaningful once a matrix mode is chosen.
    int matrixSize = 0;
    int mode = 0;
    // n x n order values, row-major: cell (column c, row r) is c + n r.
    std::vector<int> matrix;
    // Screen frequency of mode 0 and the pixels per inch it assumes.
    int screenLines = 60;
    int screenResolution = 600;
};

} // namespace vorn
