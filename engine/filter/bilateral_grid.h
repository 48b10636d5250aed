#pragma once
// The bilateral filter through a bilateral grid: every pixel is added into a
// coarse 3-D grid indexed by row, column and key (an 8-bit value, or an ink
// key of a colour pixel), the grid is blurred with [1 2 1] six times (twice
// along each axis), and every pixel reads the blurred grid back at its own
// position and key by trilinear interpolation. Pixels average only with
// pixels near them in the image and close in value, so edges survive.
// Integer arithmetic throughout; grid sums are 64-bit and counts 32-bit,
// which every Usable step keeps in range. Only the read-back is split over the filter threads.
//
// Every filter returns false on bad input (an empty image, parameters that
// are not Usable) or when its grids cannot be allocated or would be larger
// than kMaxBilateralGridBytes, true otherwise. With a progress callback, each
// pass is reported when done and an answer of 0 stops the filter there with
// false: a plane keeps the passes done, the plane modes of a colour image
// leave it unchanged.
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/progress.h"

#include <cstdint>
#include <vector>

namespace vorn {

enum EBilateralMode : int {
    BilateralYCrCbPlanes = 0,
    BilateralRgbPlanes = 1,
    BilateralLuminanceKey = 2,
    BilateralAverageKey = 3,
};

// Steps beyond this add nothing an image can show and would carry the grid's
// sums past their integer types; passes beyond the most the dialog offers
// only multiply the time. Parameters outside make every filter refuse.
constexpr int kMaxBilateralStep = 1000;
constexpr int kMaxBilateralIterations = 16;
// The most one grid may take; a bigger one (small steps over a large area)
// is refused rather than attempted.
constexpr std::size_t kMaxBilateralGridBytes = std::size_t{512} << 20;

struct TBilateralParams {
    int spatialStep = 16;  // pixels per grid cell along rows and columns
    int rangeStep = 24;    // key values per grid level
    int iterations = 1;    // passes, each on the previous result
    int channelMode = BilateralLuminanceKey;

    TBilateralParams() = default;
    TBilateralParams(int spatial, int range, int passes, int mode)
        : spatialStep(spatial), rangeStep(range), iterations(passes), channelMode(mode)
    {
    }
    bool DiffersFrom(const TBilateralParams& o) const { return !Equals(o); }
    // Steps of 1..kMaxBilateralStep and at most kMaxBilateralIterations
    // passes (fewer than one pass: nothing to do).
    bool Usable() const
    {
        return spatialStep >= 1 && spatialStep <= kMaxBilateralStep && rangeStep >= 1
            && rangeStep <= kMaxBilateralStep && iterations <= kMaxBilateralIterations;
    }
    bool Equals(const TBilateralParams& o) const
    {
        return spatialStep == o.spatialStep && rangeStep == o.rangeStep && iterations == o.iterations
            && channelMode == o.channelMode;
    }
};

struct TPlaneGridCell {
    std::uint64_t sum = 0;
    std::uint32_t count = 0;
};

// Colour sums weighted by alpha.
struct TColourGridCell {
    std::uint64_t b = 0;
    std::uint64_t g = 0;
    std::uint64_t r = 0;
    std::uint64_t a = 0;
    std::uint32_t count = 0;
};

// Cell (y, x, z) at (y x sizeX + x) x sizeZ + z. Index k of an axis stands
// for coordinate (k - 2) x step: two margin cells in front, at least two
// behind; the outermost cells are never written.
template <class TCell>
struct TBilateralGrid {
    int sizeY = 0;
    int sizeX = 0;
    int sizeZ = 0;
    std::vector<TCell> cells;

    // False when the grid cannot be allocated.
    bool Allocate(int width, int height, int keySpan, int spatialStep, int rangeStep);
    TCell& At(int y, int x, int z) { return cells[(static_cast<std::size_t>(y) * sizeX + x) * sizeZ + z]; }
    const TCell& At(int y, int x, int z) const
    {
        return cells[(static_cast<std::size_t>(y) * sizeX + x) * sizeZ + z];
    }
};

// Four planes of one size: alpha, then R, G, B or Y, Cr, Cb.
struct TChannelPlanes {
    CImage8 planes[4];

    bool Resize(int width, int height);
    // Pixels 0..count-1 of a row into row y of the planes.
    void SplitRgbRow(const TBpp32* source, int y, int count);
    void SplitYCrCbRow(const TBpp32* source, int y, int count);
    // count pixels from plane position (x, y) into a row; alpha 0 gives 0.
    void MergeRgbRow(TBpp32* target, int x, int y, int count) const;
    void MergeYCrCbRow(TBpp32* target, int x, int y, int count) const;
};

// Whether every grid a filter over at most width x height pixels makes with
// these parameters stays within kMaxBilateralGridBytes, whatever the keys:
// a filter that then gives false found no memory (or was cancelled) rather
// than refused a grid past the bound.
bool BilateralGridsWithinBound(int width, int height, const TBilateralParams& params);

// In place; iterations below 1 leave the plane and give true.
bool BilateralFilterPlane(CImage8& plane, const TBilateralParams& params, TProgressCallback progress = nullptr);
bool BilateralFilterImage8(CImage8& image, const TBilateralParams& params, TProgressCallback progress = nullptr);
// By channelMode: 0 YCrCb planes, 1 RGB planes, 2 one grid keyed by
// luminance, any other value one grid keyed by the channel average. The
// plane modes leave the image unchanged on failure.
bool BilateralFilterImage32(CImage32& image, const TBilateralParams& params,
                            TProgressCallback progress = nullptr);
bool BilateralFilterPlanesYCrCb32(CImage32& image, const TBilateralParams& params,
                                  TProgressCallback progress = nullptr);
bool BilateralFilterPlanesRgb32(CImage32& image, const TBilateralParams& params,
                                TProgressCallback progress = nullptr);

// --- Steps, usable alone ----------------------------------------------------------
// The ink key of a colour pixel (0 for transparent and white).
int BilateralKeyLuma(TBpp32 pixel);
int BilateralKeyAverage(TBpp32 pixel);
// One [1 2 1] pass over the interior cells along the axis whose
// neighbours lie `stride` cells apart.
void BlurPlaneGridPass(const TBilateralGrid<TPlaneGridCell>& source, TBilateralGrid<TPlaneGridCell>& target,
                       std::size_t stride);
void BlurColourGridPass(const TBilateralGrid<TColourGridCell>& source, TBilateralGrid<TColourGridCell>& target,
                        std::size_t stride);
// Read-back of rows [firstRow, endRow) from a normalised grid.
void SliceGridRows8(CImage8& plane, const TBilateralGrid<TPlaneGridCell>& grid, int minKey,
                    const TBilateralParams& params, int firstRow, int endRow);
void SliceColourGridRowsLuma(CImage32& image, const TBilateralGrid<TColourGridCell>& grid, int minKey,
                             const TBilateralParams& params, int firstRow, int endRow);
void SliceColourGridRowsAverage(CImage32& image, const TBilateralGrid<TColourGridCell>& grid, int minKey,
                                const TBilateralParams& params, int firstRow, int endRow);

} // namespace vorn
