#pragma once
// The shading pass of a dab into 16-bit values (the airbrush's plane and
// other 16-bit targets) outside maximum mode: value v written into a row
// of 16-bit pixels p at a coverage c per pixel, 0..65535, from the
// geometry pass. kDabSkip leaves a pixel untouched; full coverage writes
// v; below it, lerping gives div65535(v c + p (65535 - c)) and uniting
// div65535(v c + 65535 p - p div65535(v c)), the union of the two levels.
// (div65535(65535 p) is p, so the union needs one quotient fewer.)
//
// Builds that give the same bytes: the scalar twin, pixel by pixel; SSE2
// lanes (any x86-64); AVX2 and AVX-512 lanes chosen at run time. Each lane
// stays in 32 bits: every sum above is below 2^32 for 16-bit operands.
// Stateless and reentrant.
#include "engine/blend/separable_rows.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

using TDabValue16RowFn = void (*)(TBpp16* p, const std::uint32_t* coverage, int count, std::uint32_t value,
                                  bool unite);
using TDabValue16RowBuilds = TRowBuilds<TDabValue16RowFn>;

void DabValue16RowScalar(TBpp16* p, const std::uint32_t* coverage, int count, std::uint32_t value, bool unite);
TDabValue16RowBuilds DabValue16RowBuilds();

} // namespace vorn
