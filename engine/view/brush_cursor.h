#pragma once
// The round brush cursor drawn over the view: a white and a black ring, or a
// white dot with a black rim for small sizes.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;

struct TDiscStyle {
    TBpp32 colour = 0xff000000u;
    std::uint8_t opacity = 255;
    // Coverage from the samples; else a pixel is in at half coverage.
    bool antiAlias = true;
    int samples = 5;
    // Sample steps in 1/samples pixel.
    int stepX = 1;
    int stepY = 1;
    // CImage32::BlendPixel; else BlendPixelInside (transparent pixels kept).
    bool blendNormal = true;
};

// A disc of radius r about (cx, cy), blended with its coverage.
void DrawAntialiasedDisc(CImage32& image, const TDiscStyle& disc, double cx, double cy, double r);
// A one-pixel circle outline of about 3 pi r joined points centred on
// (cx + 0.5, cy + 0.5).
void DrawCircleOutline(CImage32& image, int cx, int cy, double r, TBpp32 colour, std::uint8_t opacity);
// Above radius 4 a white ring inside a black one; else a white dot with a
// black rim.
void DrawCursorCircle(CImage32& image, int cx, int cy, double r);

} // namespace vorn
