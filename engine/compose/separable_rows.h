#pragma once
// Multiply and screen rows of 32-bit straight-alpha sources onto 32-bit rows,
// full-alpha (modes 40, 44) and colour-only (8, 11), in the three builds of
// normal_over_rows.h that give the same bytes. Both modes mix an integer
// blended colour by the source weight, so every block of colour-only pixels,
// and every block over an opaque destination, runs on vector lanes; a
// full-alpha block over translucent pixels takes the scalar twin.
//
// Each takes `count` pixels of s and d from index 0; s and d never overlap.
// Stateless and reentrant.
#include "engine/compose/normal_over_rows.h"

namespace vorn {

void MultiplyOverRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void MultiplyOverRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void MultiplyOverRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void MultiplyKeepAlphaRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void MultiplyKeepAlphaRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void MultiplyKeepAlphaRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);

void ScreenOverRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void ScreenOverRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void ScreenOverRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void ScreenKeepAlphaRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void ScreenKeepAlphaRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);
void ScreenKeepAlphaRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t opacity);

// The builds of a paint mode's vector row (6, 8, 11, 39, 40, 44); all null
// for a mode without one.
struct TVectorRowBuilds {
    TNormalRowFn scalar = nullptr;
    TNormalRowFn sse2 = nullptr;
    TNormalRowFn avx2 = nullptr;
};
TVectorRowBuilds VectorRowBuilds(int mode);
// The fastest build of the mode's vector row on this processor; null when
// the mode has none.
TNormalRowFn VectorRow(int mode);

} // namespace vorn
