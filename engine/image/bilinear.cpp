/*
 * Blends the 2 x 2 pixels around a 16.16 position, for one position or for a whole span. The
 * single samplers go through GatherNeighbours, which tests the bounds and works out the weights;
 * the spans read a flat block untested and rely on their caller for that. The AVX2 span repeats
 * the arithmetic of TBilinearWeights::Of and BilinearAlphaMean32 in eight lanes, so a change to
 * either has to be made there too.
 */
#include "engine/image/bilinear.h"

#include "engine/blend/normal_over_rows.h"
#include "engine/image/flat_span_avx2.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace vorn {
namespace {

// The four neighbours of a position, 0 where they lie outside, with their
// weights; false for a position the samplers refuse.
template <class TImage, class TPixel>
bool GatherNeighbours(const TImage& image, int x, int y, TPixel (&outPixels)[4], TBilinearWeights& outWeights)
{
    const int col = x >> 16;
    const int row = y >> 16;
    // Column -1 is let through because its right neighbour is column 0: x = -16384 (-0.25) gives
    // col -1 and fraction 192, so the picture fades in across its edge. The same holds for row -1.
    if (x < -65536 || y < -65536 || col >= image.width || row >= image.height)
        return false;
    // GetPixel tests the coordinates as unsigned numbers and gives 0 outside.
    outPixels[0] = image.GetPixel(col, row);
    outPixels[1] = image.GetPixel(col + 1, row);
    outPixels[2] = image.GetPixel(col, row + 1);
    outPixels[3] = image.GetPixel(col + 1, row + 1);
    outWeights = TBilinearWeights::Of((x >> 8) & 255, (y >> 8) & 255);
    return true;
}

template <class TImage>
bool SampleColour(const TImage& image, int x, int y, TBpp32& outColour)
{
    outColour = 0;
    TBpp32 p[4];
    TBilinearWeights w;
    if (!GatherNeighbours(image, x, y, p, w))
        return false;
    outColour = BilinearAlphaMean32(p, w);
    return true;
}

} // namespace

TBpp32 BilinearAlphaMean32(const TBpp32 (&p)[4], const TBilinearWeights& w)
{
    const int weights[4] = {w.w00, w.w10, w.w01, w.w11};
    // Four pixels of one alpha, as inside any opaque picture: the alpha
    // cancels out of the mean and the weights sum to 255, so each channel is
    // its weighted sum over 255 exactly, a division by a constant instead of
    // three by a sum known only here.
    const std::uint32_t alpha = p[0] >> 24;
    if ((p[1] >> 24) == alpha && (p[2] >> 24) == alpha && (p[3] >> 24) == alpha) {
        // Without this return the colour bits stored in fully transparent pixels would reach the
        // result; the general path below gives 0 here as well.
        if (alpha == 0)
            return 0;
        TBpp32 out = alpha << 24;
        for (int c = 0; c < 3; ++c) {
            std::uint32_t sum = 0;
            for (int i = 0; i < 4; ++i)
                sum += static_cast<std::uint32_t>(weights[i]) * ((p[i] >> (8 * c)) & 0xffu);
            out |= (sum / 255) << (8 * c);
        }
        return out;
    }
    std::uint32_t alphaSum = 0;
    std::uint32_t channelSums[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // The four h add up to at most 255 * 255 = 65025, so a channel sum is at most 255 * 65025
        // = 16581375, well inside 32 bits.
        const std::uint32_t h = (p[i] >> 24) * static_cast<std::uint32_t>(weights[i]);
        alphaSum += h;
        for (int c = 0; c < 3; ++c)
            channelSums[c] += h * ((p[i] >> (8 * c)) & 0xffu);
    }
    if (alphaSum == 0)
        return 0;
    // Alpha is divided by the weight sum, colour by the alpha sum. An opaque white pixel of weight
    // 127 beside transparent ones gives alphaSum 32385, alpha 127 and channels of 8258175 / 32385
    // = 255: thinner, but still white.
    TBpp32 out = (alphaSum / 255) << 24;
    for (int c = 0; c < 3; ++c)
        out |= (channelSums[c] / alphaSum) << (8 * c);
    return out;
}

