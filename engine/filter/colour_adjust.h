#pragma once
// Colour adjustments of a 32-bit store, each pixel from itself alone (or,
// for the chromatic aberration, from two neighbours in a source copy), in
// place under a filter context. Grey and line extraction walk the tiles on
// the calling thread; the others make one work item per tile and run them
// on the thread pool, each task writing only its own tile.
//
// Coverage m of a pixel is its mask value (255 without a mask). Unless an
// operation says otherwise, m = 0 leaves the pixel, m = 255 takes the
// result, and values between mix each colour channel as
// (new x m + old x (255 - m)) / 255 with alpha kept. Pixels with alpha 0
// are left by every operation except the channel operation.
#include "engine/filter/filter_context.h"
#include "engine/filter/tone_tables.h"

namespace vorn {

class CImage32;
class CImage8;
class TGradient;

struct TColorBalance {
    int red = 0;
    int yellow = 0;
    int green = 0;
    int cyan = 0;
    int blue = 0;
    int magenta = 0;
};

// Grey by luminance (19595 R + 38469 G + 7471 B) / 65535, or by the channel
// average.
void GrayscaleY32(const TFilterContext& context, TiledImage32& store);
void GrayscaleAverage32(const TFilterContext& context, TiledImage32& store);
// Opaque pixels only, the mask a threshold at 128: the colour through the
// level table, then black with alpha 255 - luminance.
void ExtractLine32(const TFilterContext& context, const TLevel& level, TiledImage32& store);
// Integer HSV: hue shift in degrees (a hue that leaves 0..359.9 wraps), the
// saturation and value scaled by their factors (at most full).
void AdjustHsv32(const TFilterContext& context, TiledImage32& store, double hueShift, double saturation,
                 double value);
// HSL hue shift and saturation factor, then a lightness factor 0..2 (0
// black, 1 unchanged, 2 white; values outside act as the nearest bound).
void HueSaturation32(const TFilterContext& context, TiledImage32& store, double hueShift, double lightness,
                     double saturation);
// Shifts colour toward the six tints, most in the mid-tones, keeping luma;
// the balanced colour is laid over by alpha x m / 255.
void ColorBalance32(const TFilterContext& context, TiledImage32& store, TColorBalance balance);
// Colour from the gradient's table at index luminance x 255; alpha scaled by
// the entry's alpha. False when the table cannot be built (store untouched).
bool GradientMap32(const TFilterContext& context, TiledImage32& store, const TGradient& gradient, TBpp32 fore,
                   TBpp32 back);
// Red from (x + dx, y + dy), blue from (x - dx, y + dy) of the source, which
// holds the layer's pixels from before the run at the same coordinates.
// Passing the store itself as source is allowed: a copy is taken first.
void ChromaticAberration32(const TFilterContext& context, TiledImage32& store, const TiledImage32& source, int dx,
                           int dy);
// Each output channel A, R, G, B from a source code: 0..3 A, R, G, B; 4..7
// their inverses; 8 zero; 9 full; 10 the colour average; 11 its inverse;
// other codes keep the channel. The mask is not read.
void ChannelOperation32(const TFilterContext& context, TiledImage32& store, int sourceA, int sourceR, int sourceG,
                        int sourceB);

// One pixel of the colour balance (alpha kept); the pixel itself when the
// balance tints nothing.
TBpp32 ColorBalancePixel(TBpp32 pixel, const TColorBalance& balance);
// Whether some amount of the balance is above 0. Without one the balance
// leaves every pixel as it was: the luma step after the tints would only
// add the rounding of its colour conversions.
bool BalanceTints(const TColorBalance& balance);

// --- Plain images (coverage images have the image's size) ---------------------
void GrayscaleYImage32(CImage32& image);
void GrayscaleYImageMasked32(CImage32& image, const CImage8& coverage);
void GrayscaleAverageImage32(CImage32& image);
void GrayscaleAverageImageMasked32(CImage32& image, const CImage8& coverage);
void AdjustHsvImage32(CImage32& image, double hueShift, double saturation, double value);
void AdjustHsvImageMasked32(CImage32& image, const CImage8& coverage, double hueShift, double saturation,
                            double value);
void AdjustHslImage32(CImage32& image, double hueShift, double lightness, double saturation);
void AdjustHslImageMasked32(CImage32& image, const CImage8& coverage, double hueShift, double lightness,
                            double saturation);
void ColorBalanceImage32(CImage32& image, const TColorBalance& balance);
void ColorBalanceImageMasked32(CImage32& image, const CImage8& coverage, const TColorBalance& balance);

} // namespace vorn
