#pragma once
// Multiply and screen rows of 32-bit straight-alpha sources onto 32-bit rows,
// full-alpha (modes 40, 44) and colour-only (8, 11), in the three builds of
// normal_over_rows.h that give the same bytes, and the table of every
// vector row by paint mode.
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

// The same for the rows under a mask (6, 39).
struct TMaskedRowBuilds {
    TMaskedRowFn scalar = nullptr;
    TMaskedRowFn sse2 = nullptr;
    TMaskedRowFn avx2 = nullptr;
};
TMaskedRowBuilds MaskedVectorRowBuilds(int mode);
TMaskedRowFn MaskedVectorRow(int mode);

} // namespace vorn