bool SampleBilinear8(const TiledImage<CImage8>& image, int x, int y, TBpp8& outValue)
{
    outValue = 0;
    TBpp8 p[4];
    TBilinearWeights w;
    if (!GatherNeighbours(image, x, y, p, w))
        return false;
    // There is no alpha to weigh by, so a neighbour outside pulls the value towards 0. The weights
    // sum to 255, which keeps the quotient within a byte.
    outValue = static_cast<TBpp8>((p[0] * w.w00 + p[1] * w.w10 + p[2] * w.w01 + p[3] * w.w11) / 255);
    return true;
}

bool SampleBilinear32(const TiledImage<CImage32>& image, int x, int y, TBpp32& outColour)
{
    return SampleColour(image, x, y, outColour);
}

bool SampleBilinearImage32(const CImage32& image, int x, int y, TBpp32& outColour)
{
    return SampleColour(image, x, y, outColour);
}

void BilinearSpan32Scalar(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv)
{
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const TBpp32* top = FlatPixel(s, u >> 16, v >> 16);
        // Reads one pixel to the right and one row down, so u >> 16 may go no further than left +
        // width - 2, and v >> 16 no further than top + height - 2.
        const TBpp32 p[4] = {top[0], top[1], top[s.stride], top[s.stride + 1]};
        out[i] = BilinearAlphaMean32(p, TBilinearWeights::Of((u >> 8) & 255, (v >> 8) & 255));
    }
}

__attribute__((target("avx2"))) void BilinearSpan32Avx2(const TFlatSource32& s, TBpp32* out, int count, int u, int v,
                                                         int du, int dv)
{
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
    using namespace flat_span;
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i zero = _mm256_setzero_si256();
    const TBpp32* below = s.base + s.stride;
    EightAtATime(out, count, u, v, du, dv, [&](__m256i uu, __m256i vv) VORN_SPAN_AVX2_LAMBDA {
        const __m256i index = FlatIndex(s, _mm256_srai_epi32(uu, 16), _mm256_srai_epi32(vv, 16));
        __m256i p[4];
        PixelPairs(s.base, index, p[0], p[1]);
        PixelPairs(below, index, p[2], p[3]);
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
        // Taken as the remainder, as in Of, so that the truncating shifts cannot break the sum of
        // 255: fx = fy = 128 gives 63, 63, 64 and 65.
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
        // A lane without weighted alpha divides by 1, because 0 / 0 would be a NaN, which converts
        // to a nonzero integer.
        const __m256 divisor = _mm256_cvtepi32_ps(_mm256_blendv_epi8(alphaSum, _mm256_set1_epi32(1), empty));
        // The truncating conversion stands in for the scalar path's integer division. Equal alphas
        // need no branch: (a * S) / (a * 255) has the same quotient as S / 255.
        const __m256i alpha = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(alphaSum), _mm256_set1_ps(255.0f)));
        __m256i mean = _mm256_slli_epi32(alpha, 24);
        mean = _mm256_or_si256(mean, _mm256_cvttps_epi32(_mm256_div_ps(sums[0], divisor)));
        mean = _mm256_or_si256(mean, _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_div_ps(sums[1], divisor)), 8));
        mean = _mm256_or_si256(mean, _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_div_ps(sums[2], divisor)), 16));
        return _mm256_andnot_si256(empty, mean);
    });
}

TSpanSampler32 BilinearSpan32()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together, so the choice is made a single time.
    static const TSpanSampler32 fn = CpuHasAvx2() ? BilinearSpan32Avx2 : BilinearSpan32Scalar;
    return fn;
}

} // namespace vorn
