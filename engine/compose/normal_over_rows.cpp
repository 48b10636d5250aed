// The lane arithmetic is written once over GCC vector types and built twice:
// 4 lanes for the SSE2 baseline, 8 lanes inside a target("avx2") function.
// Only the kernels carry the AVX2 target, so the program still runs on any
// x86-64 and the dispatcher picks the build once.
//
// Exactness: the union quotient (sc * P + dc * f) / r, with r <= 65025 and
// a dividend below 2^25, is estimated in single precision (error well under
// one) and then corrected by one step either way from the integer remainder,
// which gives the floor, as the scalar path's reciprocal does.
#include "engine/compose/normal_over_rows.h"

#include "engine/compose/blend_kernels.h"

#include <cstring>

// The 8-lane helpers are always inlined into the AVX2 functions, so the
// ABI of passing 32-byte vectors between functions never arises.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vorn {
namespace {

typedef std::uint32_t TU32x4 __attribute__((vector_size(16)));
typedef std::int32_t TI32x4 __attribute__((vector_size(16)));
typedef float TF32x4 __attribute__((vector_size(16)));
typedef std::uint64_t TU64x2 __attribute__((vector_size(16)));
typedef std::uint16_t TU16x8 __attribute__((vector_size(16)));
typedef std::uint32_t TU32x8 __attribute__((vector_size(32)));
typedef std::int32_t TI32x8 __attribute__((vector_size(32)));
typedef float TF32x8 __attribute__((vector_size(32)));
typedef std::uint64_t TU64x4 __attribute__((vector_size(32)));
typedef std::uint16_t TU16x16 __attribute__((vector_size(32)));

template <int kLanes>
struct TLanes;
template <>
struct TLanes<4> {
    using U = TU32x4;
    using I = TI32x4;
    using F = TF32x4;
    using W = TU64x2;
    using H = TU16x8;
};
template <>
struct TLanes<8> {
    using U = TU32x8;
    using I = TI32x8;
    using F = TF32x8;
    using W = TU64x4;
    using H = TU16x16;
};

template <class U>
VORN_PIXEL_INLINE U LanesDiv255(U x)
{
    return ((x + 1) + ((x + 1) >> 8)) >> 8;
}

// a * b for lanes whose operands and product stay below 65536: one 16-bit
// multiply (the high halves are 0 and stay 0), far cheaper than a 32-bit one.
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U Mul16(typename TLanes<kLanes>::U a, typename TLanes<kLanes>::U b)
{
    using H = typename TLanes<kLanes>::H;
    return reinterpret_cast<typename TLanes<kLanes>::U>(reinterpret_cast<H>(a) * reinterpret_cast<H>(b));
}

// MixColourKeepAlpha lane by lane: B, G, R toward s by e / 255, A of d. Each
// channel's mix stays below 65536, so B and R, then G and A, share one
// 16-bit multiply (the A result is dropped).
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U LanesMix(typename TLanes<kLanes>::U d, typename TLanes<kLanes>::U s,
                                                      typename TLanes<kLanes>::U e)
{
    using U = typename TLanes<kLanes>::U;
    using H = typename TLanes<kLanes>::H;
    const H e2 = reinterpret_cast<H>(e | (e << 16));
    const H iw2 = 255 - e2;
    const auto mix = [&](U dc, U sc) {
        H v = reinterpret_cast<H>(dc) * iw2 + reinterpret_cast<H>(sc) * e2 + 1;
        return reinterpret_cast<U>((v + (v >> 8)) >> 8);
    };
    const U lo = mix(d & 0xff00ffu, s & 0xff00ffu);
    const U hi = mix((d >> 8) & 0xff00ffu, (s >> 8) & 0xff00ffu);
    return (lo & 0xff00ffu) | ((hi & 0xffu) << 8) | (d & 0xff000000u);
}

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
VORN_PIXEL_INLINE bool AllZero(typename TLanes<kLanes>::U v)
{
    const auto w = reinterpret_cast<typename TLanes<kLanes>::W>(v);
    std::uint64_t any = 0;
    for (int k = 0; k < kLanes / 2; ++k)
        any |= w[k];
    return any == 0;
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
        const U P = Mul16<kLanes>(sv >> 24, U{} + op);
        const U e = LanesDiv255(P);
        // A block over an opaque destination needs the mix alone.
        const U out = AllZero<kLanes>((dv >> 24) ^ 255u) ? LanesMix<kLanes>(dv, sv, e) : LanesOver<kLanes>(dv, sv, P, e);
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

void NormalOverRow(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    static const TNormalRowFn fn = CpuHasAvx2() ? NormalOverRowAvx2 : NormalOverRowSse2;
    fn(s, d, count, op);
}

void NormalKeepAlphaRow(const TBpp32* s, TBpp32* d, int count, std::uint32_t op)
{
    static const TNormalRowFn fn = CpuHasAvx2() ? NormalKeepAlphaRowAvx2 : NormalKeepAlphaRowSse2;
    fn(s, d, count, op);
}

} // namespace vorn
