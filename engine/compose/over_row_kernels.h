#pragma once
// The vector rows of the straight-alpha blends of a 32-bit source onto a
// 32-bit row (B, G, R, A): full-alpha rows, whose alpha becomes the union
// of both, and colour-only rows, which keep the destination's alpha. One
// template serves every mode and build; a mode gives its blended colour,
// whether a full-strength opaque source is copied, and its result where
// both pixels are translucent. Included only by the kernel sources.
//
// A pixel's source weight is P = sA * w (0 .. 65025) with w the record's
// opacity or, under a mask row, Div255(mask * opacity); e = Div255(P).
//
// Full-alpha rows sort every block of lanes once into four kinds:
//   clear source (P 0 under a mask): the destination stays;
//   clear destination, and for normal a source of weight 65025: the source
//     colour with alpha e;
//   opaque destination: the colour mixed toward the blended one by e;
//   both translucent: the mode's union result.
// A block of one kind runs that kind's path alone. In a mixed block the
// first three kinds are chosen lane by lane and the translucent lanes are
// noted and computed together once the chunk is done, so the division
// costs only the lanes that need it. Every byte equals the scalar twin's.
//
// The union quotient floor((sc * P + dc * f) / r), f = (255 - e) * dA,
// r = P + f, runs in single precision and is exact: x = sc * P + dc * f is
// at most 255 r < 2^24, and so is every product below, so all are exact
// floats. With 1/r <= rcp < (1/r)(1 + 1/255), x * rcp rounds down to the
// quotient or one more, and the exact remainder x - q * r tells which.
#include "engine/compose/blend_kernels.h"
#include "engine/compose/lane_math.h"

#include <algorithm>
#include <type_traits>

