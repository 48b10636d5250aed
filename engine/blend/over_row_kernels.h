#pragma once
// The vector rows of the straight-alpha blends of a 32-bit source onto a
// 32-bit row (B, G, R, A): full-alpha rows, whose alpha becomes the union
// of both, and colour-only rows, which keep the destination's alpha. One
// template serves every mode and build; a mode gives its blended colour,
// whether a full-strength opaque source is copied, and its result where
// both pixels are translucent. Included only by the kernel sources and
// their tests.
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
// A block of one kind runs that kind's path alone, but a separable mode's
// block of translucent lanes only once the rest of its chunk is done: the
// walk over the blocks then holds no union arithmetic, whose constants
// would crowd out the common paths' registers. In a mixed block the first
// three kinds are chosen lane by lane and the translucent lanes are noted
// and computed together once the chunk is done, so the division costs only
// the lanes that need it. Every byte equals the scalar twin's.
//
// The union quotient floor((sc * P + dc * f) / r), f = (255 - e) * dA,
// r = P + f, runs in single precision and is exact: x = sc * P + dc * f is
// at most 255 r < 2^24, and so is every product below, so all are exact
// floats. With 1/r <= rcp < (1/r)(1 + 1/255), x * rcp rounds down to the
// quotient or one more, and the exact remainder x - q * r tells which.
#include "engine/blend/blend_kernels.h"
#include "engine/blend/lane_math.h"

#include <algorithm>

