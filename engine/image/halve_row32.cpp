#include "engine/image/halve_row32.h"

#include "engine/blend/average2x2.h"
#include "engine/blend/normal_over_rows.h"

#include <immintrin.h>

namespace vorn {

void HalveRow32Scalar(const TBpp32* top, const TBpp32* bottom, TBpp32* out, int count)
{
    const std::ptrdiff_t stride = bottom - top;
    for (int k = 0; k < count; ++k)
        out[k] = Average2x2Weighted32(top + 2 * k, stride);
}

namespace {

// Added to the weighted sum times the alpha sum's rounded inverse before
// truncation. That product is off the quotient by a relative 2^-23 at most
// (3.1e-5 for quotients up to 255) and the addition rounds by 1.6e-5 at
// most, so the nudge of 2^-11 lifts a quotient that is an integer back onto
// it and keeps one that falls short of the next integer by 1/1020 or more
// below it. An exhaustive check of every weighted sum of every alpha sum
// agrees.
constexpr float kQuotientNudge = 1.0f / 2048.0f;

// Columns 0..7 of both rows, each weighted channel (or alpha) summed down
// the column: 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i ColumnSums(__m256i top, __m256i bottom, __m256i alphaTop,
                                                          __m256i alphaBottom, int shift)
{
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i t = _mm256_and_si256(_mm256_srli_epi32(top, shift), byte);
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(bottom, shift), byte);
    // Both factors below 2^8 in the low half of each lane: the 16-bit
    // product is the whole product and the high half stays 0.
    return _mm256_add_epi32(_mm256_mullo_epi16(t, alphaTop), _mm256_mullo_epi16(b, alphaBottom));
}

// Block sums of one channel for outputs 0, 1, 4, 5, 2, 3, 6, 7 (the order
// hadd leaves them in).
__attribute__((target("avx2"))) inline __m256 BlockSums(const __m256i rows[4], const __m256i alpha[4], int shift)
{
    const __m256i left = ColumnSums(rows[0], rows[2], alpha[0], alpha[2], shift);
    const __m256i right = ColumnSums(rows[1], rows[3], alpha[1], alpha[3], shift);
    return _mm256_cvtepi32_ps(_mm256_hadd_epi32(left, right));
}

} // namespace

__attribute__((target("avx2"))) void HalveRow32Avx2(const TBpp32* top, const TBpp32* bottom, TBpp32* out,
                                                    int count)
{
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const TBpp32* t = top + 2 * k;
        const TBpp32* b = bottom + 2 * k;
        const __m256i rows[4] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 8)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 8))};
        const __m256i alpha[4] = {_mm256_srli_epi32(rows[0], 24), _mm256_srli_epi32(rows[1], 24),
                                  _mm256_srli_epi32(rows[2], 24), _mm256_srli_epi32(rows[3], 24)};
        const __m256i alphaSum = _mm256_hadd_epi32(_mm256_add_epi32(alpha[0], alpha[2]),
                                                   _mm256_add_epi32(alpha[1], alpha[3]));
        // One division for the three channels: a division waits for the
        // one before it, and three of them held the loop up.
        const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(alphaSum));
        const __m256 nudge = _mm256_set1_ps(kQuotientNudge);
        __m256i result = _mm256_slli_epi32(_mm256_srli_epi32(alphaSum, 2), 24);
#pragma GCC unroll 3
        for (int channel = 0; channel < 3; ++channel) {
            const __m256 quotient =
                _mm256_add_ps(_mm256_mul_ps(BlockSums(rows, alpha, 8 * channel), inverse), nudge);
            result = _mm256_or_si256(result, _mm256_slli_epi32(_mm256_cvttps_epi32(quotient), 8 * channel));
        }
        // A block of alpha 0 (an infinite inverse): the pixel is 0.
        const __m256i empty = _mm256_cmpeq_epi32(alphaSum, _mm256_setzero_si256());
        result = _mm256_andnot_si256(empty, result);
        result = _mm256_permute4x64_epi64(result, 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), result);
    }
    HalveRow32Scalar(top + 2 * k, bottom + 2 * k, out + k, count - k);
}

THalveRow32Fn HalveRow32()
{
    static const THalveRow32Fn fn = CpuHasAvx2() ? HalveRow32Avx2 : HalveRow32Scalar;
    return fn;
}

} // namespace vorn
