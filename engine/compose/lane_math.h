#pragma once
// Lane arithmetic of the vector row kernels, written once over GCC vector
// types: 4 lanes of 32-bit pixels for the SSE2 baseline, 8 lanes inside
// functions built with target("avx2"). Only those kernels carry the AVX2
// target, so the program still runs on any x86-64 and a dispatcher picks
// the build once. Included only by the kernel sources.
#include "engine/compose/blend_math.h"

#include <cstdint>

// The 8-lane helpers are always inlined into the AVX2 functions, so the
// ABI of passing 32-byte vectors between functions never arises.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vorn {
namespace lanes {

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
VORN_PIXEL_INLINE bool AllZero(typename TLanes<kLanes>::U v)
{
    const auto w = reinterpret_cast<typename TLanes<kLanes>::W>(v);
    std::uint64_t any = 0;
    for (int k = 0; k < kLanes / 2; ++k)
        any |= w[k];
    return any == 0;
}

} // namespace lanes
} // namespace vorn