namespace vorn {
namespace over_rows {

using namespace lanes;

// --- Source weights -----------------------------------------------------------

// Opacity 255: P = 255 sA and e = sA.
struct TFullWeight {
    static constexpr bool kZeroWeightKeeps = false;
    static constexpr bool kFull = true;
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U Weight(typename TLanes<kLanes>::U sA, int) const
    {
        return (sA << 8) - sA;
    }
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U WeightAt(typename TLanes<kLanes>::U sA, const std::int32_t*) const
    {
        return (sA << 8) - sA;
    }
};

struct TOpacityWeight {
    static constexpr bool kZeroWeightKeeps = false;
    static constexpr bool kFull = false;
    std::uint32_t opacity = 255;
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U Weight(typename TLanes<kLanes>::U sA, int) const
    {
        return Mul16<kLanes>(sA, typename TLanes<kLanes>::U{} + opacity);
    }
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U WeightAt(typename TLanes<kLanes>::U sA, const std::int32_t*) const
    {
        return Weight<kLanes>(sA, 0);
    }
};

// A mask row indexed like the source; a pixel of weight 0 stays whatever
// the destination holds.
struct TMaskWeight {
    static constexpr bool kZeroWeightKeeps = true;
    static constexpr bool kFull = false;
    const std::uint8_t* mask = nullptr;
    std::uint32_t opacity = 255;
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U Of(typename TLanes<kLanes>::U sA, typename TLanes<kLanes>::U m) const
    {
        using U = typename TLanes<kLanes>::U;
        return Mul16<kLanes>(sA, LanesDiv255<kLanes>(Mul16<kLanes>(m, U{} + opacity)));
    }
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U Weight(typename TLanes<kLanes>::U sA, int i) const
    {
        return Of<kLanes>(sA, TLaneOps<kLanes>::WidenBytes(mask + i));
    }
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U WeightAt(typename TLanes<kLanes>::U sA, const std::int32_t* at) const
    {
        return Of<kLanes>(sA, GatherBytes<kLanes>(mask, at));
    }
};

template <class TWeight, int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U Strength(typename TLanes<kLanes>::U P, typename TLanes<kLanes>::U sA)
{
    if constexpr (TWeight::kFull)
        return sA;
    else
        return LanesDiv255<kLanes>(P);
}

// --- The union quotient -------------------------------------------------------

// floor((sc * P + dc * f) / r) for B, G, R of every lane, alpha byte 0;
// r = P + f > 0 in every lane.
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U UnionQuotient(typename TLanes<kLanes>::U s, typename TLanes<kLanes>::U d,
                                                           typename TLanes<kLanes>::U P, typename TLanes<kLanes>::U f,
                                                           typename TLanes<kLanes>::U r)
{
    using U = typename TLanes<kLanes>::U;
    using I = typename TLanes<kLanes>::I;
    using F = typename TLanes<kLanes>::F;
    const F Pf = ToFloat<kLanes>(P);
    const F ff = ToFloat<kLanes>(f);
    const F rf = ToFloat<kLanes>(r);
    // The estimate's relative error is at most 1.5 * 2^-12; 1 + 2^-11 lifts
    // it above 1/r and keeps it far below (1/r)(1 + 1/255).
    const F rcp = TLaneOps<kLanes>::Reciprocal(rf) * (1.0f + 1.0f / 2048.0f);
    U out{};
    const auto channel = [&](auto shift) {
        constexpr int kShift = decltype(shift)::value;
        const F x = ToFloat<kLanes>((s >> kShift) & 0xffu) * Pf + ToFloat<kLanes>((d >> kShift) & 0xffu) * ff;
        const I q = __builtin_convertvector(x * rcp, I);
        const F rem = x - __builtin_convertvector(q, F) * rf;
        // A comparison gives -1 where true.
        out |= reinterpret_cast<U>(q + (rem < 0)) << kShift;
    };
    channel(std::integral_constant<int, 0>{});
    channel(std::integral_constant<int, 8>{});
    channel(std::integral_constant<int, 16>{});
    return out;
}

// --- Modes --------------------------------------------------------------------

// Normal: the source colour itself, the union quotient where both pixels
// are translucent (NormalOverWeighted).
struct TNormalMode {
    static constexpr bool kOpaqueSourceCopies = true;
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Blended(typename TLanes<kLanes>::U, typename TLanes<kLanes>::U s)
    {
        return s;
    }
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Translucent(typename TLanes<kLanes>::U s,
                                                                    typename TLanes<kLanes>::U d,
                                                                    typename TLanes<kLanes>::U P,
                                                                    typename TLanes<kLanes>::U e)
    {
        const typename TLanes<kLanes>::U f = Mul16<kLanes>(255 - e, d >> 24);
        const typename TLanes<kLanes>::U r = P + f;
        return UnionQuotient<kLanes>(s, d, P, f, r) | (LanesDiv255<kLanes>(r) << 24);
    }
};

// A separable mode whose lane form TLaneMode::Blended gives the blended
// colour: where both pixels are translucent the colour mixed by e is mixed
// again with the union quotient by the destination's share H
// (FullAlphaBlend).
template <class TLaneMode>
struct TSeparableMode {
    static constexpr bool kOpaqueSourceCopies = false;
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Blended(typename TLanes<kLanes>::U d, typename TLanes<kLanes>::U s)
    {
        return TLaneMode::template Blended<kLanes>(d, s);
    }
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Translucent(typename TLanes<kLanes>::U s,
                                                                    typename TLanes<kLanes>::U d,
                                                                    typename TLanes<kLanes>::U P,
                                                                    typename TLanes<kLanes>::U e)
    {
        using U = typename TLanes<kLanes>::U;
        const U dA = d >> 24;
        const U f = Mul16<kLanes>(255 - e, dA);
        const U r = P + f;
        const U over = UnionQuotient<kLanes>(s, d, P, f, r);
        const U mixed = LanesMix<kLanes>(d, Blended<kLanes>(d, s), e);
        const U share = LanesDiv255<kLanes>(Mul16<kLanes>(dA, (r + 510) >> 8));
        // over's alpha byte is 0, so the mix leaves 0 there for the union's.
        return LanesMix<kLanes>(over, mixed, share) | (LanesDiv255<kLanes>(r) << 24);
    }
};

// --- Rows ---------------------------------------------------------------------

// The translucent lanes of a chunk are computed together; the list of their
// indices lives on the stack.
constexpr int kChunkPixels = 256;

// Full-alpha row: count pixels of s onto d from index 0. tail(i, n) runs
// the scalar twin on the n pixels from i that fill no whole block.
template <class TMode, class TWeight, int kLanes, class TTail>
VORN_PIXEL_INLINE void OverRow(const TBpp32* s, TBpp32* d, int count, const TWeight& weight, TTail&& tail)
{
    using U = typename TLanes<kLanes>::U;
    using Ops = TLaneOps<kLanes>;
    constexpr int kAll = (1 << kLanes) - 1;
    std::int32_t noted[kChunkPixels + kLanes];
    int i = 0;
    while (count - i >= kLanes) {
        const int end = i + std::min(kChunkPixels, (count - i) / kLanes * kLanes);
        int n = 0;
        for (; i < end; i += kLanes) {
            const U sv = LoadLanes<kLanes>(s + i);
            const U dv = LoadLanes<kLanes>(d + i);
            const U sA = sv >> 24;
            const U dA = dv >> 24;
            const U P = weight.template Weight<kLanes>(sA, i);
            const U keepLanes = TWeight::kZeroWeightKeeps ? AsLanes<kLanes>(P == 0) : AsLanes<kLanes>(sA == 0);
            const int keep = Ops::Bits(keepLanes);
            if (keep == kAll)
                continue;
            const U e = Strength<TWeight, kLanes>(P, sA);
            U copyLanes = AsLanes<kLanes>(dA == 0);
            if constexpr (TMode::kOpaqueSourceCopies)
                copyLanes |= AsLanes<kLanes>(P == 65025u);
            const U opaqueLanes = AsLanes<kLanes>(dA == 255);
            const int copy = Ops::Bits(copyLanes) & ~keep;
            const int opaque = Ops::Bits(opaqueLanes) & ~keep & ~copy;
            const int translucent = kAll & ~(keep | copy | opaque);
            if (translucent == kAll) {
                StoreLanes<kLanes>(d + i, TMode::template Translucent<kLanes>(sv, dv, P, e));
                continue;
            }
            const U copied = TWeight::kFull ? sv : (sv & 0xffffffu) | (e << 24);
            U out = dv;
            if (opaque)
                out = opaqueLanes ? LanesMix<kLanes>(dv, TMode::template Blended<kLanes>(dv, sv), e) : out;
            out = copyLanes ? copied : out;
            out = keepLanes ? dv : out;
            StoreLanes<kLanes>(d + i, out);
            if (translucent) {
                const U at = Ops::SetLanes(translucent, i);
                std::memcpy(noted + n, &at, sizeof at);
                n += __builtin_popcount(static_cast<unsigned>(translucent));
            }
        }
        // The noted lanes still hold their destination pixels. A last group
        // short of a block repeats its last index so that every gathered
        // lane reads a pixel of the row; only the group's own are written.
        for (int k = n; k % kLanes != 0; ++k)
            noted[k] = noted[n - 1];
        for (int k = 0; k < n; k += kLanes) {
            const U sv = Ops::Gather(s, noted + k);
            const U dv = Ops::Gather(d, noted + k);
            const U sA = sv >> 24;
            const U P = weight.template WeightAt<kLanes>(sA, noted + k);
            const U out = TMode::template Translucent<kLanes>(sv, dv, P, Strength<TWeight, kLanes>(P, sA));
            TBpp32 pixels[kLanes];
            std::memcpy(pixels, &out, sizeof out);
            const int m = std::min(kLanes, n - k);
            for (int j = 0; j < m; ++j)
                d[noted[k + j]] = pixels[j];
        }
    }
    tail(i, count - i);
}

// Colour-only row: every lane mixed toward the blended colour by e, the
// destination's alpha kept.
template <class TMode, class TWeight, int kLanes, class TTail>
VORN_PIXEL_INLINE void KeepAlphaRow(const TBpp32* s, TBpp32* d, int count, const TWeight& weight, TTail&& tail)
{
    using U = typename TLanes<kLanes>::U;
    int i = 0;
    for (; count - i >= kLanes; i += kLanes) {
        const U sv = LoadLanes<kLanes>(s + i);
        const U sA = sv >> 24;
        const U P = weight.template Weight<kLanes>(sA, i);
        if (AllZero<kLanes>(P))
            continue;
        const U dv = LoadLanes<kLanes>(d + i);
        const U e = Strength<TWeight, kLanes>(P, sA);
        StoreLanes<kLanes>(d + i, LanesMix<kLanes>(dv, TMode::template Blended<kLanes>(dv, sv), e));
    }
    tail(i, count - i);
}

} // namespace over_rows
} // namespace vorn
