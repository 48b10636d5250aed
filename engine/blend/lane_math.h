#pragma once
// Lane arithmetic of the vector row kernels, written once over GCC vector
// types: 4 lanes of 32-bit pixels for the SSE2 baseline, 8 lanes inside
// functions built with target("avx2,fma"), 16 inside functions built with
// the AVX-512 target (VORN_AVX512_TARGET). Only those kernels carry the wider
// targets, so the program still runs on any x86-64 and a dispatcher picks
// the build once. Included only by the kernel sources.
//
// TLaneOps<kLanes> holds the few steps the vector extensions cannot say
// (lane masks to bits, high-half multiplies, reciprocals, byte shuffles, lane
// picks), as the intrinsics of each build; every one gives the same bytes in
// every build.
// The 8- and 16-lane ones carry their build's target, which a template
// without it may not force inline: every build's entry function is marked
// flatten, which inlines the whole kernel into it.
#include "engine/blend/blend_math.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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
typedef std::uint32_t TU32x16 __attribute__((vector_size(64)));
typedef std::int32_t TI32x16 __attribute__((vector_size(64)));
typedef float TF32x16 __attribute__((vector_size(64)));
typedef std::uint64_t TU64x8 __attribute__((vector_size(64)));
typedef std::uint16_t TU16x32 __attribute__((vector_size(64)));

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
template <>
struct TLanes<16> {
    using U = TU32x16;
    using I = TI32x16;
    using F = TF32x16;
    using W = TU64x8;
    using H = TU16x32;
};

template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U LoadLanes(const TBpp32* p)
{
    typename TLanes<kLanes>::U v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <int kLanes>
VORN_PIXEL_INLINE void StoreLanes(TBpp32* p, typename TLanes<kLanes>::U v)
{
    std::memcpy(p, &v, sizeof v);
}

// a * b for lanes whose operands and product stay below 65536: one 16-bit
// multiply (the high halves are 0 and stay 0), far cheaper than a 32-bit one.
template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U Mul16(typename TLanes<kLanes>::U a, typename TLanes<kLanes>::U b)
{
    using H = typename TLanes<kLanes>::H;
    return reinterpret_cast<typename TLanes<kLanes>::U>(reinterpret_cast<H>(a) * reinterpret_cast<H>(b));
}

template <int kLanes>
VORN_PIXEL_INLINE typename TLanes<kLanes>::F ToFloat(typename TLanes<kLanes>::U v)
{
    return __builtin_convertvector(reinterpret_cast<typename TLanes<kLanes>::I>(v), typename TLanes<kLanes>::F);
}

// Lanes that compare true hold all ones; this keeps that as a lane value.
template <int kLanes, class TMask>
VORN_PIXEL_INLINE typename TLanes<kLanes>::U AsLanes(TMask mask)
{
    return reinterpret_cast<typename TLanes<kLanes>::U>(mask);
}

// Bytes 0 .. 7 of the word: the lane numbers of the set bits of its index,
// lowest first (the compaction of a block's lanes).
struct TLaneNumbers {
    std::uint64_t of[256];
    constexpr TLaneNumbers() : of()
    {
        for (int bits = 0; bits < 256; ++bits) {
            int n = 0;
            for (int lane = 0; lane < 8; ++lane)
                if (bits & (1 << lane))
                    of[bits] |= static_cast<std::uint64_t>(lane) << (8 * n++);
        }
    }
};
inline constexpr TLaneNumbers kLaneNumbers{};


// Div255 of every 32-bit lane holding at most 65025, as the high half of
// (x + 1) * 257, and the colour-only mix (MixColourKeepAlpha) of every lane.
template <int kLanes>
struct TLaneOps;

template <>
struct TLaneOps<4> {
    using U = TU32x4;
    using F = TF32x4;
    using H = TU16x8;

    // A lane mask: all ones in the lanes that hold, as compares give it.
    using Mask = U;
    static VORN_PIXEL_INLINE Mask Equal(U a, U b) { return reinterpret_cast<U>(a == b); }
    static VORN_PIXEL_INLINE U Select(Mask m, U a, U b) { return m ? a : b; }
    // The lanes below n.
    static VORN_PIXEL_INLINE Mask Below(int n) { return reinterpret_cast<U>(U{0, 1, 2, 3} < static_cast<std::uint32_t>(n)); }
    static VORN_PIXEL_INLINE int Bits(Mask mask) { return _mm_movemask_ps(reinterpret_cast<__m128>(mask)); }
    static VORN_PIXEL_INLINE bool AllZero(U v)
    {
        const __m128i zero = _mm_setzero_si128();
        return _mm_movemask_epi8(_mm_cmpeq_epi32(reinterpret_cast<__m128i>(v), zero)) == 0xffff;
    }
    static VORN_PIXEL_INLINE U MulHi257(U v)
    {
        return reinterpret_cast<U>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(v), _mm_set1_epi16(257)));
    }
    static VORN_PIXEL_INLINE U Div255(U x) { return MulHi257(x + 1); }
    // Relative error at most 1.5 * 2^-12.
    static VORN_PIXEL_INLINE F Reciprocal(F x) { return reinterpret_cast<F>(_mm_rcp_ps(reinterpret_cast<__m128>(x))); }
    // a * b + c; the callers' values are exact, so fused or not is alike.
    static VORN_PIXEL_INLINE F MulAdd(F a, F b, F c) { return a * b + c; }
    // Byte kShift / 8 of every lane, as the lane's value.
    template <int kShift>
    static VORN_PIXEL_INLINE U Channel(U v)
    {
        return (v >> kShift) & 0xffu;
    }
    // B, G, R toward s by e / 255 each, A of d. B and R, then G and A, pair
    // up in 16-bit lanes; no intermediate reaches 65536.
    static VORN_PIXEL_INLINE U Mix(U d, U s, U e)
    {
        const H e2 = reinterpret_cast<H>(e | (e << 16));
        const H iw2 = 255 - e2;
        const auto mix = [&](U dc, U sc) {
            const H v = reinterpret_cast<H>(dc) * iw2 + reinterpret_cast<H>(sc) * e2 + 1;
            return MulHi257(reinterpret_cast<U>(v));
        };
        const U lo = mix(d & 0xff00ffu, s & 0xff00ffu);
        const U hi = mix((d >> 8) & 0xff00ffu, (s >> 8) & 0xff00ffu);
        return lo | ((hi & 0xffu) << 8) | (d & 0xff000000u);
    }
    static VORN_PIXEL_INLINE U WidenBytes(const std::uint8_t* p)
    {
        return U{p[0], p[1], p[2], p[3]};
    }
    // The lanes of v whose bit is set, lowest first, at the front; the
    // lanes past the bit count hold other lanes of v.
    static VORN_PIXEL_INLINE U Compact(U v, int bits) { return Pick(v, ByteLanes(kLaneNumbers.of[bits])); }
    static VORN_PIXEL_INLINE U Iota() { return U{0, 1, 2, 3}; }
    // Whether results are spread back by lane masks (MergeStore) rather
    // than by pixel indices.
    static constexpr bool kSpreadsByMask = false;

