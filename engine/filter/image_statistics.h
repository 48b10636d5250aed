#pragma once
// Statistics of a plain 32-bit image beside the tiled histograms of
// histogram.h: channel counts with the mean brightness, and a bar chart of
// any number of bins drawn into an image.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;

// combined is cleared first and counts R, G and B of every pixel; red, green
// and blue are added to as they are. Alpha is ignored: transparent pixels
// count too. mean: the mean of (R + G + B) / 3 over all pixels.
void ImageHistograms32(const CImage32& image, std::uint32_t combined[256], std::uint32_t red[256],
                       std::uint32_t green[256], std::uint32_t blue[256], double& mean);

// One bar per bin standing on the bottom row, colour channels blended by the
// colour's alpha times opacity (alpha kept). Mode 0: the mean count reaches
// half the height; mode 1: the largest count 80 percent. Other modes, no
// bins, or all counts 0 draw nothing.
void DrawHistogramBars(const std::uint32_t values[], int bins, CImage32& image, TBpp32 colour,
                       std::uint8_t opacity, int mode);

} // namespace vorn
