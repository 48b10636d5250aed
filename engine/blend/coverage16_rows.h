#pragma once
// A 16-bit coverage row onto a 32-bit row (BlendRow16To32): the coverage q
// says how much of the record's coverageColour c to paint, its high byte
// h = q >> 8 as the 8-bit weight. The airbrush's strokes reach their layer
// through it, over whole dab rectangles at once.
//   kCopy: c with alpha h, whatever the pixel held.
//   kNormal: weight P = opacity * h over the pixel with straight alpha (c's
//     own alpha not read): a clear pixel takes c at alpha h (at full
//     opacity) or (opacity * q) >> 16; full coverage at full opacity paints
//     c opaque; an opaque pixel mixes toward c by Div255(P); others unite.
//   kColourNormal: the colour-only blend of c at weight Div255(h opacity)
//     (h at full opacity), which reads c's alpha; at full opacity a
//     coverage of 0xff00 or more copies c's colour outright.
//   kErase: alpha lowered by h (Div255(h opacity) below full opacity); a
//     pixel whose alpha that reaches, or full coverage at full opacity,
//     becomes 0.
// A coverage of 0 leaves the pixel (but kCopy). Other modes change nothing.
//
// Builds that give the same bytes: the scalar twin, pixel by pixel; SSE2
// lanes (any x86-64); AVX2 and AVX-512 lanes chosen at run time. Each takes
// `count` values of s and pixels of d from index 0. Stateless and reentrant.
#include "engine/blend/paint_op.h"
#include "engine/blend/separable_rows.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

using TCoverage16RowFn = void (*)(const TPaintOp32& op, const std::uint16_t* s, TBpp32* d, int count);
using TCoverage16RowBuilds = TRowBuilds<TCoverage16RowFn>;

void Coverage16RowScalar(const TPaintOp32& op, const std::uint16_t* s, TBpp32* d, int count);
TCoverage16RowBuilds Coverage16RowBuilds();

} // namespace vorn
