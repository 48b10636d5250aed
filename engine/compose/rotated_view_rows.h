#pragma once
// The row kernels of the view's rotated copy (rotated_view_copy.h), each in a
// scalar build and an AVX2 build chosen at run time that give the same
// bytes. A row writes `count` destination pixels whose source positions
// start at (u, v) and step by (du, dv), in 16.16 fixed point.
//
// Nearest: pixel (u >> 16, v >> 16) when it lies inside the source, else the
// destination pixel keeps its value. Bilinear: the opaque weighted mean of
// the four pixels from (u >> 16, v >> 16), weights from the fractions'
// high bytes, or the top-left pixel itself when all four are equal; where
// the four do not all lie inside (the last row and column count as
// outside) the pixel becomes 0 when clearOutside is set, else it keeps its
// value.
//
// The scalar builds go pixel by pixel. The nearest baseline (any x86-64)
// copies a row that steps one source pixel across and none down as one run.
// The AVX2 builds do that too and otherwise run 8 pixels at a time through
// gathers while every position of the row fits 32 bits, handing any rest to
// the scalar build.
#include "engine/image/rotated_copy_fixed.h"
#include "engine/support/pixel_types.h"

#include <cstddef>

namespace vorn {

// The source as a base pointer and a constant row distance in pixels.
struct TRotatedSource {
    const TBpp32* base = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

class CImage32;

// A plain image (views included: their rows lie a constant distance apart)
// as a source; pixel access through the image is a virtual call.
TRotatedSource RotatedSourceOf(const CImage32& src);

using TNearestRowFn = void (*)(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v,
                               TFixed64 du, TFixed64 dv);
using TBilinearRowFn = void (*)(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v,
                                TFixed64 du, TFixed64 dv, bool clearOutside);

void NearestRowScalar(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                      TFixed64 dv);
void NearestRowSse2(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                    TFixed64 dv);
void NearestRowAvx2(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                    TFixed64 dv);
void BilinearRowScalar(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                       TFixed64 dv, bool clearOutside);
void BilinearRowAvx2(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                     TFixed64 dv, bool clearOutside);

// The fastest build on this processor.
TNearestRowFn NearestRow();
TBilinearRowFn BilinearRow();

} // namespace vorn