namespace vorn {
namespace over_rows {

using namespace lanes;

// --- Source weights -----------------------------------------------------------

// Opacity 255: P = 255 sA and e = sA.
struct TFullWeight {
    static constexpr bool kZeroWeightKeeps = false;
    static constexpr bool kFull = true;
    // The weight follows from the source alpha alone.
    static constexpr bool kPerPixel = false;
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U Weight(typename TLanes<kLanes>::U sA, int) const
    {
        return (sA << 8) - sA;
    }
};

struct TOpacityWeight {
    static constexpr bool kZeroWeightKeeps = false;
    static constexpr bool kFull = false;
    static constexpr bool kPerPixel = false;
    std::uint32_t opacity = 255;
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U Weight(typename TLanes<kLanes>::U sA, int) const
    {
        return Mul16<kLanes>(sA, typename TLanes<kLanes>::U{} + opacity);
    }
};

// A mask row indexed like the source; a pixel of weight 0 stays whatever
// the destination holds.
struct TMaskWeight {
    static constexpr bool kZeroWeightKeeps = true;
    static constexpr bool kFull = false;
    static constexpr bool kPerPixel = true;
    const std::uint8_t* mask = nullptr;
    std::uint32_t opacity = 255;
    template <int kLanes>
    VORN_PIXEL_INLINE typename TLanes<kLanes>::U Weight(typename TLanes<kLanes>::U sA, int i) const
    {
        using U = typename TLanes<kLanes>::U;
        const U m = TLaneOps<kLanes>::WidenBytes(mask + i);
        return Mul16<kLanes>(sA, TLaneOps<kLanes>::Div255(Mul16<kLanes>(m, U{} + opacity)));
    }
};

template <class TWeight, int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U Strength(typename TLanes<kLanes>::U P, typename TLanes<kLanes>::U sA)
{
    if constexpr (TWeight::kFull)
        return sA;
    else
        return TLaneOps<kLanes>::Div255(P);
}

// --- The union quotient -------------------------------------------------------

// One channel of UnionQuotient, in place at its byte.
template <int kShift, int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U QuotientChannel(typename TLanes<kLanes>::U s, typename TLanes<kLanes>::U d,
                                                             typename TLanes<kLanes>::F Pf,
                                                             typename TLanes<kLanes>::F ff,
                                                             typename TLanes<kLanes>::F rf,
                                                             typename TLanes<kLanes>::F rcp)
{
    using U = typename TLanes<kLanes>::U;
    using I = typename TLanes<kLanes>::I;
    using F = typename TLanes<kLanes>::F;
    using Ops = TLaneOps<kLanes>;
    const F x = Ops::MulAdd(ToFloat<kLanes>(Ops::template Channel<kShift>(s)), Pf,
                            ToFloat<kLanes>(Ops::template Channel<kShift>(d)) * ff);
    const I q = __builtin_convertvector(x * rcp, I);
    // A comparison gives -1 where true: one less where q r passes x.
    return reinterpret_cast<U>(q + (x < __builtin_convertvector(q, F) * rf)) << kShift;
}

// floor((sc * P + dc * f) / r) for B, G, R of every lane, alpha byte 0;
// r = P + f > 0 in every lane.
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U UnionQuotient(typename TLanes<kLanes>::U s, typename TLanes<kLanes>::U d,
                                                           typename TLanes<kLanes>::U P, typename TLanes<kLanes>::U f,
                                                           typename TLanes<kLanes>::U r)
{
    using F = typename TLanes<kLanes>::F;
    const F Pf = ToFloat<kLanes>(P);
    const F ff = ToFloat<kLanes>(f);
    const F rf = ToFloat<kLanes>(r);
    // The estimate's relative error is at most 1.5 * 2^-12; 1 + 2^-11 lifts
    // it above 1/r and keeps it far below (1/r)(1 + 1/255).
    const F rcp = TLaneOps<kLanes>::Reciprocal(rf) * (1.0f + 1.0f / 2048.0f);
    return QuotientChannel<0, kLanes>(s, d, Pf, ff, rf, rcp) | QuotientChannel<8, kLanes>(s, d, Pf, ff, rf, rcp) |
           QuotientChannel<16, kLanes>(s, d, Pf, ff, rf, rcp);
}

// --- Modes --------------------------------------------------------------------

// Normal: the source colour itself, the union quotient where both pixels
// are translucent (NormalOverWeighted).
struct TNormalMode {
    static constexpr bool kOpaqueSourceCopies = true;
    // The union is one quotient, light enough to stay in the walk over the
    // blocks: set apart, the rows measure slower.
    static constexpr bool kUnionApart = false;
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Blended(typename TLanes<kLanes>::U,
                                                                typename TLanes<kLanes>::U s)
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
        return UnionQuotient<kLanes>(s, d, P, f, r) | (TLaneOps<kLanes>::Div255(r) << 24);
    }
};

// A separable mode whose lane form TLaneMode::Blended gives the blended
// colour: where both pixels are translucent the colour mixed by e is mixed
// again with the union quotient by the destination's share H
// (FullAlphaBlend).
template <class TLaneMode>
struct TSeparableMode {
    static constexpr bool kOpaqueSourceCopies = false;
    // The union adds two mixes to the quotient: its blocks are computed
    // apart from the walk over the blocks (OverRow).
    static constexpr bool kUnionApart = true;
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U Blended(typename TLanes<kLanes>::U d,
                                                                typename TLanes<kLanes>::U s)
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
        const U mixed = TLaneOps<kLanes>::Mix(d, Blended<kLanes>(d, s), e);
        const U share = TLaneOps<kLanes>::Div255(Mul16<kLanes>(dA, (r + 510) >> 8));
        // over's alpha byte is 0, so the mix leaves 0 there for the union's.
        return TLaneOps<kLanes>::Mix(over, mixed, share) | (TLaneOps<kLanes>::Div255(r) << 24);
    }
    // Translucent for an opaque source at full opacity (P 65025, e 255):
    // then f is 0 and r is P, so the union quotient is the source's own
    // colour, the mix by e is the blended colour itself and the union is
    // opaque; only the mix by the share is left to compute.
    template <int kLanes>
    static VORN_PIXEL_INLINE typename TLanes<kLanes>::U OpaqueSourceTranslucent(typename TLanes<kLanes>::U s,
                                                                                typename TLanes<kLanes>::U d)
    {
        using U = typename TLanes<kLanes>::U;
        const U share = TLaneOps<kLanes>::Div255(Mul16<kLanes>(d >> 24, U{} + ((65025u + 510u) >> 8)));
        return TLaneOps<kLanes>::Mix(s & 0xffffffu, Blended<kLanes>(d, s), share) | 0xff000000u;
    }
};

