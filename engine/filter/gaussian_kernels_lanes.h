#pragma once
// The line kernels of the blur's fast road, eight pixels at a time: the
// sampled kernel along a row and down the columns of a ring of rows, and the
// box passes' running sums. Each is compiled once per instruction set, in
// its definition only: a declaration that carries the clones makes every
// source calling it emit a resolver of its own, which the linker may choose
// and which names clones local to the defining source.
//
// Included by the gaussian_kernels sources only.
#include "engine/filter/sum_lanes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::gauss_detail {

using namespace sum_lanes;

// --- Sampled kernel ----------------------------------------------------------------------

// planes: alpha and the three weighted channels of one row, each with at
// least h zeros before and h + 8 after its n values.
void KernelRow32(const std::int32_t* pa, const std::int32_t* pr, const std::int32_t* pg, const std::int32_t* pb,
                 int n, const std::int32_t* w, int h, const double* invW, std::uint32_t* out);

// A row of packed pixels as planes of alpha and the three weighted channels:
// in 32 bits for the horizontal kernel, in 16 bits as the vertical one reads
// finished rows.
void WeightedPlanes(const std::uint32_t* in, int n, std::int32_t* pa, std::int32_t* pr, std::int32_t* pg,
                    std::int32_t* pb);
void WeightedPlanes(const std::uint32_t* in, int n, std::uint16_t* pa, std::uint16_t* pr, std::uint16_t* pg,
                    std::uint16_t* pb);

// The rows of the vertical kernel around one output row, as ring slots:
// taps i = 1..pairs have both rows, the singles have one.
struct TRingTaps {
    int centre = 0;
    std::vector<std::int32_t> pairWeight;
    std::vector<int> pairUp;
    std::vector<int> pairDown;
    std::vector<std::int32_t> singleWeight;
    std::vector<int> singleSlot;
    double invW = 1.0;
};

// One output row of the vertical kernel from a ring of horizontal results
// (slot s holds its four 16-bit planes at ring + (4 s + c) x planeStride).
// Chunks whose columns are all unused (columnUsed may be null) are left.
void KernelColumnsRing(const std::uint16_t* ring, std::size_t planeStride, int width, std::int32_t w0,
                       const TRingTaps& taps, const std::uint8_t* columnUsed, std::uint32_t* out);

void KernelRow8(const std::int32_t* pv, int n, const std::int32_t* w, int h, const double* invW, std::uint8_t* out);

// The same for 8-bit rows: slot s is the row at ring + s x rowStride.
void KernelColumnsRing(const std::uint8_t* ring, std::size_t rowStride, int width, std::int32_t w0,
                       const TRingTaps& taps, const std::uint8_t* columnUsed, std::uint8_t* out);

// --- Box passes, both depths -------------------------------------------------------------

VORN_VECTOR_INLINE vi8 LoadBytes(const std::uint8_t* p)
{
    return __builtin_convertvector(LoadV<vb8>(p), vi8);
}

// The planes a pixel is summed in: alpha and the three alpha-weighted
// channels of a 32-bit pixel, the value of an 8-bit one; eight pixels at a
// time as lanes, and eight pixels back from their plane sums.
template <class TPixel>
struct TBoxLanes;

template <>
struct TBoxLanes<std::uint32_t> {
    static constexpr int kPlanes = 4;
    using Sum = vi4;
    using Result = vu8;
    static vi4 Weigh(std::uint32_t p)
    {
        const std::int32_t a = static_cast<std::int32_t>(p >> 24);
        return vi4{a, a * static_cast<std::int32_t>((p >> 16) & 0xff), a * static_cast<std::int32_t>((p >> 8) & 0xff),
                   a * static_cast<std::int32_t>(p & 0xff)};
    }
    static void Store(const vi4& sum, std::int32_t* const* s, int p)
    {
        for (int c = 0; c < kPlanes; ++c)
            s[c][p] = sum[c];
    }
    VORN_VECTOR_INLINE static void Weigh8(const std::uint32_t* p, vi8* v)
    {
        Weighted8(LoadV<vu8>(p), v[0], v[1], v[2], v[3]);
    }
    VORN_VECTOR_INLINE static vu8 Finish8(const std::int32_t* const* s, int k, const vd4& lo, const vd4& hi)
    {
        return FinishPacked8(LoadV<vi8>(s[0] + k), LoadV<vi8>(s[1] + k), LoadV<vi8>(s[2] + k), LoadV<vi8>(s[3] + k),
                             lo, hi);
    }
    VORN_VECTOR_INLINE static void Store8(std::uint32_t* out, const vu8& v) { StoreV(out, v); }
};

template <>
struct TBoxLanes<std::uint8_t> {
    static constexpr int kPlanes = 1;
    using Sum = std::int32_t;
    using Result = vi8;
    static std::int32_t Weigh(std::uint8_t p) { return p; }
    static void Store(std::int32_t sum, std::int32_t* const* s, int p) { s[0][p] = sum; }
    VORN_VECTOR_INLINE static void Weigh8(const std::uint8_t* p, vi8* v) { v[0] = LoadBytes(p); }
    VORN_VECTOR_INLINE static vi8 Finish8(const std::int32_t* const* s, int k, const vd4& lo, const vd4& hi)
    {
        return Quotient8(LoadV<vi8>(s[0] + k), lo, hi);
    }
    VORN_VECTOR_INLINE static void Store8(std::uint8_t* out, const vi8& v)
    {
        StoreV(out, __builtin_convertvector(v, vb8));
    }
};

// Running sums of one row, one array per plane (positions 0..n-1).
template <class TPixel>
void BoxSlideRow(const TPixel* in, int n, int r, std::int32_t* const* s)
{
    using Lanes = TBoxLanes<TPixel>;
    typename Lanes::Sum sum{};
    const int first = std::min(r, n - 1);
    for (int q = 0; q <= first; ++q)
        sum += Lanes::Weigh(in[q]);
    for (int p = 0; p < n; ++p) {
        Lanes::Store(sum, s, p);
        if (p + r + 1 < n)
            sum += Lanes::Weigh(in[p + r + 1]);
        if (p - r >= 0)
            sum -= Lanes::Weigh(in[p - r]);
    }
}

// The pixels of a row from its sums over the windows of invW's widths.
void FinishRow(const std::int32_t* const* s, const double* invW, int n, std::uint32_t* out);
void FinishRow(const std::int32_t* const* s, const double* invW, int n, std::uint8_t* out);

// Columns [x0, x1) of a vertical box pass, sums kept per column and plane
// (kPlanes arrays of RoundUp8(x1 - x0) in sums); only the columns whose
// columnUsed entry is set are written.
void BoxColumns(const std::uint32_t* src, std::uint32_t* dst, std::size_t stride, int height, int x0, int x1, int r,
                const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums);
void BoxColumns(const std::uint8_t* src, std::uint8_t* dst, std::size_t stride, int height, int x0, int x1, int r,
                const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums);

} // namespace vorn::gauss_detail
