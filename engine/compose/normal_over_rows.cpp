// The lane arithmetic of lane_math.h built twice: 4 lanes for the SSE2
// baseline, 8 lanes inside target("avx2") functions.
//
// Exactness: the union quotient (sc * P + dc * f) / r, with r <= 65025 and
// a dividend below 2^25, is estimated in single precision (error well under
// one) and then corrected by one step either way from the integer remainder,
// which gives the floor, as the scalar path's reciprocal does.
#include "engine/compose/normal_over_rows.h"

#include "engine/compose/blend_kernels.h"
#include "engine/compose/lane_math.h"

#include <cstring>

namespace vorn {
namespace {

using namespace lanes;

template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U LanesOver(typename TLanes<kLanes>::U d, typename TLanes<kLanes>::U s,
                                                       typename TLanes<kLanes>::U P, typename TLanes<kLanes>::U e)
{
    using U = typename TLanes<kLanes>::U;
    using I = typename TLanes<kLanes>::I;
    using F = typename TLanes<kLanes>::F;
    const U dA = d >> 24;
    const U f = Mul16<kLanes>(255 - e, dA);
    const U r = P + f;
    // r is 0 only where dA and P are, and those lanes are settled below.
    const I rr = reinterpret_cast<I>(r | (reinterpret_cast<U>(r == 0) & 1u));
    const F rcp = 1.0f / __builtin_convertvector(rr, F);
    U out = LanesDiv255(r) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const U sc = (s >> shift) & 0xffu;
        const U dc = (d >> shift) & 0xffu;
        const I x = reinterpret_cast<I>(sc * P + dc * f);
        I q = __builtin_convertvector(__builtin_convertvector(x, F) * rcp, I);
        const I rem = x - q * rr;
        // Comparisons give -1 where true.
        q -= (rem >= rr);
        q += (rem < 0);
        out |= reinterpret_cast<U>(q) << shift;
    }
    // A clear destination under a zero weight (opacity 0) takes the
    // source colour at alpha 0, as the scalar path does.
    const U empty = reinterpret_cast<U>(r == 0);
    out = (out & ~empty) | (s & 0x00ffffffu & empty);
    const U keep = reinterpret_cast<U>((s >> 24) == 0);
    const U opaque = reinterpret_cast<U>(dA == 255u);
    out = (out & ~keep) | (d & keep);
    return (out & ~opaque) | (LanesMix<kLanes>(d, s, e) & opaque);
}

template <int kLanes>
VORN_PIXEL_INLINE void OverRowLanes(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    using U = typename TLanes<kLanes>::U;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        U sv, dv;
        std::memcpy(&sv, s + i, sizeof(U));
        std::memcpy(&dv, d + i, sizeof(U));
        if (AllZero<kLanes>(sv >> 24))
            continue;
        const bool opaqueBlock = AllZero<kLanes>((dv >> 24) ^ 255u);
        // Without AVX2 the 32-bit multiplies of the union quotient cost more
        // than the scalar path; such blocks take it.
        if (kLanes == 4 && !opaqueBlock) {
            NormalOverRowScalar(s + i, d + i, kLanes, op);
            continue;
        }
        const U P = Mul16<kLanes>(sv >> 24, U{} + op);
        const U e = LanesDiv255(P);
        // A block over an opaque destination needs the mix alone.
        const U out = opaqueBlock ? LanesMix<kLanes>(dv, sv, e) : LanesOver<kLanes>(dv, sv, P, e);
        std::memcpy(d + i, &out, sizeof(U));
    }
    NormalOverRowScalar(s + i, d + i, count - i, op);
}

template <int kLanes>
VORN_PIXEL_INLINE void KeepAlphaRowLanes(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    using U = typename TLanes<kLanes>::U;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        U sv, dv;
        std::memcpy(&sv, s + i, sizeof(U));
        std::memcpy(&dv, d + i, sizeof(U));
        const U P = Mul16<kLanes>(sv >> 24, U{} + op);
        if (AllZero<kLanes>(P))
            continue;
        const U out = LanesMix<kLanes>(dv, sv, LanesDiv255(P));
        std::memcpy(d + i, &out, sizeof(U));
    }
    NormalKeepAlphaRowScalar(s + i, d + i, count - i, op);
}

} // namespace

void NormalOverRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    for (int i = 0; i < count; ++i) {
        TBpp32& dp = d[i];
        const TBpp32 sp = s[i];
        const std::uint32_t sA = ChA(sp);
        if (sA == 0)
            continue;
        const std::uint32_t dA = ChA(dp);
        if (dA == 0)
            dp = op == 255 ? sp : WithAlpha(sp, Div255(sA * op));
        else if (sA == 255 && op == 255)
            dp = sp;
        else if (dA == 255)
            dp = MixColourKeepAlpha(dp, sp, Div255(sA * op));
        else
            NormalOverWeighted(dp, sp, sA * op);
    }
}

void NormalKeepAlphaRowScalar(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    for (int i = 0; i < count; ++i)
        ColourOnlyBlend<blend::Normal>(d[i], s[i], op);
}

void NormalOverRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op) { OverRowLanes<4>(s, d, count, op); }

void NormalKeepAlphaRowSse2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    KeepAlphaRowLanes<4>(s, d, count, op);
}

__attribute__((target("avx2"))) void NormalOverRowAvx2(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    OverRowLanes<8>(s, d, count, op);
}

__attribute__((target("avx2"))) void NormalKeepAlphaRowAvx2(const TBpp32* s, TBpp32* d, int count,
                                                             std::uint32_t op)
{
    KeepAlphaRowLanes<8>(s, d, count, op);
}

bool CpuHasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

} // namespace vorn
