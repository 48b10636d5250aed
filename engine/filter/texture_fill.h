#pragma once
// The texture fill: a pattern image (colour, 8-bit ink or 1-bit), repeated
// or placed once, scaled, turned and optionally hue-shifted, painted into the
// 128 x 128 tiles of a layer's store over a rectangle and weighted by the
// selection mask. It serves "Fill (Texture)", the material paste preview and
// the Japanese-pattern filter.
//
// The mapping from target pixels to pattern pixels is 16.16 fixed-point
// stepping set up once (ComputeTextureTransform): the pattern's centre lands
// on centreX, centreY of the target (scaled by levelScale below 1), the
// pattern is zoom times larger and turned by angle, shifted by offsetX,
// offsetY pattern pixels. Sampling is nearest, or bilinear for colour and
// ink patterns; empty samples (alpha 0, ink 0, bit 0) leave the pixel alone.
//
// Colour patterns paint straight-alpha over (or colour only, alpha kept,
// with opaqueBlend) into 32-bit targets, their darkness into 8-bit targets,
// and set or clear 1-bit pixels through the dither; ink and 1-bit patterns
// only add ink. The mask (document coordinates, the target pixel plus
// maskOffset) weighs every pixel; a pixel whose mask position is outside the
// mask is left alone.
//
// None of the entry points records undo, marks dirty areas or rebuilds
// levels: the callers do. One task per target tile runs through ParallelFor;
// tiles are made on the calling thread first and each task writes only its
// own, reading pattern, mask and parameters, so the callers must not touch
// these meanwhile.
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/progress.h"
#include "engine/support/rect.h"

namespace vorn {

struct TDabDither;

struct TTextureParams {
    // 0..255; 255 is full strength.
    int opacity = 255;
    // Degrees added to each colour pattern pixel's hue; 0 for none.
    double hueShift = 0.0;
    // Scale of the target level (1 at full size): multiplies the pattern
    // offset, and the centre when below 1.
    double levelScale = 1.0;
    // Added to a target pixel's position to find its mask pixel.
    int maskOffsetX = 0;
    int maskOffsetY = 0;
    // Pattern offset in pattern pixels before the turn.
    int offsetX = 0;
    int offsetY = 0;
    // Pattern pixels are drawn zoom times larger; 0, negative or not a
    // number counts as 1.
    double zoom = 1.0;
    // Radians.
    double angle = 0.0;
    // Bilinear sampling of colour and ink patterns.
    bool bilinear = false;
    // The pattern repeats in both directions; else it is drawn once.
    bool repeat = false;
    // Target position where the pattern's centre lands.
    int centreX = 0;
    int centreY = 0;
    // 32-bit targets: colour-only blend keeping the target's alpha.
    bool opaqueBlend = false;
    // 8-bit targets: value and coverage cut to 0 or 255 at 128.
    bool binarize = false;
    TProgressCallback progress = nullptr;
};

// The pattern position of target pixel (0, 0) and the steps per column and
// per row, 16.16; and the whole-pixel pattern offset.
struct TTextureTransform {
    std::int32_t stepXx = 0;
    std::int32_t stepXy = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t stepYx = 0;
    std::int32_t stepYy = 0;
    std::int32_t wholeOffsetX = 0;
    std::int32_t wholeOffsetY = 0;
};

TTextureTransform ComputeTextureTransform(const TTextureParams& params, double patternWidth, double patternHeight);

// Exactly one target is given (the others null); area in target pixels (no
// pixel outside it is painted); mask
// null for no selection; dither for 1-bit targets (null: a threshold at 128).
void FillTexture32(TiledImage32* target32, TiledImage8* target8, TiledImage1* target1, const TRect& area,
                   const TiledImage8* mask, const TiledImage32* pattern, const TTextureParams& params,
                   const TDabDither* dither);
void FillTexture8(TiledImage32* target32, TiledImage8* target8, TiledImage1* target1, const TRect& area,
                  const TiledImage8* mask, const TiledImage8* pattern, const TTextureParams& params,
                  const TDabDither* dither);
void FillTexture1(TiledImage32* target32, TiledImage8* target8, TiledImage1* target1, const TRect& area,
                  const TiledImage8* mask, const TiledImage1* pattern, const TTextureParams& params,
                  const TDabDither* dither);

// A hue shift is made once into a copy for patterns of up to 65,535 pixels;
// larger ones are shifted pixel by pixel while painting.
bool IsPatternTooLargeToShiftHue(TSize patternSize, const TTextureParams& params);
// work becomes the pattern with every pixel's hue turned by hueShift (alpha
// kept); false, work untouched, for patterns of more than 65,535 pixels.
bool MakeHueShiftedPattern(TiledImage32& work, const TiledImage32& pattern, const TTextureParams& params);
// The same, only when hueShift is not 0.
bool PrepareHueShiftedPattern(TiledImage32& work, const TiledImage32& pattern, const TTextureParams& params);

// Bilinear samples at 16.16 positions with every neighbour wrapped into the
// pattern. Colour: weights times alpha, channels divided by the weighted
// alpha (transparent black when it is 0). Ink: the weighted mean.
void SampleBilinearWrap32(const TiledImage32& pattern, std::int64_t x16, std::int64_t y16, TBpp32* out);
void SampleBilinearWrap8(const TiledImage8& pattern, std::int64_t x16, std::int64_t y16, TBpp8* out);

} // namespace vorn
