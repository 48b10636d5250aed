#include "engine/edit/transform_rows.h"

#include "engine/blend/normal_over_rows.h"
#include "engine/compose/rotated_view_rows.h"
#include "engine/edit/keys_cubic.h"
#include "engine/edit/transform_kernels.h"
#include "engine/image/bilinear.h"

#include <immintrin.h>

#include <cstdint>

// The 32-byte helpers are always inlined into the AVX2 functions, so no
// vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vorn {
namespace {

const TBpp32* FlatPixel(const TFlatSource32& s, int x, int y)
{
    return s.base + static_cast<std::ptrdiff_t>(y - s.top) * s.stride + (x - s.left);
}

#define VORN_XFORM_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Lane k of a row's positions: start + step * k.
VORN_XFORM_AVX2 __m256i SpanLanes(int start, int step)
{
    return _mm256_add_epi32(_mm256_set1_epi32(start),
                            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step)));
}

#define VORN_XFORM_AVX2_LAMBDA __attribute__((target("avx2"), always_inline))

// The row eight pixels at a time: pixel(uu, vv) gives the eight results of
// the positions in the lanes. The last group of fewer than eight repeats the
// last position in its spare lanes, which are computed but not stored: each
// lane is worked out on its own, so the stored ones are what they would be
// in a full group, and a short span (the pieces of a mesh or a subdivided
// quad, a tile column's part of a row) needs no pixel-by-pixel tail.
template <class TPixel>
VORN_XFORM_AVX2 void EightAtATime(TBpp32* out, int count, int u, int v, int du, int dv, TPixel&& pixel)
{
    int i = 0;
    __m256i uu = SpanLanes(u, du);
    __m256i vv = SpanLanes(v, dv);
    const __m256i du8 = _mm256_set1_epi32(du * 8);
    const __m256i dv8 = _mm256_set1_epi32(dv * 8);
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixel(uu, vv));
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
    const int rest = count - i;
    if (rest <= 0)
        return;
    const __m256i lanes = _mm256_min_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(rest - 1));
    const __m256i su = _mm256_add_epi32(_mm256_set1_epi32(u + du * i), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
    const __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(v + dv * i), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
    alignas(32) TBpp32 last[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(last), pixel(su, sv));
    for (int k = 0; k < rest; ++k)
        out[i + k] = last[k];
}

// Flat indices of the pixels (x, y) of eight lanes, relative to base.
VORN_XFORM_AVX2 __m256i FlatIndex(const TFlatSource32& s, __m256i x, __m256i y)
{
    return _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_sub_epi32(y, _mm256_set1_epi32(s.top)), _mm256_set1_epi32(static_cast<int>(s.stride))),
        _mm256_sub_epi32(x, _mm256_set1_epi32(s.left)));
}

VORN_XFORM_AVX2 __m256i Gather(const TBpp32* base, __m256i index)
{
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
}

// Pixels 0..3 from row + at[k] of eight lanes k, transposed so that p[i]
// holds pixel i of every lane: four pixels side by side are one 16-byte
// load, far cheaper than four gathers.
VORN_XFORM_AVX2 __m256i LoadPair(const TBpp32* lo, const TBpp32* hi)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

VORN_XFORM_AVX2 void FourTaps(const TBpp32* row, const int (&at)[8], __m256i (&p)[4])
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

template <int kShift>
VORN_XFORM_AVX2 __m256i ByteAt(__m256i p)
{
    return _mm256_and_si256(_mm256_srli_epi32(p, kShift), _mm256_set1_epi32(255));
}

// Byte kShift / 8 of every lane as a float: alpha by one shift, the
// others by one byte shuffle.
template <int kShift>
VORN_XFORM_AVX2 __m256 ByteAsFloat(__m256i p)
{
    if constexpr (kShift == 24) {
        return _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 24));
    } else {
        constexpr char k = kShift / 8;
        const __m256i pick = _mm256_setr_epi8(k, -1, -1, -1, k + 4, -1, -1, -1, k + 8, -1, -1, -1, k + 12, -1, -1, -1,
                                              k, -1, -1, -1, k + 4, -1, -1, -1, k + 8, -1, -1, -1, k + 12, -1, -1, -1);
        return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(p, pick));
    }
}

// The weight byte of a 16.16 position as the scalar sampler's t, f / 255.
VORN_XFORM_AVX2 __m256 Fraction(__m256i position)
{
    return _mm256_div_ps(_mm256_cvtepi32_ps(ByteAt<8>(position)), _mm256_set1_ps(255.0f));
}

// KeysCubic for 0 <= x <= 1 and for 1 <= x <= 2 (both are 0 at 1), in the
// scalar's order of operations.
VORN_XFORM_AVX2 __m256 KeysNear(__m256 x)
{
    const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(1.25f), x), x), x);
    const __m256 square = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.25f), x), x);
    return _mm256_add_ps(_mm256_sub_ps(cube, square), _mm256_set1_ps(1.0f));
}

VORN_XFORM_AVX2 __m256 KeysFar(__m256 x)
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

VORN_XFORM_AVX2 TLaneTaps LaneTaps(__m256 t)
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

