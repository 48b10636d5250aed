/*
 * Gathers channel counts and the mean brightness of an image in one pass, and draws an array of
 * counts as vertical bars. The two functions share no state, and the counts of the first can be
 * given to the second.
 */
#include "engine/filter/image_statistics.h"

#include "engine/image/image32.h"

#include <algorithm>

namespace vorn {

void ImageHistograms32(const CImage32& image, std::uint32_t combined[256], std::uint32_t red[256],
                       std::uint32_t green[256], std::uint32_t blue[256], double& mean)
{
    std::fill(combined, combined + 256, 0u);
    double sum = 0.0;
    const TBpp32* p = image.Data();
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    for (std::size_t i = 0; i < count; ++i) {
        const int r = static_cast<int>((p[i] >> 16) & 0xffu);
        const int g = static_cast<int>((p[i] >> 8) & 0xffu);
        const int b = static_cast<int>(p[i] & 0xffu);
        ++combined[r];
        ++combined[g];
        ++combined[b];
        ++red[r];
        ++green[g];
        ++blue[b];
        // Dividing by 3.0 keeps the thirds: 10, 20 and 20 add 16.67, not 16.
        sum += (r + g + b) / 3.0;
    }
    // An image without pixels gets a mean of 0 instead of a division by zero.
    mean = count ? sum / static_cast<double>(count) : 0.0;
}

void DrawHistogramBars(const std::uint32_t values[], int bins, CImage32& image, TBpp32 colour,
                       std::uint8_t opacity, int mode)
{
    if (bins <= 0 || (mode != 0 && mode != 1))
        return;
    double sum = 0.0;
    std::uint32_t largest = 0;
    for (int i = 0; i < bins; ++i) {
        sum += values[i];
        largest = std::max(largest, values[i]);
    }
    // Empty bins lower this mean too, since it is taken over all bins.
    const double meanCount = sum / bins;
    if (meanCount == 0.0 || largest == 0)
        return;
    const int h = image.height;
    for (int i = 0; i < bins && i < image.width; ++i) {
        const double v = values[i];
        if (v == 0)
            continue;
        // At height 100, mode 0 draws a count of twice the mean 100 high, and mode 1 draws the
        // largest count 80 high.
        const double scaled = mode == 0 ? v / meanCount * h * 0.5 : v / largest * h * 0.8;
        // The bar never needs to run past the top; the cap keeps a huge
        // count from a long loop of skipped pixels.
        const int n = static_cast<int>(std::min(scaled, static_cast<double>(h)));
        // The inclusive end gives even a tiny non-zero count its bottom pixel.
        for (int j = 0; j <= n; ++j)
            image.BlendPixelOpaque(i, h - 1 - j, colour, opacity);
    }
}

} // namespace vorn
