#pragma once
// The AVX2 building blocks of the flat spans (flat_span.h): positions of
// eight lanes, a span eight pixels at a time, pixel pairs and byte lanes. Each
// is inlined into an AVX2 function, so no vector crosses a call, and GCC's
// note on the vector ABI of such calls (-Wpsabi) is turned off.
#include "engine/image/flat_span.h"

#include <immintrin.h>

#pragma GCC diagnostic ignored "-Wpsabi"

namespace vorn {
namespace flat_span {

#define VORN_SPAN_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Lane k of a row's positions: start + step * k.
VORN_SPAN_AVX2 __m256i SpanLanes(int start, int step)
{
    return _mm256_add_epi32(_mm256_set1_epi32(start),
                            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step)));
}

#define VORN_SPAN_AVX2_LAMBDA __attribute__((target("avx2"), always_inline))

// The row eight pixels at a time: pixel(uu, vv) gives the eight results of
// the positions in the lanes. The last group of fewer than eight repeats the
// last position in its spare lanes, which are computed but not stored: each
// lane is worked out on its own, so the stored ones are what they would be
// in a full group, and a short span (the pieces of a mesh or a subdivided
// quad, a tile column's part of a row) needs no pixel-by-pixel tail.
template <class TPixel>
VORN_SPAN_AVX2 void EightAtATime(TBpp32* out, int count, int u, int v, int du, int dv, TPixel&& pixel)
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
VORN_SPAN_AVX2 __m256i FlatIndex(const TFlatSource32& s, __m256i x, __m256i y)
{
    return _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_sub_epi32(y, _mm256_set1_epi32(s.top)), _mm256_set1_epi32(static_cast<int>(s.stride))),
        _mm256_sub_epi32(x, _mm256_set1_epi32(s.left)));
}

// The pixels at index and index + 1 of each lane, read as one 64-bit pair
// per lane: half the gathered elements of reading them one by one. Lanes
// {0, 1, 4, 5} and {2, 3, 6, 7} are gathered apart so that picking the even
// and odd words of the two halves gives the lanes back in order. Every index
// must point at a pair inside the image.
VORN_SPAN_AVX2 void PixelPairs(const TBpp32* base, __m256i index, __m256i& left, __m256i& right)
{
    const __m256i order = _mm256_permutevar8x32_epi32(index, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    const auto* pairs = reinterpret_cast<const long long*>(base);
    const __m256 a = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(order), 4));
    const __m256 b = _mm256_castsi256_ps(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(order, 1), 4));
    left = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
    right = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xdd));
}

template <int kShift>
VORN_SPAN_AVX2 __m256i ByteAt(__m256i p)
{
    return _mm256_and_si256(_mm256_srli_epi32(p, kShift), _mm256_set1_epi32(255));
}

// Byte kShift / 8 of every lane as a float: alpha by one shift, the
// others by one byte shuffle.
template <int kShift>
VORN_SPAN_AVX2 __m256 ByteAsFloat(__m256i p)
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

} // namespace flat_span
} // namespace vorn
