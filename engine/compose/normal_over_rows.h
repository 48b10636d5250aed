#pragma once
// Normal blend of a 32-bit straight-alpha source row over a 32-bit row
// (mode 39, and the colour-only mode 6), in three builds that give the same
// bytes: a per-pixel scalar twin, an SSE2 one (any x86-64) and an AVX2 one
// chosen at run time when the processor has it. The vector builds hold no
// per-pixel branch: an opaque destination takes the exact 255-based mix, a
// translucent one the exact union quotient, and the lanes pick their case
// by mask; whole blocks that need nothing (clear source) or only the mix
// (opaque destination) skip the rest.
//
// Each takes `count` pixels of s and d from index 0; s and d never overlap.
// Stateless and reentrant.
#include "engine/image/pixel_types.h"

#include <cstdint>

namespace vorn {

using TNormalRowFn = void (*)(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);

void NormalOverRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalOverRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalOverRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);

void NormalKeepAlphaRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalKeepAlphaRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalKeepAlphaRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);

// True when this processor runs the AVX2 builds.
bool CpuHasAvx2();

} // namespace vorn
