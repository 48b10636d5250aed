// A filter value applied to a store: the stores and parameters it refuses
// leave the store as it was (a colour-only filter never reaches an 8-bit
// store's missing colour planes), and the ones it takes change it.
#include "engine/filter/filter_value_apply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <string>
#include <vector>

namespace vorn {
namespace filter_value_apply_test {

// The input range 40 to 200 is narrower than a byte, so a levels run with it has something to
// stretch and the rows expected to change the store can do so. The other fields keep their
// defaults.
TLevel StretchLevel()
{
    TLevel level;
    level.inBlack = 40;
    level.inWhite = 200;
    return level;
}

// Copies the store row by row into a flat vector, pixel (x, y) landing at y * width + x. The
// element type comes from GetPixel, so one helper serves both depths. Filters here work in place,
// so a test has to take this copy before the run to have something to compare with.
template <class TStore>
auto PixelsOf(const TStore& image)
{
    std::vector<decltype(image.GetPixel(0, 0))> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.push_back(image.GetPixel(x, y));
    return out;
}

TEST(FilterValueApply, RefusedValuesLeaveTheStoreAndTakenOnesChangeIt)
{
    // The flag grey picks the 8-bit store over the 32-bit one. The flag applies is held against
    // two things: the value ApplyFilterValue returns and whether any pixel changed.
    struct TCase {
        const char* name;
        TFilterValue value;
        bool grey;
        bool applies;
    };
    // Several rows differ in one setting to pin what decides the refusal. The line extraction is
    // refused on grey until its second member is true, and the mosaic {0, 4} shows that a single
    // zero cell side is enough. The default pattern and effect lines values are refused even on
    // the colour store.
    const TCase cases[] = {
        {"HSV on grey", THsvFilter{90.0, 1.0, 1.0}, true, false},
        {"posterize on grey", TPosterizeFilter{2}, true, false},
        {"gradient map on grey", TGradientMapFilter{}, true, false},
        {"extract line on grey, no levels", TExtractLineFilter{StretchLevel(), false}, true, false},
        {"extract line on grey, levels", TExtractLineFilter{StretchLevel(), true}, true, true},
        {"levels on grey", TLevelsFilter{StretchLevel()}, true, true},
        {"mosaic without cells", TMosaicFilter{0, 0, true}, false, false},
        {"mosaic without cells on grey", TMosaicFilter{0, 4, true}, true, false},
        {"mosaic", TMosaicFilter{5, 3, true}, false, true},
        {"mosaic on grey", TMosaicFilter{5, 3, true}, true, true},
        {"pattern", TPatternFilter{}, false, false},
        {"effect lines", TEffectLinesFilter{}, false, false},
        {"HSV", THsvFilter{90.0, 1.0, 1.0}, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TiledImage32 colour;
        TiledImage8 grey;
        ASSERT_TRUE(colour.Resize(40, 30));
        ASSERT_TRUE(grey.Resize(40, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // Neither ramp leaves its byte: x * 6 ends at 39 * 6 = 234 in red and y * 8 at 29
                // * 8 = 232 in blue, so no value spills into the next channel. Alpha is full and
                // green stays 0.
                colour.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 6) << 16 | static_cast<TBpp32>(y * 8));
                // The largest value is 39 * 3 + 29 * 4 = 233, so the cast to a byte never wraps
                // and the ramp stays smooth.
                grey.SetPixel(x, y, static_cast<TBpp8>(x * 3 + y * 4));
            }
        TFilterContext context;
        context.work = TRect(0, 0, 40, 30);
        if (c.grey) {
            const auto before = PixelsOf(grey);
            EXPECT_EQ(ApplyFilterValue(c.value, context, grey), c.applies);
            // One comparison covers both directions: a refused value must leave the pixels
            // identical, and a taken one must move at least one of them. Checking the return value
            // alone would miss a filter that reports a refusal after writing.
            EXPECT_EQ(PixelsOf(grey) != before, c.applies);
        } else {
            const auto before = PixelsOf(colour);
            EXPECT_EQ(ApplyFilterValue(c.value, context, colour), c.applies);
            EXPECT_EQ(PixelsOf(colour) != before, c.applies);
        }
    }
}

// Scrambles the coordinates into 32 bits that look random but are the same on every run, so a
// failure repeats. The products wrap, which is well defined for unsigned numbers, and the shifts
// carry high bits down so that the low byte used for grey varies as well.
std::uint32_t Hash(int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// The identity for all four curves: entry i holds i, so 77 maps to 77. The test below also uses it
// as the base for a curve with a single wrong entry.
TToneCurveFilter StraightCurves()
{
    TToneCurveFilter f;
    for (int i = 0; i < 256; ++i)
        f.grey[i] = f.red[i] = f.green[i] = f.blue[i] = i;
    return f;
}

// What the layer command skips as keeping every pixel does keep every pixel
// when run, on any pixel a layer may hold (transparent ones with colour
// among them), with a selection of partial values and without; and the
// values that look neutral but that the kernel's own conversions move stay
// runs, since they do change pixels.
TEST(FilterValueApply, ValuesThatKeepThePixelsKeepThemWhenRun)
{
    // The flag keeps is the answer expected from FilterValueKeepsPixelsIn. An actual run then has
    // to bear it out, so the shortcut and the filter cannot drift apart unnoticed.
    struct TCase {
        const char* name;
        TFilterValue value;
        bool grey;
        bool keeps;
    };
    // Only the input 77 moves, to 78. The step sits in both the blue and the grey curve so that
    // the same value can serve the colour row and the grey row.
    TToneCurveFilter curveOffByOne = StraightCurves();
    curveOffByOne.blue[77] = 78.0;
    curveOffByOne.grey[77] = 78.0;
    // Many rows come in pairs around a limit, and changing a filter's rounding or threshold can
    // move it. Motion blur keeps the pixels at 0.49 and not at 0.5, posterization at 256 levels
    // and not at 255, and the low cut at 0 and not at 1. Negative balance amounts count as
    // nothing.
    const TCase cases[] = {
        {"straight tone curves", StraightCurves(), false, true},
        {"straight grey curve", StraightCurves(), true, true},
        {"a curve with a step", curveOffByOne, false, false},
        {"a grey curve with a step", curveOffByOne, true, false},
        {"posterization in 256 levels", TPosterizeFilter{256}, false, true},
        {"posterization in 255 levels", TPosterizeFilter{255}, false, false},
        {"balance of nothing", TColorBalanceFilter{}, false, true},
        {"balance of negative amounts", TColorBalanceFilter{{-5, -1, 0, -255, 0, 0}}, false, true},
        {"balance toward blue", TColorBalanceFilter{{0, 0, 0, 0, 60, 0}}, false, false},
        {"channels each from itself", TChannelOperationFilter{}, false, true},
        {"channels kept by other codes", TChannelOperationFilter{{12, -1, 2, 3}}, false, true},
        {"alpha from red", TChannelOperationFilter{{1, 1, 2, 3}}, false, false},
        {"no aberration", TChromaticAberrationFilter{0, 0}, false, true},
        {"aberration down", TChromaticAberrationFilter{0, 1}, false, false},
        {"unsharp mask of nothing", TUnsharpMaskFilter{3.0, 0}, false, true},
        {"grey unsharp mask of nothing", TUnsharpMaskFilter{3.0, 0}, true, true},
        {"motion blur below half a pixel", TMotionBlurFilter{0.49, 1.0}, false, true},
        {"grey motion blur below half a pixel", TMotionBlurFilter{0.0, 1.0}, true, true},
        {"motion blur of half a pixel", TMotionBlurFilter{0.5, 1.0}, false, false},
        {"low cut of nothing", TOpacityLowCutFilter{0}, false, true},
        {"grey low cut at 256", TOpacityLowCutFilter{256}, true, true},
        {"low cut at 1 erases transparent colour", TOpacityLowCutFilter{1}, false, false},
        // Neutral settings the conversions move.
        {"hue, saturation, lightness at rest", THueSaturationFilter{0.0, 1.0, 1.0}, false, false},
        {"HSV at rest", THsvFilter{0.0, 1.0, 1.0}, false, false},
        {"default levels", TLevelsFilter{}, false, false},
        {"default levels on grey", TLevelsFilter{}, true, false},
        {"blur of radius 0", TGaussianBlurFilter{0.0}, false, false},
        {"mosaic of one pixel", TMosaicFilter{1, 1, true}, false, false},
        {"lens blur of radius 0", TLensBlurFilter{0, 2.0}, false, false},
    };
    // These are 60000 pixels, so a given alpha value turns up about 60000 / 256 = 234 times on
    // average. Rows that depend on rare pixels, such as the low cut at 1 that needs alpha 0 with
    // colour, rely on this amount.
    constexpr int kW = 300;
    constexpr int kH = 200;
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(kW, kH));
    // The swapped arguments and the shift by 5 keep the mask value from following the pixel value
    // at the same place, so low and high mask values meet all kinds of pixels.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            mask.SetPixel(x, y, static_cast<TBpp8>(Hash(y, x) >> 5));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool masked : {false, true}) {
            SCOPED_TRACE(masked ? "through a selection" : "whole");
            // Both stores are filled anew for each run, because the filter writes in place and the
            // masked run must start from the same pixels as the whole one.
            TiledImage32 colour;
            TiledImage8 grey;
            ASSERT_TRUE(colour.Resize(kW, kH));
            ASSERT_TRUE(grey.Resize(kW, kH));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    colour.SetPixel(x, y, Hash(x, y));
                    grey.SetPixel(x, y, static_cast<TBpp8>(Hash(x, y)));
                }
            TFilterContext context;
            // The context is set up from the store of the depth under test, with the mask at
            // offset (0, 0), so mask and layer pixels coincide.
            if (c.grey)
                context.Setup8(grey, 0, 0, masked ? &mask : nullptr, nullptr);
            else
                context.Setup32(colour, 0, 0, masked ? &mask : nullptr, nullptr);
            context.work = TRect(0, 0, kW, kH);
            // The question has to come before the run: it reads the pixels the filter is about to
            // work on, and asking afterwards would judge the result instead.
            EXPECT_EQ(c.grey ? FilterValueKeepsPixelsIn(c.value, grey, context.work)
                             : FilterValueKeepsPixelsIn(c.value, colour, context.work),
                      c.keeps);
            // A partial selection may mix a one-level move back to where it
            // was, so the moves are asked of whole runs only.
            bool same = false;
            if (c.grey) {
                const auto before = PixelsOf(grey);
                // True is expected for the neutral values too. Keeping every pixel is not a
                // refusal, and the skip is a separate decision made through
                // FilterValueKeepsPixelsIn.
                EXPECT_TRUE(ApplyFilterValue(c.value, context, grey));
                same = PixelsOf(grey) == before;
            } else {
                const auto before = PixelsOf(colour);
                EXPECT_TRUE(ApplyFilterValue(c.value, context, colour));
                same = PixelsOf(colour) == before;
            }
            if (c.keeps) {
                EXPECT_TRUE(same);
            } else if (!masked) {
                EXPECT_FALSE(same);
            }
        }
    }
}

