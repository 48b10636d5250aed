#pragma once
// The table of every vector row of 32-bit straight-alpha sources onto
// 32-bit rows by paint mode, in the builds of normal_over_rows.h that
// give the same bytes: normal, multiply, screen, lighten, darken,
// difference, overlay and hard light, full-alpha (39, 40, 44, 46, 47, 48,
// 43, 53) and colour-only (6, 8, 11, 13, 14, 15, 10, 20).
//
// Each takes `count` pixels of s and d from index 0; s and d never overlap.
// Stateless and reentrant.
#include "engine/blend/normal_over_rows.h"
#include "engine/blend/paint_op.h"

namespace vorn {

// The builds of a paint mode's vector row; all null for a mode without one.
template <class TRowFn>
struct TRowBuilds {
    TRowFn scalar = nullptr;
    TRowFn sse2 = nullptr;
    TRowFn avx2 = nullptr;
    // Null where 16 lanes would not gain.
    TRowFn avx512 = nullptr;
    // The fastest build on this processor.
    TRowFn Fastest() const
    {
        if (avx512 && CpuHasAvx512())
            return avx512;
        return CpuHasAvx2() ? avx2 : sse2;
    }
};

using TVectorRowBuilds = TRowBuilds<TNormalRowFn>;
TVectorRowBuilds VectorRowBuilds(EPaintMode mode);
// The fastest build of the mode's vector row; null when the mode has none.
// Chosen once per mode, as the row blends ask for it on every row.
TNormalRowFn VectorRow(EPaintMode mode);

// The full-alpha rows of normal and the separable modes onto a row the
// caller knows to be opaque throughout: the bytes of VectorRowBuilds there,
// with no lane sorted by the destination's alpha. The result stays opaque.
// Empty for any other mode.
TVectorRowBuilds OpaqueDestRowBuilds(EPaintMode mode);
// The fastest build; null when the mode has none. Chosen once per mode.
TNormalRowFn OpaqueDestRow(EPaintMode mode);

// Normal over at full opacity onto a clear row (normal_over_rows.h), in its
// builds, and the fastest of them, chosen once.
using TOverClearRowFn = void (*)(const TBpp32* s, TBpp32* d, int count);
TRowBuilds<TOverClearRowFn> OverClearRowBuilds();
TOverClearRowFn OverClearRow();

// The same for the rows under a mask (6, 39).
using TMaskedRowBuilds = TRowBuilds<TMaskedRowFn>;
TMaskedRowBuilds MaskedVectorRowBuilds(EPaintMode mode);
inline TMaskedRowFn MaskedVectorRow(EPaintMode mode) { return MaskedVectorRowBuilds(mode).Fastest(); }

} // namespace vorn