private:
    // Bytes 0 .. 3 of the word, one to a lane.
    static VORN_PIXEL_INLINE U ByteLanes(std::uint64_t word)
    {
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(word));
        const __m128i zero = _mm_setzero_si128();
        return reinterpret_cast<U>(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    }
    // Lane lanes[i] of v in lane i (lanes below 4).
    static VORN_PIXEL_INLINE U Pick(U v, U lanes) { return U{v[lanes[0]], v[lanes[1]], v[lanes[2]], v[lanes[3]]}; }
};

// Every function up to the matching VORN_TARGET_POP gets target t: GCC
// takes it for the region, clang for each function.
#define VORN_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define VORN_TARGET_PUSH(t) VORN_PRAGMA(clang attribute push(__attribute__((target(t))), apply_to = function))
#define VORN_TARGET_POP VORN_PRAGMA(clang attribute pop)
#else
#define VORN_TARGET_PUSH(t) VORN_PRAGMA(GCC push_options) VORN_PRAGMA(GCC target(t))
#define VORN_TARGET_POP VORN_PRAGMA(GCC pop_options)
#endif

VORN_TARGET_PUSH("avx2,fma")

template <>
struct TLaneOps<8> {
    using U = TU32x8;
    using F = TF32x8;

    using Mask = U;
    static inline Mask Equal(U a, U b) { return reinterpret_cast<U>(a == b); }
    static inline U Select(Mask m, U a, U b) { return m ? a : b; }
    static inline Mask Below(int n)
    {
        return reinterpret_cast<U>(U{0, 1, 2, 3, 4, 5, 6, 7} < static_cast<std::uint32_t>(n));
    }
    static inline int Bits(Mask mask) { return _mm256_movemask_ps(reinterpret_cast<__m256>(mask)); }
    static inline bool AllZero(U v)
    {
        return _mm256_testz_si256(reinterpret_cast<__m256i>(v), reinterpret_cast<__m256i>(v)) != 0;
    }
    static inline U MulHi257(U v)
    {
        return reinterpret_cast<U>(_mm256_mulhi_epu16(reinterpret_cast<__m256i>(v), _mm256_set1_epi16(257)));
    }
    static inline U Div255(U x) { return MulHi257(x + 1); }
    static inline F Reciprocal(F x)
    {
        return reinterpret_cast<F>(_mm256_rcp_ps(reinterpret_cast<__m256>(x)));
    }
    static inline F MulAdd(F a, F b, F c)
    {
        return reinterpret_cast<F>(_mm256_fmadd_ps(reinterpret_cast<__m256>(a), reinterpret_cast<__m256>(b),
                                                   reinterpret_cast<__m256>(c)));
    }
    template <int kShift>
    static inline U Channel(U v)
    {
        constexpr char k = kShift / 8;
        const __m256i pick = _mm256_setr_epi8(k, -1, -1, -1, k + 4, -1, -1, -1, k + 8, -1, -1, -1, k + 12, -1, -1, -1,
                                              k, -1, -1, -1, k + 4, -1, -1, -1, k + 8, -1, -1, -1, k + 12, -1, -1, -1);
        return reinterpret_cast<U>(_mm256_shuffle_epi8(reinterpret_cast<__m256i>(v), pick));
    }
    // The same mix as the 4-lane one, on byte pairs: with every channel
    // shifted to -128 .. 127, (255 - e) * d + e * s - 128 * 255 fits a
    // signed 16-bit lane, so one multiply-add per 16 channels gives it. The
    // alpha byte is mixed with weights (255, 0) and so keeps d's value.
    static inline U Mix(U d, U s, U e)
    {
        const __m256i spread = _mm256_setr_epi8(0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128, 0, 0,
                                                0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128);
        const __m256i towardS = _mm256_shuffle_epi8(reinterpret_cast<__m256i>(e), spread);
        const __m256i towardD = _mm256_xor_si256(towardS, _mm256_set1_epi8(-1));
        const __m256i bias = _mm256_set1_epi8(-128);
        const __m256i dd = _mm256_xor_si256(reinterpret_cast<__m256i>(d), bias);
        const __m256i ss = _mm256_xor_si256(reinterpret_cast<__m256i>(s), bias);
        const __m256i unbias = _mm256_set1_epi16(128 * 255 + 1);
        const __m256i k257 = _mm256_set1_epi16(257);
        const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(towardD, towardS), _mm256_unpacklo_epi8(dd, ss));
        const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(towardD, towardS), _mm256_unpackhi_epi8(dd, ss));
        return reinterpret_cast<U>(_mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(lo, unbias), k257),
                                                       _mm256_mulhi_epu16(_mm256_add_epi16(hi, unbias), k257)));
    }
    static inline U WidenBytes(const std::uint8_t* p)
    {
        std::int64_t bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        return reinterpret_cast<U>(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(bytes)));
    }
    static inline U Compact(U v, int bits) { return Pick(v, ByteLanes(kLaneNumbers.of[bits])); }
    static inline U Iota() { return U{0, 1, 2, 3, 4, 5, 6, 7}; }
    static constexpr bool kSpreadsByMask = false;