VORN_XFORM_AVX2 __m256 WeightedSum4(const __m256 (&w)[4], const __m256 (&c)[4])
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w[0], c[0]), _mm256_mul_ps(w[1], c[1])),
                                       _mm256_mul_ps(w[2], c[2])),
                         _mm256_mul_ps(w[3], c[3]));
}

// Channel kShift / 8 of CubicInterpolate32 before its clamp.
template <int kShift>
VORN_XFORM_AVX2 __m256i CubicChannel(const TCubicLanes& l)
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
VORN_XFORM_AVX2 __m256i Cubic8(__m256i p0, __m256i p1, __m256i p2, __m256i p3, const TLaneTaps& k)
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

void BilinearSpan32Scalar(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv)
{
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const TBpp32* top = FlatPixel(s, u >> 16, v >> 16);
        const TBpp32 p[4] = {top[0], top[1], top[s.stride], top[s.stride + 1]};
        out[i] = BilinearAlphaMean32(p, TBilinearWeights::Of((u >> 8) & 255, (v >> 8) & 255));
    }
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

__attribute__((target("avx2"))) void BilinearSpan32Avx2(const TFlatSource32& s, TBpp32* out, int count, int u, int v,
                                                         int du, int dv)
{
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i zero = _mm256_setzero_si256();
    const TBpp32* below = s.base + s.stride;
    EightAtATime(out, count, u, v, du, dv, [&](__m256i uu, __m256i vv) VORN_XFORM_AVX2_LAMBDA {
        const __m256i index = FlatIndex(s, _mm256_srai_epi32(uu, 16), _mm256_srai_epi32(vv, 16));
        const __m256i p[4] = {Gather(s.base, index), Gather(s.base + 1, index), Gather(below, index),
                              Gather(below + 1, index)};
        // TBilinearWeights::Of: every product stays below 65536, so a
        // 16-bit multiply gives it exactly.
        const __m256i fx = ByteAt<8>(uu);
        const __m256i fy = ByteAt<8>(vv);
        const __m256i ix = _mm256_sub_epi32(_mm256_set1_epi32(256), fx);
        const __m256i iy = _mm256_sub_epi32(byte, fy);
        __m256i w[4];
        w[0] = _mm256_srli_epi32(_mm256_mullo_epi16(ix, iy), 8);
        w[1] = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_add_epi32(fx, _mm256_set1_epi32(1)), iy), 8);
        w[2] = _mm256_srli_epi32(_mm256_mullo_epi16(fy, ix), 8);
        w[3] = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_sub_epi32(byte, w[0]), w[1]), w[2]);
        __m256i alphaSum = zero;
        __m256 sums[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        for (int k = 0; k < 4; ++k) {
            const __m256i h = _mm256_mullo_epi16(_mm256_srli_epi32(p[k], 24), w[k]);
            alphaSum = _mm256_add_epi32(alphaSum, h);
            const __m256 hf = _mm256_cvtepi32_ps(h);
            // Products and sums stay below 2^24: exact in any order.
            sums[0] = _mm256_add_ps(sums[0], _mm256_mul_ps(hf, ByteAsFloat<0>(p[k])));
            sums[1] = _mm256_add_ps(sums[1], _mm256_mul_ps(hf, ByteAsFloat<8>(p[k])));
            sums[2] = _mm256_add_ps(sums[2], _mm256_mul_ps(hf, ByteAsFloat<16>(p[k])));
        }
        const __m256i empty = _mm256_cmpeq_epi32(alphaSum, zero);
        const __m256 divisor = _mm256_cvtepi32_ps(_mm256_blendv_epi8(alphaSum, _mm256_set1_epi32(1), empty));
        const __m256i alpha = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(alphaSum), _mm256_set1_ps(255.0f)));
        __m256i mean = _mm256_slli_epi32(alpha, 24);
        mean = _mm256_or_si256(mean, _mm256_cvttps_epi32(_mm256_div_ps(sums[0], divisor)));
        mean = _mm256_or_si256(mean, _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_div_ps(sums[1], divisor)), 8));
        mean = _mm256_or_si256(mean, _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_div_ps(sums[2], divisor)), 16));
        return _mm256_andnot_si256(empty, mean);
    });
}

__attribute__((target("avx2"))) void BicubicSpan32Avx2(const TFlatSource32& s, TBpp32* out, int count, int u, int v,
                                                        int du, int dv)
{
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
    const __m256i one = _mm256_set1_epi32(1);
    EightAtATime(out, count, u, v, du, dv, [&](__m256i uu, __m256i vv) VORN_XFORM_AVX2_LAMBDA {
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

TSpanSampler32 BilinearSpan32()
{
    static const TSpanSampler32 fn = CpuHasAvx2() ? BilinearSpan32Avx2 : BilinearSpan32Scalar;
    return fn;
}

TSpanSampler32 BicubicSpan32()
{
    static const TSpanSampler32 fn = CpuHasAvx2() ? BicubicSpan32Avx2 : BicubicSpan32Scalar;
    return fn;
}

} // namespace vorn
