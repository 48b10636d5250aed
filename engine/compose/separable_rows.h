#pragma once
// The table of every vector row of 32-bit straight-alpha sources onto
// 32-bit rows by paint mode, in the three builds of normal_over_rows.h that
// give the same bytes: normal, multiply, screen, lighten, darken,
// difference, overlay and hard light, full-alpha (39, 40, 44, 46, 47, 48,
// 43, 53) and colour-only (6, 8, 11, 13, 14, 15, 10, 20).
//
// Each takes `count` pixels of s and d from index 0; s and d never overlap.
// Stateless and reentrant.
#include "engine/compose/normal_over_rows.h"

namespace vorn {

// The builds of a paint mode's vector row; all null for a mode without one.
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
