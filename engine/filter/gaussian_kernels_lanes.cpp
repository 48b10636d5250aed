/*
 * Does the blur's arithmetic eight pixels at a time: it splits colours into alpha-weighted planes,
 * applies the sampled kernel along rows or across a ring of rows, and turns box sums into pixels.
 * Sums are kept in 32-bit integers and divided through reciprocals that the caller prepares as
 * doubles. Loops advance by whole groups of eight, so most buffers need room up to the next
 * multiple of eight. The shared template bodies are inlined into one cloned function per depth.
 */
#include "engine/filter/gaussian_kernels_lanes.h"

#include <cstring>
#include <type_traits>

namespace vorn::gauss_detail {

namespace {

// Packed pixels into planes of alpha and the three weighted channels, each
// lane converted to the planes' element type.
template <class TPlane>
VORN_VECTOR_INLINE void WeightedPlanesBody(const std::uint32_t* in, int n, TPlane* pa, TPlane* pr, TPlane* pg,
                                           TPlane* pb)
{
    using Lanes = std::conditional_t<std::is_same_v<TPlane, std::int32_t>, vi8, vh8>;
    // Reads and writes whole groups: n = 13 touches 16 entries of the input and of each plane.
    for (int k = 0; k < n; k += kLanes) {
        vi8 a;
        vi8 r;
        vi8 g;
        vi8 b;
        Weighted8(LoadV<vu8>(in + k), a, r, g, b);
        StoreV(pa + k, __builtin_convertvector(a, Lanes));
        StoreV(pr + k, __builtin_convertvector(r, Lanes));
        StoreV(pg + k, __builtin_convertvector(g, Lanes));
        StoreV(pb + k, __builtin_convertvector(b, Lanes));
    }
}

// Weighted values reach 65025, which fits in 16 bits, but they must be widened before they are
// multiplied by a weight and summed.
VORN_VECTOR_INLINE vi8 LoadPlane(const std::uint16_t* p)
{
    return __builtin_convertvector(LoadV<vh8>(p), vi8);
}

// Whether the eight columns from x are all unused; a null columnUsed uses
// every column.
VORN_VECTOR_INLINE bool ColumnsIdle(const std::uint8_t* columnUsed, int x)
{
    if (!columnUsed)
        return false;
    // Tests eight flags as one word, so eight bytes must be readable from x even where the group
    // runs past the width.
    std::uint64_t used = 0;
    std::memcpy(&used, columnUsed + x, sizeof used);
    return used == 0;
}

// The bodies of FinishRow and BoxColumns, inlined into each clone.
template <class TPixel>
VORN_VECTOR_INLINE void FinishRowBody(const std::int32_t* const* s, const double* invW, int n, TPixel* out)
{
    using Lanes = TBoxLanes<TPixel>;
    // The reciprocals are taken per position and in whole groups too, so invW needs the same
    // padding as out.
    for (int k = 0; k < n; k += kLanes) {
        vd4 lo;
        vd4 hi;
        SplitInv(invW + k, lo, hi);
        Lanes::Store8(out + k, Lanes::Finish8(s, k, lo, hi));
    }
}

// Slides one window down all columns of [x0, x1) together, holding a running sum per column and
// plane, so the cost per row does not depend on r. src and dst must be different buffers, because
// a row is read again for subtraction after its output row has been written.
template <class TPixel>
VORN_VECTOR_INLINE void BoxColumnsBody(const TPixel* src, TPixel* dst, std::size_t stride, int height, int x0, int x1,
                                       int r, const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums)
{
    using Lanes = TBoxLanes<TPixel>;
    const int width = x1 - x0;
    const std::size_t padded = static_cast<std::size_t>(RoundUp8(width));
    std::int32_t* planes[Lanes::kPlanes];
    for (int c = 0; c < Lanes::kPlanes; ++c)
        planes[c] = sums + static_cast<std::size_t>(c) * padded;
    std::memset(sums, 0, sizeof(std::int32_t) * Lanes::kPlanes * padded);
    auto add = [&](int row, bool subtract) {
        // Whole groups are read from x0 on, so x0 should be a multiple of eight for the last group
        // to stay within a stride rounded up to eight.
        const TPixel* p = src + static_cast<std::size_t>(row) * stride + x0;
        for (int k = 0; k < width; k += kLanes) {
            vi8 v[Lanes::kPlanes];
            Lanes::Weigh8(p + k, v);
            for (int c = 0; c < Lanes::kPlanes; ++c)
                StoreV(planes[c] + k, subtract ? LoadV<vi8>(planes[c] + k) - v[c] : LoadV<vi8>(planes[c] + k) + v[c]);
        }
    };
    // The window of row 0 reaches down to row r, or to the last row when r is larger than the
    // image.
    const int first = std::min(r, height - 1);
    for (int q = 0; q <= first; ++q)
        add(q, false);
    for (int y = 0; y < height; ++y) {
        // All columns of a row have the same number of rows in their window, so one reciprocal
        // fills every lane.
        const vd4 inv = {invN[y], invN[y], invN[y], invN[y]};
        TPixel* o = dst + static_cast<std::size_t>(y) * stride + x0;
        for (int k = 0; k < width; k += kLanes) {
            const typename Lanes::Result px = Lanes::Finish8(planes, k, inv, inv);
            // Stored lane by lane so that unused columns keep what dst held and nothing at or past
            // x1, which may belong to another thread's band, is touched. columnUsed must not be
            // null here.
            const int lanes = std::min(kLanes, width - k);
            for (int j = 0; j < lanes; ++j)
                if (columnUsed[x0 + k + j])
                    o[k + j] = static_cast<TPixel>(px[j]);
        }
        // Moves the window on to row y + 1. With height 5 and r = 1 the sums start with rows 0 and
        // 1; after y = 0 row 2 joins, after y = 1 row 3 joins and row 0 leaves, and after y = 3
        // only rows 3 and 4 remain.
        if (y + r + 1 < height)
            add(y + r + 1, false);
        if (y - r >= 0)
            add(y - r, true);
    }
}

} // namespace

// --- Sampled kernel ----------------------------------------------------------------------

VORN_VECTOR_CLONES
void KernelRow32(const std::int32_t* pa, const std::int32_t* pr, const std::int32_t* pg, const std::int32_t* pb,
                 int n, const std::int32_t* w, int h, const double* invW, std::uint32_t* out)
{
    // The planes are read from h entries before the start to h past the last group. Whatever lies
    // there enters the sums, so samples that must not count have to be 0, and invW has to make up
    // for their missing weight.
    for (int k = 0; k < n; k += kLanes) {
        vi8 sa = w[0] * LoadV<vi8>(pa + k);
        vi8 sr = w[0] * LoadV<vi8>(pr + k);
        vi8 sg = w[0] * LoadV<vi8>(pg + k);
        vi8 sb = w[0] * LoadV<vi8>(pb + k);
        for (int i = 1; i <= h; ++i) {
            const std::int32_t wi = w[i];
            // The kernel is symmetric, so both neighbours at distance i are added first and share
            // one multiplication.
            sa += wi * (LoadV<vi8>(pa + k - i) + LoadV<vi8>(pa + k + i));
            sr += wi * (LoadV<vi8>(pr + k - i) + LoadV<vi8>(pr + k + i));
            sg += wi * (LoadV<vi8>(pg + k - i) + LoadV<vi8>(pg + k + i));
            sb += wi * (LoadV<vi8>(pb + k - i) + LoadV<vi8>(pb + k + i));
        }
        vd4 lo;
        vd4 hi;
        SplitInv(invW + k, lo, hi);
        // The four sums are finished together because colour is averaged by alpha: an opaque 200
        // of weight 64 beside transparent pixels gives 3264000 / 16320 = 200, whatever weights
        // those neighbours have.
        StoreV(out + k, FinishPacked8(sa, sr, sg, sb, lo, hi));
    }
}

VORN_VECTOR_CLONES
void WeightedPlanes(const std::uint32_t* in, int n, std::int32_t* pa, std::int32_t* pr, std::int32_t* pg,
                    std::int32_t* pb)
{
    WeightedPlanesBody(in, n, pa, pr, pg, pb);
}

// The 16-bit form has the element type of the colour ring read by KernelColumnsRing, at half the
// size of the 32-bit planes KernelRow32 takes.
VORN_VECTOR_CLONES
void WeightedPlanes(const std::uint32_t* in, int n, std::uint16_t* pa, std::uint16_t* pr, std::uint16_t* pg,
                    std::uint16_t* pb)
{
    WeightedPlanesBody(in, n, pa, pr, pg, pb);
}

// Blurs one output row from source rows held in a ring. The taps name ring slots, not image rows,
// so the caller must work them out anew as the ring turns. A fully idle group of eight is left as
// it is in out; a group with one used column is stored whole.
VORN_VECTOR_CLONES
void KernelColumnsRing(const std::uint16_t* ring, std::size_t planeStride, int width, std::int32_t w0,
                       const TRingTaps& taps, const std::uint8_t* columnUsed, std::uint32_t* out)
{
    const vd4 inv = {taps.invW, taps.invW, taps.invW, taps.invW};
    // Each slot holds four planes in a row: plane 1 of slot 2 starts at 9 x planeStride.
    auto plane = [&](int slot, int c) { return ring + (4 * static_cast<std::size_t>(slot) + c) * planeStride; };
    const int pairs = static_cast<int>(taps.pairWeight.size());
    const int singles = static_cast<int>(taps.singleWeight.size());
    for (int x = 0; x < width; x += kLanes) {
        if (ColumnsIdle(columnUsed, x))
            continue;
        vi8 sum[4];
        for (int c = 0; c < 4; ++c)
            sum[c] = w0 * LoadPlane(plane(taps.centre, c) + x);
        for (int i = 0; i < pairs; ++i) {
            const std::int32_t wi = taps.pairWeight[static_cast<std::size_t>(i)];
            const int up = taps.pairUp[static_cast<std::size_t>(i)];
            const int dn = taps.pairDown[static_cast<std::size_t>(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += wi * (LoadPlane(plane(up, c) + x) + LoadPlane(plane(dn, c) + x));
        }
        // Singles are taps with one row only, with no partner on the other side to share the
        // weight; taps.invW has to match the weights actually summed.
        for (int i = 0; i < singles; ++i) {
            const std::int32_t wi = taps.singleWeight[static_cast<std::size_t>(i)];
            const int slot = taps.singleSlot[static_cast<std::size_t>(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += wi * LoadPlane(plane(slot, c) + x);
        }
        StoreV(out + x, FinishPacked8(sum[0], sum[1], sum[2], sum[3], inv, inv));
    }
}

VORN_VECTOR_CLONES
void KernelRow8(const std::int32_t* pv, int n, const std::int32_t* w, int h, const double* invW, std::uint8_t* out)
{
    for (int k = 0; k < n; k += kLanes) {
        vi8 s = w[0] * LoadV<vi8>(pv + k);
        for (int i = 1; i <= h; ++i)
            s += w[i] * (LoadV<vi8>(pv + k - i) + LoadV<vi8>(pv + k + i));
        vd4 lo;
        vd4 hi;
        SplitInv(invW + k, lo, hi);
        // The quotient lies in 0..255 when invW matches the summed weights, so narrowing to bytes
        // loses nothing.
        StoreV(out + k, __builtin_convertvector(Quotient8(s, lo, hi), vb8));
    }
}

// The 8-bit ring has one row of bytes per slot and no weighting by alpha, so a single sum per
// column is enough. Idle groups are skipped as in the colour form.
VORN_VECTOR_CLONES
void KernelColumnsRing(const std::uint8_t* ring, std::size_t rowStride, int width, std::int32_t w0,
                       const TRingTaps& taps, const std::uint8_t* columnUsed, std::uint8_t* out)
{
    const vd4 inv = {taps.invW, taps.invW, taps.invW, taps.invW};
    auto row = [&](int slot) { return ring + static_cast<std::size_t>(slot) * rowStride; };
    const int pairs = static_cast<int>(taps.pairWeight.size());
    const int singles = static_cast<int>(taps.singleWeight.size());
    for (int x = 0; x < width; x += kLanes) {
        if (ColumnsIdle(columnUsed, x))
            continue;
        vi8 sum = w0 * LoadBytes(row(taps.centre) + x);
        for (int i = 0; i < pairs; ++i)
            sum += taps.pairWeight[static_cast<std::size_t>(i)]
                * (LoadBytes(row(taps.pairUp[static_cast<std::size_t>(i)]) + x)
                   + LoadBytes(row(taps.pairDown[static_cast<std::size_t>(i)]) + x));
        for (int i = 0; i < singles; ++i)
            sum += taps.singleWeight[static_cast<std::size_t>(i)] * LoadBytes(row(taps.singleSlot[static_cast<std::size_t>(i)]) + x);
        StoreV(out + x, __builtin_convertvector(Quotient8(sum, inv, inv), vb8));
    }
}

// --- Box passes --------------------------------------------------------------------------

// The vector bodies are compiled once per instruction set: one clone each
// per depth.
VORN_VECTOR_CLONES
void FinishRow(const std::int32_t* const* s, const double* invW, int n, std::uint32_t* out)
{
    FinishRowBody(s, invW, n, out);
}

VORN_VECTOR_CLONES
void FinishRow(const std::int32_t* const* s, const double* invW, int n, std::uint8_t* out)
{
    FinishRowBody(s, invW, n, out);
}

// sums is scratch for kPlanes planes of the band's width rounded up to eight; it is cleared
// inside, so it may arrive with any contents, but each thread needs its own.
VORN_VECTOR_CLONES
void BoxColumns(const std::uint32_t* src, std::uint32_t* dst, std::size_t stride, int height, int x0, int x1, int r,
                const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums)
{
    BoxColumnsBody(src, dst, stride, height, x0, x1, r, invN, columnUsed, sums);
}

VORN_VECTOR_CLONES
void BoxColumns(const std::uint8_t* src, std::uint8_t* dst, std::size_t stride, int height, int x0, int x1, int r,
                const double* invN, const std::uint8_t* columnUsed, std::int32_t* sums)
{
    BoxColumnsBody(src, dst, stride, height, x0, x1, r, invN, columnUsed, sums);
}

} // namespace vorn::gauss_detail
