#pragma once
// The sampled-kernel road of the blur's fast path.
//
// Included by the gaussian_kernels sources only.
#include "engine/filter/gaussian_kernels.h"
#include "engine/filter/gaussian_kernels_region.h"

namespace vorn::gauss_detail {

// The kernel of standard deviation s along the rows and down the columns of
// the region, written back into the layer row by row; kTooLarge when a sum
// could reach 2^31 with samples up to sampleMax.
EBlurResult KernelStreamed(const TFilterContext& context, TiledImage32& layer, TRegion<CImage32>& region, double s,
                           int threads, std::int64_t sampleMax);
EBlurResult KernelStreamed(const TFilterContext& context, TiledImage8& layer, TRegion<CImage8>& region, double s,
                           int threads, std::int64_t sampleMax);

} // namespace vorn::gauss_detail
