#include "engine/edit/transform_rows.h"

#include "engine/blend/normal_over_rows.h"
#include "engine/compose/rotated_view_rows.h"
#include "engine/edit/keys_cubic.h"
#include "engine/edit/transform_kernels.h"
#include "engine/image/flat_span_avx2.h"

#include <immintrin.h>

#include <cstdint>

// The 32-byte helpers are always inlined into the AVX2 functions, so no
// vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vorn {
namespace {

using flat_span::ByteAsFloat;
using flat_span::ByteAt;
using flat_span::EightAtATime;
using flat_span::FlatIndex;

// Pixels 0..3 from row + at[k] of eight lanes k, transposed so that p[i]
// holds pixel i of every lane: four pixels side by side are one 16-byte
// load, far cheaper than four gathers.
VORN_SPAN_AVX2 __m256i LoadPair(const TBpp32* lo, const TBpp32* hi)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

VORN_SPAN_AVX2 void FourTaps(const TBpp32* row, const int (&at)[8], __m256i (&p)[4])
{
    const __m256i a0 = LoadPair(row + at[0], row + at[4]), a1 = LoadPair(row + at[1], row + at[5]);
    const __m256i a2 = LoadPair(row + at[2], row + at[6]), a3 = LoadPair(row + at[3], row + at[7]);
    const __m256i t0 = _mm256_unpacklo_epi32(a0, a1), t1 = _mm256_unpacklo_epi32(a2, a3);
    const __m256i t2 = _mm256_unpackhi_epi32(a0, a1), t3 = _mm256_unpackhi_epi32(a2, a3);
    p[0] = _mm256_unpacklo_epi64(t0, t1);
    p[1] = _mm256_unpackhi_epi64(t0, t1);
    p[2] = _mm256_unpacklo_epi64(t2, t3);
    p[3] = _mm256_unpackhi_epi64(t2, t3);
}

// The weight byte of a 16.16 position as the scalar sampler's t, f / 255.
VORN_SPAN_AVX2 __m256 Fraction(__m256i position)
{
    return _mm256_div_ps(_mm256_cvtepi32_ps(ByteAt<8>(position)), _mm256_set1_ps(255.0f));
}

// KeysCubic for 0 <= x <= 1 and for 1 <= x <= 2 (both are 0 at 1), in the
// scalar's order of operations.
VORN_SPAN_AVX2 __m256 KeysNear(__m256 x)
{
    const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(1.25f), x), x), x);
    const __m256 square = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.25f), x), x);
    return _mm256_add_ps(_mm256_sub_ps(cube, square), _mm256_set1_ps(1.0f));
}

VORN_SPAN_AVX2 __m256 KeysFar(__m256 x)
{
    const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(-0.75f), x), x), x);
    const __m256 square = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(3.75f), x), x);
    const __m256 line = _mm256_mul_ps(_mm256_set1_ps(6.0f), x);
    return _mm256_add_ps(_mm256_sub_ps(_mm256_add_ps(cube, square), line), _mm256_set1_ps(3.0f));
}

// TKeysWeights of eight lanes: t + 1 and 2 - t lie in 1..2, t and 1 - t in
// 0..1, so each tap takes one branch of the kernel.
struct TLaneTaps {
    __m256 w[4];
};

VORN_SPAN_AVX2 TLaneTaps LaneTaps(__m256 t)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    return TLaneTaps{{KeysFar(_mm256_add_ps(t, one)), KeysNear(t), KeysNear(_mm256_sub_ps(one, t)),
                      KeysFar(_mm256_sub_ps(_mm256_set1_ps(2.0f), t))}};
}

// What the lanes of one cubic share across the colour channels.
struct TCubicLanes {
    __m256i p[4];
    TLaneTaps k;
    __m256 weightedAlpha[4];
    __m256 divisor;
    __m256i opaque;
    bool anyOpaque;
    bool allOpaque;
};

VORN_SPAN_AVX2 __m256 WeightedSum4(const __m256 (&w)[4], const __m256 (&c)[4])
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w[0], c[0]), _mm256_mul_ps(w[1], c[1])),
                                       _mm256_mul_ps(w[2], c[2])),
                         _mm256_mul_ps(w[3], c[3]));
}

// Channel kShift / 8 of CubicInterpolate32 before its clamp.
template <int kShift>
VORN_SPAN_AVX2 __m256i CubicChannel(const TCubicLanes& l)
{
    const __m256 bias = _mm256_set1_ps(kKeysRoundBias);
    const __m256 c[4] = {ByteAsFloat<kShift>(l.p[0]), ByteAsFloat<kShift>(l.p[1]), ByteAsFloat<kShift>(l.p[2]),
                         ByteAsFloat<kShift>(l.p[3])};
    __m256i value = _mm256_setzero_si256();
    if (!l.allOpaque) {
        // Premultiplied sum from the bias up, then an integer division by
        // the lane's alpha (by 1, so unchanged, where that alpha is 0).
        __m256 sum = bias;
        for (int i = 0; i < 4; ++i)
            sum = _mm256_add_ps(sum, _mm256_mul_ps(l.weightedAlpha[i], c[i]));
        const __m256i whole = _mm256_cvttps_epi32(sum);
        value = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(whole), l.divisor));
    }
    if (l.anyOpaque) {
        const __m256i plain = _mm256_cvttps_epi32(_mm256_add_ps(WeightedSum4(l.k.w, c), bias));
        value = l.allOpaque ? plain : _mm256_blendv_epi8(value, plain, l.opaque);
    }
    return value;
}

