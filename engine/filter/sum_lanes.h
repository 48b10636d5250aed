#pragma once
// Eight-lane helpers of the blur kernels that keep integer sums of pixels:
// loading and storing GCC vectors, unpacking straight-alpha pixels into
// alpha-weighted channels, and exact integer quotients through doubles.
//
// A quotient of two non-negative integers below 2^31 whose true value lies
// in 0..256 is one multiplication by a rounded reciprocal off by far less
// than the smallest gap 1 / divisor to the next integer, so adding a bias
// below that gap and truncating gives the exact integer quotient.
//
// Included only by the sources of the blur kernels.
#include <cstdint>
#include <cstring>

// Hot loops are compiled twice, for AVX2 and for the baseline, and the
// loader picks one at start; sanitizer builds keep one plain copy.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VORN_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VORN_VECTOR_CLONES
#endif

// The vector helpers are forced inline into each compiled copy of their
// callers: a 256-bit value passed across a real call would use a different
// convention in the AVX2 copy than in the baseline one.
#pragma GCC diagnostic ignored "-Wpsabi"
#define VORN_VECTOR_INLINE inline __attribute__((always_inline))

namespace vorn::sum_lanes {

typedef std::int32_t vi8 __attribute__((vector_size(32)));
typedef std::uint32_t vu8 __attribute__((vector_size(32)));
typedef std::uint16_t vh8 __attribute__((vector_size(16)));
typedef std::uint8_t vb8 __attribute__((vector_size(8)));
typedef std::int32_t vi4 __attribute__((vector_size(16)));
typedef double vd4 __attribute__((vector_size(32)));

constexpr int kLanes = 8;
// Below 1 / 2^31, above the error of one rounded reciprocal and product.
constexpr double kBias = 1.0 / (1u << 31) / 2.0 + 1e-12;

template <class V, class T>
VORN_VECTOR_INLINE V LoadV(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V, class T>
VORN_VECTOR_INLINE void StoreV(T* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

inline int RoundUp8(int n)
{
    return (n + kLanes - 1) & ~(kLanes - 1);
}

// trunc(num x inv + bias) on eight lanes. The halves move by shuffles, not
// through memory: a store of two halves read back as one vector stalls.
VORN_VECTOR_INLINE vi8 Quotient8(const vi8& num, const vd4& invLo, const vd4& invHi)
{
    const vi4 lo = __builtin_shufflevector(num, num, 0, 1, 2, 3);
    const vi4 hi = __builtin_shufflevector(num, num, 4, 5, 6, 7);
    const vi4 ilo = __builtin_convertvector(__builtin_convertvector(lo, vd4) * invLo + kBias, vi4);
    const vi4 ihi = __builtin_convertvector(__builtin_convertvector(hi, vd4) * invHi + kBias, vi4);
    return __builtin_shufflevector(ilo, ihi, 0, 1, 2, 3, 4, 5, 6, 7);
}

VORN_VECTOR_INLINE void Reciprocal8(const vi8& d, vd4& lo, vd4& hi)
{
    lo = 1.0 / __builtin_convertvector(__builtin_shufflevector(d, d, 0, 1, 2, 3), vd4);
    hi = 1.0 / __builtin_convertvector(__builtin_shufflevector(d, d, 4, 5, 6, 7), vd4);
}

// True when every lane of a comparison result is set.
VORN_VECTOR_INLINE bool AllLanes(const vi8& mask)
{
    typedef std::uint64_t vq4 __attribute__((vector_size(32)));
    const vq4 q = (vq4)mask;
    return (q[0] & q[1] & q[2] & q[3]) == ~std::uint64_t{0};
}

// Eight pixels from their sums: alpha = SA / W, colour = SC / SA, and the
// pixel 0 where SA is 0.
VORN_VECTOR_INLINE vu8 FinishPacked8(const vi8& sa, const vi8& sr, const vi8& sg, const vi8& sb, const vd4& invWlo,
                                         const vd4& invWhi)
{
    const vi8 isZero = sa == 0;
    const vi8 safe = sa - isZero;  // 1 where SA is 0
    vd4 lo;
    vd4 hi;
    Reciprocal8(safe, lo, hi);
    const vi8 a = Quotient8(sa, invWlo, invWhi);
    const vi8 r = Quotient8(sr, lo, hi);
    const vi8 g = Quotient8(sg, lo, hi);
    const vi8 b = Quotient8(sb, lo, hi);
    const vu8 packed = (vu8)a << 24 | (vu8)r << 16 | (vu8)g << 8 | (vu8)b;
    return packed & ~(vu8)isZero;
}

VORN_VECTOR_INLINE void SplitInv(const double* inv, vd4& lo, vd4& hi)
{
    lo = LoadV<vd4>(inv);
    hi = LoadV<vd4>(inv + 4);
}

// Alpha and the alpha-weighted channels of eight packed pixels.
VORN_VECTOR_INLINE void Weighted8(const vu8& p, vi8& a, vi8& r, vi8& g, vi8& b)
{
    const vu8 ua = p >> 24;
    a = (vi8)ua;
    r = (vi8)(ua * ((p >> 16) & 0xff));
    g = (vi8)(ua * ((p >> 8) & 0xff));
    b = (vi8)(ua * (p & 0xff));
}

} // namespace vorn::sum_lanes