// The opacity filters are skipped where no pixel has an opacity they would
// change; the pixels are read over the whole tiles the area touches, as the
// walk writes them, and the skip agrees with a run.
TEST(FilterValueApply, OpacityFiltersKeepThePixelsTheyFindNothingToDoIn)
{
    struct TCase {
        const char* name;
        TFilterValue value;
        bool grey;
        // Pixels (x, y, value) set on a store of 0.
        std::vector<std::array<std::uint32_t, 3>> pixels;
        // Serves both as the rectangle the question is asked about and as the work rectangle of
        // the run.
        TRect area;
        bool keeps;
    };
    const TRect all(0, 0, 300, 200);
    const TRect corner(0, 0, 10, 10);
    // The two pixels stand side by side, one with alpha 255 and one with alpha 0 over red. The
    // second tells filters that pass over transparent pixels from those that clear their colour
    // bits.
    const std::array<std::uint32_t, 3> opaque{5, 5, 0xff336699u};
    const std::array<std::uint32_t, 3> clearColour{6, 5, 0x00ff0000u};
    // The low cut at 128 keeps alpha 0x80, which is 128, and cuts a grey 127, so the limit itself
    // survives. For the area of 10 by 10, a pixel at (100, 100) still counts because it shares the
    // tile, while one at (200, 150) does not. Uniform opacity and grading let alpha 0 stand, yet
    // the low cut clears the red under it.
    const TCase cases[] = {
        {"uniform opacity they have", TOpacityUniformFilter{255}, false, {opaque, clearColour}, all, true},
        {"uniform opacity one lacks", TOpacityUniformFilter{255}, false, {opaque, {299, 199, 0xfe000000u}}, all,
         false},
        {"uniform opacity one lacks in the area's tile", TOpacityUniformFilter{255}, false,
         {opaque, {100, 100, 0xfe000000u}}, corner, false},
        {"uniform opacity one lacks in another tile", TOpacityUniformFilter{255}, false,
         {opaque, {200, 150, 0xfe000000u}}, corner, true},
        {"grey uniform opacity they have", TOpacityUniformFilter{200}, true, {{5, 5, 200u}}, all, true},
        {"grey uniform opacity one lacks", TOpacityUniformFilter{200}, true, {{5, 5, 200u}, {7, 5, 1u}}, all,
         false},
        {"low cut under every opacity", TOpacityLowCutFilter{128}, false, {opaque, {7, 5, 0x80102030u}}, all, true},
        {"low cut over transparent colour", TOpacityLowCutFilter{128}, false, {opaque, clearColour}, all, false},
        {"grey low cut over an ink", TOpacityLowCutFilter{128}, true, {{5, 5, 127u}}, all, false},
        {"grading of opaque pixels", TOpacityGradingFilter{0.25}, false, {opaque, clearColour}, all, true},
        {"grading of half opaque pixels", TOpacityGradingFilter{0.25}, false, {{5, 5, 0x80102030u}}, all, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TiledImage32 colour;
        TiledImage8 grey;
        ASSERT_TRUE(colour.Resize(300, 200));
        ASSERT_TRUE(grey.Resize(300, 200));
        // Both stores get the pixel, the grey one taking the low byte, but only the store named by
        // the row is examined. The rest of each store stays 0.
        for (const auto& [x, y, value] : c.pixels) {
            colour.SetPixel(static_cast<int>(x), static_cast<int>(y), value);
            grey.SetPixel(static_cast<int>(x), static_cast<int>(y), static_cast<TBpp8>(value));
        }
        TFilterContext context;
        context.work = c.area;
        bool same = false;
        if (c.grey) {
            EXPECT_EQ(FilterValueKeepsPixelsIn(c.value, grey, c.area), c.keeps);
            const auto before = PixelsOf(grey);
            EXPECT_TRUE(ApplyFilterValue(c.value, context, grey));
            same = PixelsOf(grey) == before;
        } else {
            EXPECT_EQ(FilterValueKeepsPixelsIn(c.value, colour, c.area), c.keeps);
            const auto before = PixelsOf(colour);
            EXPECT_TRUE(ApplyFilterValue(c.value, context, colour));
            same = PixelsOf(colour) == before;
        }
        // No mask is set here, so no mixing can hide a change and the equality is demanded in both
        // directions.
        EXPECT_EQ(same, c.keeps);
    }
}

} // namespace filter_value_apply_test
} // namespace vorn
