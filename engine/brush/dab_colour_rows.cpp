// The lanes of the colour dab's shading, built twice from lane_math.h: 4
// lanes for the SSE2 baseline, 8 inside target("avx2") functions.
//
// Exactness: the union quotient (Q P + q f) / r, with r <= 65025 and a
// dividend below 2^25, is estimated in single precision (error well under
// one) and corrected by one step either way from the integer remainder,
// which gives the floor the twin's reciprocal gives.
#include "engine/brush/dab_colour_rows.h"

#include "engine/compose/lane_math.h"
#include "engine/compose/normal_over_rows.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

using namespace lanes;

// Painting over, lane by lane, at weight P = A c (e = div255(P)).
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U CoverageOver(typename TLanes<kLanes>::U d, typename TLanes<kLanes>::U s,
                                                          typename TLanes<kLanes>::U P, typename TLanes<kLanes>::U e)
{
    using U = typename TLanes<kLanes>::U;
    using I = typename TLanes<kLanes>::I;
    using F = typename TLanes<kLanes>::F;
    const U dA = d >> 24;
    const U f = Mul16<kLanes>(255 - e, dA);
    const U r = P + f;
    // r is 0 only where the pixel is clear and the coverage 0: such a pixel
    // takes the colour at alpha 0, settled below.
    const I rr = reinterpret_cast<I>(r | (reinterpret_cast<U>(r == 0) & 1u));
    const F rcp = 1.0f / __builtin_convertvector(rr, F);
    U out = LanesDiv255(r) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const U sc = (s >> shift) & 0xffu;
        const U dc = (d >> shift) & 0xffu;
        const I x = reinterpret_cast<I>(sc * P + dc * f);
        I q = __builtin_convertvector(__builtin_convertvector(x, F) * rcp, I);
        const I rem = x - q * rr;
        q -= (rem >= rr);
        q += (rem < 0);
        out |= reinterpret_cast<U>(q) << shift;
    }
    const U empty = reinterpret_cast<U>(r == 0);
    out = (out & ~empty) | (s & 0x00ffffffu & empty);
    const U opaque = reinterpret_cast<U>(dA == 255u);
    return (out & ~opaque) | (LanesMix<kLanes>(d, s, e) & opaque);
}

// One block of lanes; false when it was left to the twin.
template <int kLanes>
VORN_PIXEL_INLINE bool BlockLanes(TBpp32* d, const std::uint32_t* coverage, typename TLanes<kLanes>::U s,
                                  typename TLanes<kLanes>::U A, bool over)
{
    using U = typename TLanes<kLanes>::U;
    U cv, dv;
    std::memcpy(&cv, coverage, sizeof(U));
    std::memcpy(&dv, d, sizeof(U));
    const U skip = reinterpret_cast<U>(cv == kDabSkip);
    if (AllZero<kLanes>(~skip))
        return true;
    const U P = Mul16<kLanes>(A, cv & 0xffu);
    const U e = LanesDiv255(P);
    U out;
    if (!over || AllZero<kLanes>(((dv >> 24) ^ 255u) & ~skip)) {
        out = LanesMix<kLanes>(dv, s, e);
    } else if (kLanes == 4) {
        // Without AVX2 the 32-bit multiplies of the union quotient cost more
        // than the twin.
        return false;
    } else {
        out = CoverageOver<kLanes>(dv, s, P, e);
    }
    out = (out & ~skip) | (dv & skip);
    std::memcpy(d, &out, sizeof(U));
    return true;
}

template <int kLanes>
VORN_PIXEL_INLINE void RowLanes(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over)
{
    using U = typename TLanes<kLanes>::U;
    if ((colour >> 24) == 0) {
        DabColourRowScalar(d, coverage, count, colour, over);
        return;
    }
    const U s = U{} + colour;
    const U A = U{} + (colour >> 24);
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        if (!BlockLanes<kLanes>(d + i, coverage + i, s, A, over))
            DabColourRowScalar(d + i, coverage + i, kLanes, colour, over);
    const int rest = count - i;
    if (rest == 0)
        return;
    // The last pixels as one block padded with skipped lanes: the pixels
    // past the row are never read from the row nor written to it.
    TBpp32 pixels[kLanes] = {};
    std::uint32_t cover[kLanes];
    std::memcpy(pixels, d + i, static_cast<std::size_t>(rest) * sizeof(TBpp32));
    std::memcpy(cover, coverage + i, static_cast<std::size_t>(rest) * sizeof(std::uint32_t));
    std::fill(cover + rest, cover + kLanes, kDabSkip);
    if (BlockLanes<kLanes>(pixels, cover, s, A, over))
        std::memcpy(d + i, pixels, static_cast<std::size_t>(rest) * sizeof(TBpp32));
    else
        DabColourRowScalar(d + i, coverage + i, rest, colour, over);
}

} // namespace

void DabColourRowScalar(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over)
{
    for (int i = 0; i < count; ++i)
        if (coverage[i] != kDabSkip)
            WriteDabColour(d[i], coverage[i], colour, over);
}

void DabColourRowSse2(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over)
{
    RowLanes<4>(d, coverage, count, colour, over);
}

__attribute__((target("avx2"))) void DabColourRowAvx2(TBpp32* d, const std::uint32_t* coverage, int count,
                                                       TBpp32 colour, bool over)
{
    RowLanes<8>(d, coverage, count, colour, over);
}

TDabColourRowFn DabColourRow()
{
    static const TDabColourRowFn fn = CpuHasAvx2() ? DabColourRowAvx2 : DabColourRowSse2;
    return fn;
}

} // namespace vorn
