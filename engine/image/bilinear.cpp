#include "engine/image/bilinear.h"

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
        const std::uint32_t h = (p[i] >> 24) * static_cast<std::uint32_t>(weights[i]);
        alphaSum += h;
        for (int c = 0; c < 3; ++c)
            channelSums[c] += h * ((p[i] >> (8 * c)) & 0xffu);
    }
    if (alphaSum == 0)
        return 0;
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

} // namespace vorn