// --- Rows ---------------------------------------------------------------------

// The translucent lanes of a chunk's mixed blocks are computed together:
// each block packs its translucent pixels (and weights, under a mask) onto
// the stack and notes where they came from; once the chunk is done their
// results are spread back there. The 16-lane build packs and spreads by
// lane masks; the narrower ones note each pixel's index.
// 32 blocks to a chunk: long enough that its translucent lanes fill whole
// groups, short enough that its staging stays in the first-level cache.
template <int kLanes>
constexpr int kChunkPixels = 32 * kLanes;

// Full-alpha row: count pixels of s onto d from index 0. tail(i, n) runs
// the scalar twin on the n pixels from i that fill no whole block.
// kOpaqueDest: the caller knows every pixel of d is opaque, so no lane is
// sorted by the destination's alpha (the same bytes, fewer steps).
//
// A clear source has e = 0, so the mix leaves such lanes as they are; only
// the copied lanes are chosen apart. The translucent lanes of a mixed block
// take the mix too, and their own result overwrites it once the chunk's
// translucent lanes are done.
template <class TMode, class TWeight, int kLanes, bool kOpaqueDest = false, class TTail>
VORN_PIXEL_INLINE void OverRow(const TBpp32* s, TBpp32* d, int count, const TWeight& weight, TTail&& tail)
{
    using U = typename TLanes<kLanes>::U;
    using Ops = TLaneOps<kLanes>;
    using TMask = typename Ops::Mask;
    constexpr int kAll = (1 << kLanes) - 1;
    constexpr int kChunk = kChunkPixels<kLanes>;
    constexpr int kStaged = kChunk + kLanes;
    TBpp32 stagedS[kStaged];
    TBpp32 stagedD[kStaged];
    std::uint32_t stagedP[kStaged];
    // Where the staged lanes came from: the translucent lanes of each block
    // where a build spreads results back by lane masks, else each lane's
    // pixel index.
    int stagedLanes[kChunk / kLanes];
    std::int32_t stagedAt[kStaged];
    // The first pixel of each block whose lanes are all translucent, where
    // the mode computes them apart.
    std::int32_t wholeAt[kChunk / kLanes];
    int i = 0;
    while (count - i >= kLanes) {
        const int first = i;
        const int end = i + std::min(kChunk, (count - i) / kLanes * kLanes);
        int n = 0;
        int wholes = 0;
        // The blocks from..to hold every staged lane.
        int from = end;
        int to = first;
        for (; i < end; i += kLanes) {
            if constexpr (Ops::kSpreadsByMask)
                stagedLanes[(i - first) / kLanes] = 0;
            const U sv = LoadLanes<kLanes>(s + i);
            const U dv = LoadLanes<kLanes>(d + i);
            const U sA = sv >> 24;
            const U dA = dv >> 24;
            const U P = weight.template Weight<kLanes>(sA, i);
            const U zero{};
            const TMask keepLanes = Ops::Equal(TWeight::kZeroWeightKeeps ? P : sA, zero);
            const int keep = Ops::Bits(keepLanes);
            if (keep == kAll)
                continue;
            const U e = Strength<TWeight, kLanes>(P, sA);
            TMask copyLanes{};
            if constexpr (!kOpaqueDest)
                copyLanes = Ops::Equal(dA, zero);
            if constexpr (TMode::kOpaqueSourceCopies)
                copyLanes |= Ops::Equal(P, zero + 65025u);
            copyLanes &= ~keepLanes;
            const int copy = Ops::Bits(copyLanes);
            const U copied = TWeight::kFull ? sv : (sv & 0xffffffu) | (e << 24);
            if (copy == kAll) {
                StoreLanes<kLanes>(d + i, copied);
                continue;
            }
            if ((keep | copy) == kAll) {
                StoreLanes<kLanes>(d + i, Ops::Select(copyLanes, copied, dv));
                continue;
            }
            const int opaque =
                (kOpaqueDest ? kAll : Ops::Bits(Ops::Equal(dA, zero + 255u))) & ~keep & ~copy;
            const int translucent = kAll & ~(keep | copy | opaque);
            if (translucent == kAll) {
                if constexpr (!TMode::kUnionApart)
                    StoreLanes<kLanes>(d + i, TMode::template Translucent<kLanes>(sv, dv, P, e));
                else
                    wholeAt[wholes++] = i;
                continue;
            }
            const U mixed = TLaneOps<kLanes>::Mix(dv, TMode::template Blended<kLanes>(dv, sv), e);
            StoreLanes<kLanes>(d + i, Ops::Select(copyLanes, copied, mixed));
            // A block without translucent lanes (the usual one over an
            // opaque destination) stages nothing.
            if (translucent == 0)
                continue;
            if constexpr (Ops::kSpreadsByMask) {
                stagedLanes[(i - first) / kLanes] = translucent;
                from = std::min(from, i);
                to = i + kLanes;
            } else {
                const U at = Ops::Iota() + static_cast<std::uint32_t>(i);
                StoreLanes<kLanes>(reinterpret_cast<TBpp32*>(stagedAt + n), Ops::Compact(at, translucent));
            }
            StoreLanes<kLanes>(stagedS + n, Ops::Compact(sv, translucent));
            StoreLanes<kLanes>(stagedD + n, Ops::Compact(dv, translucent));
            if constexpr (TWeight::kPerPixel)
                StoreLanes<kLanes>(stagedP + n, Ops::Compact(P, translucent));
            n += __builtin_popcount(static_cast<unsigned>(translucent));
        }
        for (int k = 0; k < wholes; ++k) {
            const int at = wholeAt[k];
            const U sv = LoadLanes<kLanes>(s + at);
            const U dv = LoadLanes<kLanes>(d + at);
            if constexpr (TWeight::kFull && !TMode::kOpaqueSourceCopies) {
                if (Ops::Bits(Ops::Equal(sv >> 24, U{} + 255u)) == kAll) {
                    StoreLanes<kLanes>(d + at, TMode::template OpaqueSourceTranslucent<kLanes>(sv, dv));
                    continue;
                }
            }
            const U P = weight.template Weight<kLanes>(sv >> 24, at);
            StoreLanes<kLanes>(d + at,
                               TMode::template Translucent<kLanes>(sv, dv, P, Strength<TWeight, kLanes>(P, sv >> 24)));
        }
        if (n == 0)
            continue;
        // A last group short of a block repeats its first lane in the rest,
        // which is computed again but never spread back.
        for (int k = 0; k < n; k += kLanes) {
            const TMask valid = Ops::Below(n - k);
            const auto group = [&](const TBpp32* p) {
                const U v = LoadLanes<kLanes>(p + k);
                return Ops::Select(valid, v, U{} + v[0]);
            };
            const U sv = group(stagedS);
            const U P = TWeight::kPerPixel ? group(stagedP) : weight.template Weight<kLanes>(sv >> 24, 0);
            StoreLanes<kLanes>(stagedS + k, TMode::template Translucent<kLanes>(sv, group(stagedD), P,
                                                                                Strength<TWeight, kLanes>(P, sv >> 24)));
        }
        if constexpr (Ops::kSpreadsByMask) {
            int k = 0;
            for (int at = from; at < to; at += kLanes) {
                const int lanes = stagedLanes[(at - first) / kLanes];
                Ops::MergeStore(d + at, LoadLanes<kLanes>(stagedS + k), lanes);
                k += __builtin_popcount(static_cast<unsigned>(lanes));
            }
        } else {
            for (int k = 0; k < n; ++k)
                d[stagedAt[k]] = stagedS[k];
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
        StoreLanes<kLanes>(d + i, TLaneOps<kLanes>::Mix(dv, TMode::template Blended<kLanes>(dv, sv), e));
    }
    tail(i, count - i);
}

} // namespace over_rows
} // namespace vorn
