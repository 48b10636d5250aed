#pragma once
// Channel histograms of 256 bins and their drawing. Every counting function
// adds to the caller's bins and never clears them, so several images (every
// tile of a layer) can be accumulated into one set. A 32-bit pixel counts
// only when its alpha is not 0; the combined forms put its red, green and
// blue bytes into the same bins. Tiled forms count every pixel of the
// store's width and height, absent tiles by their fill value.
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace vorn {

class CImage32;
class CImage8;

using THistogramBins = std::uint32_t[256];

void Histogram32(THistogramBins& bins, const CImage32& image);
void HistogramRgb32(THistogramBins& red, THistogramBins& green, THistogramBins& blue, const CImage32& image);
void Histogram8(THistogramBins& bins, const CImage8& image);
void HistogramTiled32(THistogramBins& bins, const TiledImage32& store);
void HistogramRgbTiled32(THistogramBins& red, THistogramBins& green, THistogramBins& blue,
                         const TiledImage32& store);
void HistogramTiled8(THistogramBins& bins, const TiledImage8& store);

// Dark grey background, red, green and blue bars added from the bottom
// (overlaps add toward white), scaled so that scale 1 brings the largest
// count to the top; columns whose bin lies outside low..high are shaded.
void DrawHistogram(const THistogramBins& red, const THistogramBins& green, const THistogramBins& blue,
                   CImage32& target, double scale, int low, int high);
// One histogram in one colour on white, with the same shading.
void DrawHistogramSingle(const THistogramBins& bins, CImage32& target, double scale, TBpp32 colour, int low,
                         int high);

} // namespace vorn
