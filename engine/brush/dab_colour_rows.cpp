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

#include <cstring>

namespace vorn {
namespace {

using namespace lanes;

// The colour broadcast to the lanes, and its channels.
template <int kLanes>
struct TColourLanes {
    using U = typename TLanes<kLanes>::U;
    U s, alpha, blue, green, red;
    explicit TColourLanes(TBpp32 colour)
        : s(U{} + colour), alpha(U{} + (colour >> 24)), blue(U{} + (colour & 0xffu)),
          green(U{} + ((colour >> 8) & 0xffu)), red(U{} + ((colour >> 16) & 0xffu))
    {
    }
};

// Painting over, lane by lane, at weight P = A c (e = div255(P)).
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U CoverageOver(typename TLanes<kLanes>::U d, const TColourLanes<kLanes>& c,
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
    const auto channel = [&](U sc, int shift) {
        const U dc = (d >> shift) & 0xffu;
        const I x = reinterpret_cast<I>(sc * P + dc * f);
        I q = __builtin_convertvector(__builtin_convertvector(x, F) * rcp, I);
        const I rem = x - q * rr;
        q -= (rem >= rr);
        q += (rem < 0);
        return reinterpret_cast<U>(q) << shift;
    };
    U out = (LanesDiv255(r) << 24) | channel(c.blue, 0) | channel(c.green, 8) | channel(c.red, 16);
    const U empty = reinterpret_cast<U>(r == 0);
    out = (out & ~empty) | (c.s & 0x00ffffffu & empty);
    const U opaque = reinterpret_cast<U>(dA == 255u);
    if (AllZero<kLanes>(opaque))
        return out;
    return (out & ~opaque) | (LanesMix<kLanes>(d, c.s, e) & opaque);
}

// One block of lanes; false when it was left to the twin.
template <int kLanes>
VORN_PIXEL_INLINE bool BlockLanes(TBpp32* d, const std::uint32_t* coverage, const TColourLanes<kLanes>& c, bool over)
{
    using U = typename TLanes<kLanes>::U;
    U cv, dv;
    std::memcpy(&cv, coverage, sizeof(U));
    std::memcpy(&dv, d, sizeof(U));
    const U skip = reinterpret_cast<U>(cv == kDabSkip);
    if (AllZero<kLanes>(~skip))
        return true;
    const U P = Mul16<kLanes>(c.alpha, cv & 0xffu);
    const U e = LanesDiv255(P);
    U out;
    if (!over || AllZero<kLanes>(((dv >> 24) ^ 255u) & ~skip)) {
        out = LanesMix<kLanes>(dv, c.s, e);
    } else if (kLanes == 4) {
        // Without AVX2 the 32-bit multiplies of the union quotient cost more
        // than the twin.
        return false;
    } else {
        out = CoverageOver<kLanes>(dv, c, P, e);
    }
    out = (out & ~skip) | (dv & skip);
    std::memcpy(d, &out, sizeof(U));
    return true;
}

template <int kLanes>
VORN_PIXEL_INLINE void RowLanes(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over)
{
    if ((colour >> 24) == 0) {
        DabColourRowScalar(d, coverage, count, colour, over);
        return;
    }
    const TColourLanes<kLanes> c(colour);
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        if (!BlockLanes<kLanes>(d + i, coverage + i, c, over))
            DabColourRowScalar(d + i, coverage + i, kLanes, colour, over);
    const int rest = count - i;
    if (rest == 0)
        return;
    // The last pixels as one block padded with skipped lanes: the pixels
    // past the row are never read from the row nor written to it.
    TBpp32 pixels[kLanes];
    std::uint32_t cover[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        pixels[k] = k < rest ? d[i + k] : 0;
        cover[k] = k < rest ? coverage[i + k] : kDabSkip;
    }
    if (!BlockLanes<kLanes>(pixels, cover, c, over)) {
        DabColourRowScalar(d + i, coverage + i, rest, colour, over);
        return;
    }
    for (int k = 0; k < kLanes; ++k)
        if (k < rest)
            d[i + k] = pixels[k];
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
