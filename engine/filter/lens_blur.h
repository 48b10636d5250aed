#pragma once
// The lens blur: every pixel of a 32-bit layer averaged over a filled
// circle in a gamma-expanded colour space, so that bright pixels spread into
// bright discs as out-of-focus highlights do. The circular window slides
// along a row, one new sample per row span of the circle per pixel, its
// four sums (alpha and alpha-weighted powered channels) kept in doubles.
//
// The job blurs whole rows in time slices: Step on the calling thread,
// StepParallel twelve rows at a time on the thread pool; both give the same
// pixels. It reads its own unchanged copy of the layer and writes finished
// rows into a second copy, so a cancelled or unfinished run never touches
// the layer; the caller copies the result in.
#include "engine/filter/filter_context.h"
#include "engine/support/circle_spans.h"

#include <memory>
#include <vector>

namespace vorn {

// One span of the window: the samples from left to right, the oldest first.
class CLensApertureRing {
public:
    CLensApertureRing() = default;
    CLensApertureRing(const CLensApertureRing&) = delete;
    CLensApertureRing& operator=(const CLensApertureRing&) = delete;
    ~CLensApertureRing() { Free(); }

    // The n pixels (x + k, y), clamped to the layer; false (the ring empty)
    // when the arrays cannot be allocated.
    bool Fill(const TiledImage32& layer, int x, int y, int n, double gamma);
    // Replaces the oldest sample.
    void Push(double alpha, double red, double green, double blue);
    void GetSums(double& alpha, double& red, double& green, double& blue) const;
    void AddSums(double& alpha, double& red, double& green, double& blue) const;
    void Free();

    std::unique_ptr<double[]> alphas;
    std::unique_ptr<double[]> reds;
    std::unique_ptr<double[]> greens;
    std::unique_ptr<double[]> blues;
    int n = 0;
    int position = 0;
    double sumAlpha = 0.0;
    double sumRed = 0.0;
    double sumGreen = 0.0;
    double sumBlue = 0.0;
};

class CLensAperture {
public:
    CLensAperture() = default;
    CLensAperture(const CLensAperture&) = delete;
    CLensAperture& operator=(const CLensAperture&) = delete;

    // The spans of a filled circle of radius r (none for r below 0).
    void SetRadius(int r);
    // Fills the window around (cx, cy); the number of samples, 0 when the
    // window is empty or could not be allocated.
    int Start(const TiledImage32& layer, int cx, int cy, double gamma);
    // Moves the window from (cx - 1, cy) to (cx, cy): valid only right after
    // a Start or Slide at (cx - 1, cy).
    void Slide(const TiledImage32& layer, int cx, int cy, double gamma);
    void Sum(double& alpha, double& red, double& green, double& blue) const;
    void FreeRings();

    std::vector<TIntPoint> spans;
    std::vector<std::unique_ptr<CLensApertureRing>> rings;
};

// One sample of a pixel: alpha and alpha x channel^gamma (plain squares for
// gamma 2).
void LensSample(TBpp32 pixel, double gamma, double& alpha, double& red, double& green, double& blue);

class CLensBlur {
public:
    CLensBlur() = default;
    CLensBlur(const CLensBlur&) = delete;
    CLensBlur& operator=(const CLensBlur&) = delete;

    // Copies the layer into both stores (every tile of the result made) and
    // restarts at the top of the context's work rectangle.
    void Setup(const TFilterContext& context, const TiledImage32& layer, int radius, double gamma);
    // Whole rows (at least one, or one batch of 12) until the budget in ms
    // is spent; nothing once done. A progress answer of 0 cancels.
    void Step(unsigned budget);
    void StepParallel(unsigned budget);
    // Releases the tiles of both stores, keeping their grids.
    void Clear();

    TFilterContext context;
    TiledImage32 source;
    TiledImage32 result;
    int radius = 1;
    double gamma = 2.0;
    int nextRow = 0;
    TRect area;
    bool done = true;
    bool cancelled = false;

    // The row routine both slices share: row y, columns [x0, x0 + width).
    static void BlurRow(const TiledImage32& source, TiledImage32& result, CLensAperture& aperture, double gamma,
                        int y, int x0, int width, const TFilterContext& context, bool parallel);
};

} // namespace vorn