private:
    static inline U ByteLanes(std::uint64_t word)
    {
        return reinterpret_cast<U>(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(word))));
    }
    static inline U Pick(U v, U lanes)
    {
        return reinterpret_cast<U>(
            _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(v), reinterpret_cast<__m256i>(lanes)));
    }
};

VORN_TARGET_POP

// Clang checks the vector arguments of every call it inlines against the
// calling function's own target, and the generic row templates carry none:
// it builds the 16-lane rows only where the whole file targets AVX-512.
#if defined(__clang__) && !defined(__AVX512F__)
#define VORN_AVX512_ROWS 0
#else
#define VORN_AVX512_ROWS 1
#endif

#if VORN_AVX512_ROWS

// The AVX-512 kernels' target: 16 lanes of 32 bits with mask registers,
// byte and word arithmetic (BW) and lane masks from vectors (DQ).
#define VORN_AVX512_TARGET "avx512f,avx512bw,avx512dq,avx512vl,avx2,fma"

VORN_TARGET_PUSH(VORN_AVX512_TARGET)

// The 16-lane build. Each 128-bit quarter shuffles bytes on its own, so the
// byte patterns of the 8-lane build repeat per quarter; lane masks are the
// processor's mask registers.
template <>
struct TLaneOps<16> {
    using U = TU32x16;
    using F = TF32x16;

