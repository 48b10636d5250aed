// The lanes of the 16-bit value shading, built from lane_math.h: 4 lanes
// for the SSE2 baseline, 8 inside target("avx2,fma") functions, 16 inside
// AVX-512 ones. A block whose coverage is all kDabSkip is left as it is.
#include "engine/brush/dab_value16_rows.h"

#include "engine/blend/blend_math.h"
#include "engine/blend/lane_math.h"
#include "engine/brush/dab_colour_rows.h"

#include <cstring>

namespace vorn {
namespace {

using namespace lanes;

constexpr std::uint32_t kValue16Full = 65535;

// div65535 of a 32-bit lane, (x + (x >> 16) + 1) >> 16, summed in two
// halves so that nothing carries out of the lane.
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U Div65535Lanes(typename TLanes<kLanes>::U x)
{
    // With x = 65536 high + low, only the low half can carry, and low + high + 1 is at most
    // 131071, far inside the lane. For x = 65535 * 65535, high is 65534 and low is 1, the carry is
    // 1 and the result 65535.
    const typename TLanes<kLanes>::U high = x >> 16;
    return high + (((x & 0xffffu) + high + 1u) >> 16);
}

template <int kLanes>
VORN_PIXEL_INLINE void Value16Lanes(TBpp16* p, const std::uint32_t* coverage, int count, std::uint32_t value,
                                    bool unite)
{
    using U = typename TLanes<kLanes>::U;
    using Ops = TLaneOps<kLanes>;
    // Holds kLanes 16-bit pixels, so the copies below touch just the pixels of this block.
    typedef std::uint16_t TWords __attribute__((vector_size(2 * kLanes)));
    const U v = U{} + value;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const U c = LoadLanes<kLanes>(coverage + i);
        const typename Ops::Mask skip = Ops::Equal(c, U{} + kDabSkip);
        // One mask bit per lane: with 4 lanes, 15 means that all are skipped, and the block is
        // neither read nor written.
        if (Ops::Bits(skip) == (1 << kLanes) - 1)
            continue;
        TWords words;
        std::memcpy(&words, p + i, sizeof words);
        const U d = __builtin_convertvector(words, U);
        const U vc = v * c;
        // Uniting factors d out of the scalar twin's formula, which keeps the sum in 32 bits. With
        // v = 40000, c = 32768 and d = 20000, uniting gives 33896 and lerping 30000.
        const U mixed = unite ? Div65535Lanes<kLanes>(vc + d * (kValue16Full - Div65535Lanes<kLanes>(vc)))
                              : Div65535Lanes<kLanes>(vc + d * (kValue16Full - c));
        // Needed for uniting, where full coverage must replace the pixel: the union would let a
        // brighter d show through.
        U out = Ops::Select(Ops::Equal(c, U{} + kValue16Full), v, mixed);
        // Skipped lanes went through the arithmetic with kDabSkip as their coverage; this drops
        // that result and stores the old pixel again.
        out = Ops::Select(skip, d, out);
        words = __builtin_convertvector(out, TWords);
        std::memcpy(p + i, &words, sizeof words);
    }
    // The last count - i pixels, fewer than kLanes, or the whole row when it is shorter than one
    // block.
    DabValue16RowScalar(p + i, coverage + i, count - i, value, unite);
}

__attribute__((flatten)) void DabValue16RowSse2(TBpp16* p, const std::uint32_t* coverage, int count,
                                                std::uint32_t value, bool unite)
{
    Value16Lanes<4>(p, coverage, count, value, unite);
}

// flatten inlines the lane template here, so that it is built with AVX2 instructions; call it only
// on a processor that has them.
__attribute__((target("avx2,fma"), flatten)) void DabValue16RowAvx2(TBpp16* p, const std::uint32_t* coverage,
                                                                     int count, std::uint32_t value, bool unite)
{
    Value16Lanes<8>(p, coverage, count, value, unite);
}

#if VORN_AVX512_ROWS
__attribute__((target(VORN_AVX512_TARGET), flatten)) void DabValue16RowAvx512(TBpp16* p,
                                                                               const std::uint32_t* coverage,
                                                                               int count, std::uint32_t value,
                                                                               bool unite)
{
    Value16Lanes<16>(p, coverage, count, value, unite);
}
#endif

} // namespace

void DabValue16RowScalar(TBpp16* p, const std::uint32_t* coverage, int count, std::uint32_t value, bool unite)
{
    const std::uint64_t v = value;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t c = coverage[i];
        if (c == kDabSkip)
            continue;
        if (c == kValue16Full) {
            p[i] = static_cast<TBpp16>(v);
        } else if (!unite) {
            p[i] = static_cast<TBpp16>(Div65535(v * c + std::uint64_t{p[i]} * (kValue16Full - c)));
        } else {
            // 64 bits are needed: vc + fp can reach 2 * 65535 * 65535 before the product is
            // subtracted.
            const std::uint64_t vc = v * c;
            const std::uint64_t fp = std::uint64_t{kValue16Full} * p[i];
            p[i] = static_cast<TBpp16>(Div65535(vc + fp - std::uint64_t{Div65535(fp)} * Div65535(vc)));
        }
    }
}

TDabValue16RowBuilds DabValue16RowBuilds()
{
#if VORN_AVX512_ROWS
    return {DabValue16RowScalar, DabValue16RowSse2, DabValue16RowAvx2, DabValue16RowAvx512};
#else
    // The null entry marks a build without AVX-512 rows and must not be called.
    return {DabValue16RowScalar, DabValue16RowSse2, DabValue16RowAvx2, nullptr};
#endif
}

} // namespace vorn
