#pragma once
// A filter as a value: which filter and its parameters, all at full size
// (document pixels). The dialogs, the headless engine and any other caller
// build one and hand it to ApplyLayerFilter (engine/edit/filter_command.h),
// which applies it to the active layer as one undo step; filter programs
// apply theirs to the images of a run through ApplyFilterValue
// (filter_value_apply.h), so each filter maps its parameters onto its
// kernel in one place.
#include "engine/blend/gradient.h"
#include "engine/filter/bilateral_grid.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/perlin_kernel.h"
#include "engine/filter/random_noise.h"
#include "engine/filter/tone_tables.h"
#include "engine/support/pixel_types.h"

#include <array>
#include <cstdint>
#include <variant>

namespace vorn {

// 32- and 8-bit layers.
struct TGaussianBlurFilter {
    double radius = 1.0;
};

// 32- and 8-bit layers.
struct TUnsharpMaskFilter {
    double radius = 1.0;
    // Percent.
    int amount = 100;
};

// 32-bit layers. hueShift in degrees (0 to 360); the two factors from -1 to 1.
struct THueSaturationFilter {
    double hueShift = 0.0;
    double lightness = 0.0;
    double saturation = 0.0;
};

// 32-bit layers. hueShift in degrees; the two factors scale (1 keeps).
struct THsvFilter {
    double hueShift = 0.0;
    double saturation = 1.0;
    double value = 1.0;
};

// 32-bit layers: luma into grey.
struct TGrayscaleFilter {};

// 32-bit layers.
struct TColorBalanceFilter {
    TColorBalance balance;
};

// 32-bit layers, the same level on the three channels; 8-bit layers.
struct TLevelsFilter {
    TLevel level;
};

// 32-bit layers: dark lines kept, the rest turned transparent. An 8-bit
// layer takes the level as TLevelsFilter does when greyTakesLevels is set,
// and refuses the filter otherwise.
struct TExtractLineFilter {
    TLevel level;
    bool greyTakesLevels = true;
};

// Curves of 256 entries: red, green and blue for 32-bit layers, grey for
// 8-bit ones.
struct TToneCurveFilter {
    using Curve = std::array<double, 256>;
    Curve grey{};
    Curve red{};
    Curve green{};
    Curve blue{};
};

// 32- and 8-bit layers. Whole cells: the step covers every cell the
// filter area touches.
struct TMosaicFilter {
    int cellWidth = 16;
    int cellHeight = 16;
    bool perCell = true;
};

// 32- and 8-bit layers. angle in radians.
struct TMotionBlurFilter {
    double distance = 10.0;
    double angle = 0.0;
};

// 32-bit layers: each channel (alpha, red, green, blue) from the source
// channel its entry names (0 alpha to 3 blue).
struct TChannelOperationFilter {
    std::array<int, 4> sources{0, 1, 2, 3};
};

// 32-bit layers: the red and blue channels shifted apart.
struct TChromaticAberrationFilter {
    int dx = 0;
    int dy = 0;
};

// 32- and 8-bit layers: fractal noise between two colours (two inks for
// 8-bit layers).
struct TNoiseFilter {
    TNoiseParams params;
    TBpp32 fore = 0xff000000u;
    TBpp32 back = 0xffffffffu;
    std::uint8_t foreInk = 255;
    std::uint8_t backInk = 0;
};

// 32- and 8-bit layers: opacity scaled to a percentage.
struct TOpacityUniformFilter {
    int opacity = 100;
};

// 32- and 8-bit layers: opacity in steps of the given fraction of full.
struct TOpacityGradingFilter {
    double fraction = 0.25;
};

// 32- and 8-bit layers: pixels below the opacity threshold erased.
struct TOpacityLowCutFilter {
    int threshold = 128;
};

// 32-bit layers: each colour channel in so many levels.
struct TPosterizeFilter {
    int levels = 4;
};

// 32- and 8-bit layers: edge-keeping smoothing.
struct TBilateralFilter {
    TBilateralParams params;
};

// 32- and 8-bit layers: Perlin noise written by the params' write mode. A
// 32-bit layer is then posterized to posterizeLevels levels when that is
// above 0.
struct TPerlinNoiseFilter {
    TPerlinParams params;
    int posterizeLevels = 0;
};

// 32-bit layers: the lens blur, radius in whole pixels, brightness the
// gamma of its colour space (2 to 4). Cancelled through the progress
// answer, it leaves the layer and the history as they were.
struct TLensBlurFilter {
    int radius = 4;
    double brightness = 2.0;
};

// 32-bit layers: each pixel's colour from the gradient at its luminance; the
// fore and back colours stand in for the gradient's stops that name them.
struct TGradientMapFilter {
    TGradient gradient;
    TBpp32 fore = 0xff000000u;
    TBpp32 back = 0xffffffffu;
};

// 32-, 8- and 1-bit layers: a repeat tile of a Japanese pattern (wagara,
// index as RenderPatternTile takes it) laid over the layer through the
// texture fill, turned by angle radians. antiAlias smooths the tile's
// drawing, smooth its sampling; a transparent back leaves the motif's
// coverage as alpha; density is read by the polka dots only.
struct TPatternFilter {
    int pattern = 0;
    int size = 32;
    double angle = 0.0;
    bool antiAlias = true;
    bool smooth = false;
    TBpp32 fore = 0xff000000u;
    TBpp32 back = 0xffffffffu;
    int density = 40;
};

// 32-, 8- and 1-bit layers: comic effect lines filled in colour, laid out
// over the document (or the selection's content bounds) and drawn through
// the selection. Lengths and jitters are fractions, width is the half-width
// of a line's wide end in pixels; the centre (concentration and burst
// lines) is in document pixels, the angle (speed lines) in radians. The
// seed lays out the lines, so a preview and the application built from one
// value draw the same ones.
struct TEffectLinesFilter {
    enum class Kind { Concentration, Speed, Burst };
    Kind kind = Kind::Concentration;
    double length = 0.5;
    double lengthJitter = 0.1;
    double width = 10.0;
    double density = 0.5;
    double spacingJitter = 0.2;
    // Concentration: squashed vertically (positive) or horizontally.
    double flatten = 0.0;
    double angle = 0.0;
    // Burst lines.
    double offsetJitter = 0.0;
    double bulgePosition = 0.5;
    double centreX = 0.0;
    double centreY = 0.0;
    int seed = 0;
    TBpp32 colour = 0xff000000u;
};

using TFilterValue =
    std::variant<TGaussianBlurFilter, TUnsharpMaskFilter, THueSaturationFilter, THsvFilter, TGrayscaleFilter,
                 TColorBalanceFilter, TLevelsFilter, TExtractLineFilter, TToneCurveFilter, TMosaicFilter,
                 TMotionBlurFilter, TChannelOperationFilter, TChromaticAberrationFilter, TNoiseFilter, TOpacityUniformFilter, TOpacityGradingFilter,
                 TOpacityLowCutFilter, TPosterizeFilter, TBilateralFilter, TPerlinNoiseFilter, TLensBlurFilter,
                 TGradientMapFilter, TPatternFilter, TEffectLinesFilter>;

} // namespace vorn
