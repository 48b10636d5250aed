#pragma once
// Normal blend of a 32-bit straight-alpha source row over a 32-bit row
// (kNormal), and its colour-only form (kColourNormal), plain and under an 8-bit
// mask row, in four builds that give the same bytes: a per-pixel scalar
// twin, an SSE2 one (any x86-64), and AVX2 and AVX-512 ones chosen at run
// time when the processor has them (over_row_kernels.h tells how the vector
// builds work and why their quotients are exact).
//
// Each takes `count` pixels of s (and of the mask) and d from index 0; s and
// d never overlap. A masked pixel has the weight Div255(mask * opacity) in
// place of the opacity, and a pixel of weight 0 stays as it is. Stateless
// and reentrant.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

using TNormalRowFn = void (*)(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
using TMaskedRowFn = void (*)(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity,
                              const std::uint8_t* mask);

void NormalOverRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalOverRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalOverRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalOverRowAvx512(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);

// Normal over onto a row the caller knows to be opaque throughout: the
// bytes of NormalOverRow* there (whose scalar twin serves as its own).
void NormalOverOpaqueRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalOverOpaqueRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalOverOpaqueRowAvx512(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);

void NormalKeepAlphaRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalKeepAlphaRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalKeepAlphaRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void NormalKeepAlphaRowAvx512(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);

void NormalOverMaskedRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity, const std::uint8_t* mask);
void NormalOverMaskedRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity, const std::uint8_t* mask);
void NormalOverMaskedRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity, const std::uint8_t* mask);
void NormalOverMaskedRowAvx512(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity,
                               const std::uint8_t* mask);

void NormalKeepAlphaMaskedRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity,
                                    const std::uint8_t* mask);
void NormalKeepAlphaMaskedRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity,
                                  const std::uint8_t* mask);
void NormalKeepAlphaMaskedRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity,
                                  const std::uint8_t* mask);
void NormalKeepAlphaMaskedRowAvx512(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity,
                                    const std::uint8_t* mask);

// Normal over at full opacity onto a clear row, which it writes without
// reading: d[i] is s[i] where that has any alpha, else 0 (a clear source
// leaves the clear destination as it is).
void NormalOverClearRowScalar(const TBpp32* s, TBpp32* d, int count);
void NormalOverClearRowSse2(const TBpp32* s, TBpp32* d, int count);
void NormalOverClearRowAvx2(const TBpp32* s, TBpp32* d, int count);
void NormalOverClearRowAvx512(const TBpp32* s, TBpp32* d, int count);

// True when this processor runs the AVX2 builds (AVX2 and FMA).
bool CpuHasAvx2();
// True when it runs the AVX-512 builds (F, BW, DQ and VL, with AVX2).
bool CpuHasAvx512();

} // namespace vorn