// CubicInterpolate32 of eight lanes. The four channels are packed to bytes
// with saturation before the clamp to the inputs' range: that range lies
// within 0..255, so saturating first changes nothing, and one byte-wise
// min and max then clamp all channels at once.
VORN_SPAN_AVX2 __m256i Cubic8(__m256i p0, __m256i p1, __m256i p2, __m256i p3, const TLaneTaps& k)
{
    TCubicLanes l;
    l.p[0] = p0;
    l.p[1] = p1;
    l.p[2] = p2;
    l.p[3] = p3;
    l.k = k;
    const __m256i byte = _mm256_set1_epi32(255);
    l.opaque = _mm256_cmpeq_epi32(_mm256_srli_epi32(_mm256_and_si256(_mm256_and_si256(p0, p1), _mm256_and_si256(p2, p3)), 24),
                                  byte);
    const int opaqueBits = _mm256_movemask_ps(_mm256_castsi256_ps(l.opaque));
    l.anyOpaque = opaqueBits != 0;
    l.allOpaque = opaqueBits == 0xff;
    __m256i alpha = byte;
    if (!l.allOpaque) {
        const __m256 a[4] = {ByteAsFloat<24>(p0), ByteAsFloat<24>(p1), ByteAsFloat<24>(p2), ByteAsFloat<24>(p3)};
        alpha = _mm256_cvttps_epi32(_mm256_add_ps(WeightedSum4(k.w, a), _mm256_set1_ps(kKeysRoundBias)));
        alpha = _mm256_blendv_epi8(alpha, byte, l.opaque);
        for (int i = 0; i < 4; ++i)
            l.weightedAlpha[i] = _mm256_mul_ps(k.w[i], a[i]);
        const __m256i zero = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
        l.divisor = _mm256_cvtepi32_ps(_mm256_blendv_epi8(alpha, _mm256_set1_epi32(1), zero));
    }
    // Per 128-bit half: the blue, green, red and alpha bytes of its four
    // lanes, then regrouped pixel by pixel.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(CubicChannel<0>(l), CubicChannel<8>(l)),
                                              _mm256_packs_epi32(CubicChannel<16>(l), alpha));
    const __m256i regroup = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5,
                                             9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i lo = _mm256_min_epu8(_mm256_min_epu8(p0, p1), _mm256_min_epu8(p2, p3));
    const __m256i hi = _mm256_max_epu8(_mm256_max_epu8(p0, p1), _mm256_max_epu8(p2, p3));
    const __m256i out = _mm256_min_epu8(_mm256_max_epu8(_mm256_shuffle_epi8(bytes, regroup), lo), hi);
    const __m256i same = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(p0, p1), _mm256_cmpeq_epi32(p1, p2)),
                                          _mm256_cmpeq_epi32(p2, p3));
    return _mm256_blendv_epi8(out, p0, same);
}

} // namespace

void NearestSpan32Scalar(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv)
{
    for (int i = 0; i < count; ++i, u += du, v += dv)
        out[i] = *FlatPixel(s, u >> 16, v >> 16);
}

void BicubicSpan32Scalar(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv)
{
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const float fx = static_cast<float>((u >> 8) & 255) / 255.0f;
        const float fy = static_cast<float>((v >> 8) & 255) / 255.0f;
        const TBpp32* p = FlatPixel(s, (u >> 16) - 1, (v >> 16) - 1);
        TBpp32 rows[4];
        for (int j = 0; j < 4; ++j, p += s.stride)
            rows[j] = CubicInterpolate32(p[0], p[1], p[2], p[3], fx);
        out[i] = CubicInterpolate32(rows[0], rows[1], rows[2], rows[3], fy);
    }
}

__attribute__((target("avx2"))) void BicubicSpan32Avx2(const TFlatSource32& s, TBpp32* out, int count, int u, int v,
                                                        int du, int dv)
{
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
    const __m256i one = _mm256_set1_epi32(1);
    EightAtATime(out, count, u, v, du, dv, [&](__m256i uu, __m256i vv) VORN_SPAN_AVX2_LAMBDA {
        const __m256i index = FlatIndex(s, _mm256_sub_epi32(_mm256_srai_epi32(uu, 16), one),
                                        _mm256_sub_epi32(_mm256_srai_epi32(vv, 16), one));
        const TLaneTaps across = LaneTaps(Fraction(uu));
        const TLaneTaps down = LaneTaps(Fraction(vv));
        alignas(32) int at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        __m256i rows[4];
        const TBpp32* row = s.base;
        for (int j = 0; j < 4; ++j, row += s.stride) {
            __m256i p[4];
            FourTaps(row, at, p);
            rows[j] = Cubic8(p[0], p[1], p[2], p[3], across);
        }
        return Cubic8(rows[0], rows[1], rows[2], rows[3], down);
    });
}

TSpanSampler32 NearestSpan32()
{
    return [](const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv) {
        const TRotatedSource block{s.base, s.stride, s.width, s.height};
        NearestRow()(block, out, count, u - TFixed64{s.left} * 65536, v - TFixed64{s.top} * 65536, du, dv);
    };
}

TSpanSampler32 BicubicSpan32()
{
    static const TSpanSampler32 fn = CpuHasAvx2() ? BicubicSpan32Avx2 : BicubicSpan32Scalar;
    return fn;
}

} // namespace vorn
