#include "engine/document/dab_dither.h"

#include <algorithm>
#include <utility>

namespace vorn {

namespace {

constexpr int kOrderSide = 4;

// Ordered-dither thresholds of the 4 x 4 modes, row-major.
constexpr int kBayer4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// The round-dot screen type of the halftone generator.
constexpr int kRoundDots = 1;

} // namespace

TDabDither::TDabDither()
{
    SetMode(0);
}

TDabDither::TDabDither(const TDabDither& other)
    : matrixSize(other.matrixSize)
    , mode(other.mode)
    , matrix(other.matrix)
    , screenLines(other.screenLines)
    , screenResolution(other.screenResolution)
{
    screen.Assign(other.screen);
}

TDabDither& TDabDither::operator=(const TDabDither& other)
{
    if (this == &other)
        return *this;
    // Copied aside, then exchanged: a matrix or screen copy that runs out of
    // memory leaves this dither as it was, not with the other's mode over a
    // screen without cells.
    TDabDither copy(other);
    std::swap(matrixSize, copy.matrixSize);
    std::swap(mode, copy.mode);
    matrix.swap(copy.matrix);
    screen.Swap(copy.screen);
    std::swap(screenLines, copy.screenLines);
    std::swap(screenResolution, copy.screenResolution);
    return *this;
}

void TDabDither::SetMode(int newMode)
{
    mode = newMode;
    if (newMode == 0) {
        screen.Build(kRoundDots, screenLines, screenResolution);
        return;
    }
    if (newMode < 2 || newMode > 4)
        return;
    matrixSize = kOrderSide;
    matrix.assign(kOrderSide * kOrderSide, 0);
    for (int r = 0; r < kOrderSide; ++r)
        for (int c = 0; c < kOrderSide; ++c) {
            const int cell = c + kOrderSide * r;
            if (newMode == 2)
                matrix[cell] = kBayer4[cell];
            else if (newMode == 3)
                matrix[cell] = kOrderSide * r + c;
            else
                matrix[cell] = kOrderSide * c + r;
        }
}

void TDabDither::SetScreen(int lines, int resolution)
{
    screenLines = lines;
    screenResolution = resolution;
}

bool TDabDither::Test(int x, int y, std::uint8_t v) const
{
    if (mode == 0)
        return (screen.GetDot(x, y, v) & 1) != 0;
    if (mode == 1)
        return v >= 128;
    const int n = matrixSize;
    if (n < 1 || matrix.size() < static_cast<std::size_t>(n) * n)
        return false;
    // Callers pass non-negative positions; a negative one still tiles.
    const int cx = (x % n + n) % n;
    const int cy = (y % n + n) % n;
    const int t = n * n * matrix[static_cast<std::size_t>(cx + n * cy)];
    return t < 256 && t < v;
}

void TDabDither::SetMatrixSize(int n)
{
    matrixSize = std::max(n, 0);
    matrix.assign(static_cast<std::size_t>(matrixSize) * matrixSize, 0);
}

void TDabDither::ClearMatrix()
{
    std::fill(matrix.begin(), matrix.end(), 0);
}

void TDabDither::SetCell(int column, int row, int value)
{
    if (column < 0 || row < 0 || column >= matrixSize || row >= matrixSize)
        return;
    matrix[static_cast<std::size_t>(column + matrixSize * row)] = value & 0xff;
}

} // namespace vorn