    static inline __m512i Raw(U v) { return reinterpret_cast<__m512i>(v); }
    static inline U Lanes(__m512i v) { return reinterpret_cast<U>(v); }
    // The plain forms of the three steps below leave their result's
    // register undefined before writing it, which GCC 12 warns of; all
    // lanes written by a mask form is the same instruction.
    static constexpr __mmask16 kEvery = 0xffff;
    static inline __m512i Quarters(__m128i pattern) { return _mm512_maskz_broadcast_i32x4(kEvery, pattern); }

    // Lane masks live in mask registers, one bit a lane.
    using Mask = __mmask16;
    static inline Mask Equal(U a, U b) { return _mm512_cmpeq_epi32_mask(Raw(a), Raw(b)); }
    static inline U Select(Mask m, U a, U b) { return Lanes(_mm512_mask_blend_epi32(m, Raw(b), Raw(a))); }
    static inline Mask Below(int n) { return static_cast<Mask>((1u << std::min(n, 16)) - 1); }
    static inline int Bits(Mask mask) { return mask; }
    static inline bool AllZero(U v) { return _mm512_test_epi32_mask(Raw(v), Raw(v)) == 0; }
    static inline U MulHi257(U v) { return Lanes(_mm512_mulhi_epu16(Raw(v), _mm512_set1_epi16(257))); }
    static inline U Div255(U x) { return MulHi257(x + 1); }
    // Relative error at most 2^-14, inside the 8-lane estimate's bound.
    static inline F Reciprocal(F x) { return reinterpret_cast<F>(_mm512_maskz_rcp14_ps(kEvery, reinterpret_cast<__m512>(x))); }
    static inline F MulAdd(F a, F b, F c)
    {
        return reinterpret_cast<F>(_mm512_fmadd_ps(reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b),
                                                   reinterpret_cast<__m512>(c)));
    }
    template <int kShift>
    static inline U Channel(U v)
    {
        constexpr char k = kShift / 8;
        const __m128i pick = _mm_setr_epi8(k, -1, -1, -1, k + 4, -1, -1, -1, k + 8, -1, -1, -1, k + 12, -1, -1, -1);
        return Lanes(_mm512_shuffle_epi8(Raw(v), Quarters(pick)));
    }
    // The 8-lane build's mix.
    static inline U Mix(U d, U s, U e)
    {
        const __m128i spread = _mm_setr_epi8(0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128);
        const __m512i towardS = _mm512_shuffle_epi8(Raw(e), Quarters(spread));
        const __m512i towardD = _mm512_xor_si512(towardS, _mm512_set1_epi8(-1));
        const __m512i bias = _mm512_set1_epi8(-128);
        const __m512i dd = _mm512_xor_si512(Raw(d), bias);
        const __m512i ss = _mm512_xor_si512(Raw(s), bias);
        const __m512i unbias = _mm512_set1_epi16(128 * 255 + 1);
        const __m512i k257 = _mm512_set1_epi16(257);
        const __m512i lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(towardD, towardS), _mm512_unpacklo_epi8(dd, ss));
        const __m512i hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(towardD, towardS), _mm512_unpackhi_epi8(dd, ss));
        return Lanes(_mm512_packus_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(lo, unbias), k257),
                                         _mm512_mulhi_epu16(_mm512_add_epi16(hi, unbias), k257)));
    }
    static inline U WidenBytes(const std::uint8_t* p)
    {
        return Lanes(_mm512_maskz_cvtepu8_epi32(kEvery, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    }
    // The compaction and its inverse are single instructions here; the
    // lanes past the bit count of Compact are 0.
    static inline U Compact(U v, int bits)
    {
        return Lanes(_mm512_maskz_compress_epi32(static_cast<__mmask16>(bits), Raw(v)));
    }
    // The pixels at p whose bit is set become, lowest first, the front
    // lanes of packed; the others stay.
    static inline void MergeStore(TBpp32* p, U packed, int bits)
    {
        __m512i* at = reinterpret_cast<__m512i*>(p);
        _mm512_storeu_si512(at, _mm512_mask_expand_epi32(_mm512_loadu_si512(at), static_cast<__mmask16>(bits), Raw(packed)));
    }
    static constexpr bool kSpreadsByMask = true;
};

VORN_TARGET_POP

#endif // VORN_AVX512_ROWS

// True when every lane is 0.
template <int kLanes>
VORN_PIXEL_INLINE bool AllZero(typename TLanes<kLanes>::U v)
{
    return TLaneOps<kLanes>::AllZero(v);
}

} // namespace lanes
} // namespace vorn
