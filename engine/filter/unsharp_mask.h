#pragma once
// Unsharp mask: a blurred copy of the layer (the Gaussian blur of
// gaussian_blur.h, which also applies the selection and the work rectangle)
// and every pixel pushed away from its blurred value by amount percent of
// the difference (integer, truncating toward zero, held in 0..255). There is
// no threshold. The selection acts only through the blur: where the blurred
// copy equals the layer nothing changes.
//
// The tiles of the work rectangle (with one more column and row at each
// end) are sharpened: the 8-bit form only allocated tiles, on the calling
// thread; the 32-bit form also absent tiles with a non-zero fill (made
// first), in parallel, keeping alpha. Positions past the image compare with
// 0. When the working copy cannot be made the layer stays as it was and the
// answer is false, as it is when a tile to sharpen could not be made.
#include "engine/filter/filter_context.h"

namespace vorn {

[[nodiscard]] bool UnsharpMask8(const TFilterContext& context, TiledImage8& target, double radius, int amount);
[[nodiscard]] bool UnsharpMask32(const TFilterContext& context, TiledImage32& target, double radius, int amount);

} // namespace vorn
