#pragma once
// A Gaussian approximated by three box blurs (each a horizontal then a
// vertical running-sum pass), so the cost per pixel does not grow with
// sigma. The tiled forms blur the content's bounding box (cut by the work
// rectangle and the selection's bounds) grown by the blur's reach, through
// a plain copy, and write it back; with a selection only selected pixels
// take the blurred value. 32-bit pixels are summed alpha-weighted, so
// transparent neighbours do not darken colour.
//
// Windows near a line's ends repeat the end pixel, also for lines shorter
// than the window. 32-bit passes run on vector lanes with 32-bit sums while
// a window's sums fit them, and on 64-bit sums beyond, so any sigma is safe
// (very large ones are capped where the result no longer changes).
#include "engine/filter/filter_context.h"

namespace vorn {

class CImage32;
class CImage8;

// The three box widths (odd, at least 1) for sigma; all 1 for a sigma that
// is not positive or not a number.
struct TBoxSizes {
    int width[3] = {1, 1, 1};
    int Radius(int i) const { return (width[i] - 1) / 2; }
    int Margin() const { return Radius(0) + Radius(1) + Radius(2); }
};
TBoxSizes BoxSizesForSigma(double sigma);

// The three passes in place; false when the scratch image cannot be had.
bool BoxBlurPasses32(CImage32& image, double sigma);
bool BoxBlurPasses8(CImage8& image, double sigma);

// True when there was nothing to blur or the blur was done; false (image
// untouched) when a work image cannot be allocated or when the context's
// progress, reported after each of the three boxes, answers 0.
bool FastGaussianBlurTiled32(const TFilterContext& context, TiledImage32& image, double sigma);
bool FastGaussianBlurTiled8(const TFilterContext& context, TiledImage8& image, double sigma);

} // namespace vorn
