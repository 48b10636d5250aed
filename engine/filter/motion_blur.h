#pragma once
// The motion blur: every pixel becomes a Gaussian-weighted average of the
// pixels on a straight line through it, sampled every half pixel up to the
// distance on both sides (colour weighted by alpha on 32-bit layers).
// Positions step in 16.16 fixed point and are floored, so a short blur leans
// toward -x. One task per target tile on the thread pool; tiles far from any
// content are skipped. Samples outside the image do not count, so borders do
// not darken. A mask value mixes the blurred and the unchanged pixel, alpha
// included.
#include "engine/filter/filter_context.h"

#include <cstdint>
#include <vector>

namespace vorn {

// Weights trunc(100 exp(-i^2 / 2 s^2)), s = 0.33 n, for i = 0..n; a single
// weight 100 for n of 0.
std::vector<std::uint32_t> MotionBlurWeights(int n);

// distance in pixels, angle in radians (0 right, positive toward +y). The
// layer is copied and blurred from the copy. 1, or 0 when memory ran out:
// the store then holds what it held before.
[[nodiscard]] int MotionBlur32(const TFilterContext& context, TiledImage32& store, double distance, double angle);
[[nodiscard]] int MotionBlur8(const TFilterContext& context, TiledImage8& store, double distance, double angle);
// From a source copy of the target's size into the target. 1, or 0 when
// memory ran out before a pixel was written (the target then reads as it
// did).
[[nodiscard]] int MotionBlurPass32(const TFilterContext& context, const TiledImage32& source, TiledImage32& target,
                     double distance, double angle);
[[nodiscard]] int MotionBlurPass8(const TFilterContext& context, const TiledImage8& source, TiledImage8& target, double distance,
                    double angle);

} // namespace vorn
