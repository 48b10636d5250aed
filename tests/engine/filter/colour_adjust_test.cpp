/*
 * Runs colour filters on images small enough to work out by hand and compares packed ARGB pixels.
 * The usual path puts pixels in a store, sets a filter context's work rectangle over them,
 * attaches a mask where selection matters, runs the filter in place and reads the store back.
 * Where conversions round, the expected value goes through the same conversion helpers or gets a
 * small tolerance. Filters overwrite their input, so tests that need the old pixels copy them
 * first.
 */
#include "engine/filter/colour_adjust.h"

#include "engine/blend/colour_models.h"
#include "engine/blend/gradient.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace colour_adjust_test {

// A one-row store of the given pixels and a context over it.
struct TRow {
    TiledImage32 store;
    TFilterContext context;

    explicit TRow(std::vector<TBpp32> pixels)
    {
        // GoogleTest's ASSERT macros return from the function they stand in and do not compile in
        // a constructor, so a failed resize is recorded here and the constructor goes on.
        EXPECT_TRUE(store.Resize(static_cast<int>(pixels.size()), 1));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            store.SetPixel(static_cast<int>(i), 0, pixels[i]);
        context.work = TRect(0, 0, store.width, 1);
    }
    TBpp32 At(int x) const { return store.GetPixel(x, 0); }
};

TEST(FilterColourAdjust, GreyLeavesTransparentPixels)
{
    TRow row({0xffff0000u, 0x00ff0000u, 0xff102030u});
    GrayscaleY32(row.context, row.store);
    EXPECT_EQ(row.At(0), 0xff4c4c4cu);  // 19595 x 255 / 65535 = 76
    // Alpha 0: the red left in the colour bits stays as it is, neither greyed nor cleared.
    EXPECT_EQ(row.At(1), 0x00ff0000u);
    TRow avg({0xff102030u});
    GrayscaleAverage32(avg.context, avg.store);
    EXPECT_EQ(avg.At(0), 0xff202020u);
}

TEST(FilterColourAdjust, GreyUnderFillOnlyMaskTiles)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(256, 128));
    store.Fill(0xffff0000u);
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(256, 128));
    ASSERT_NE(mask.GetTile(1, 0), nullptr);  // allocated, all 0
    mask.SetTileFill(0, 0, 255);
    TFilterContext context;
    context.Setup32(store, 0, 0, &mask, nullptr);
    context.work = TRect(0, 0, 256, 128);
    GrayscaleY32(context, store);
    // x = 5 lies under the tile that was set to 255 as a whole, without a pixel write; x = 200
    // lies under the tile of zeros and keeps its red.
    EXPECT_EQ(store.GetPixel(5, 5), 0xff4c4c4cu);
    EXPECT_EQ(store.GetPixel(200, 5), 0xffff0000u);
}

TEST(FilterColourAdjust, LineExtraction)
{
    TRow row({0xffffffffu, 0xff000000u, 0x80000000u, 0xff000000u, 0xff000000u});
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(5, 1));
    mask.SetPixel(0, 0, 255);
    mask.SetPixel(1, 0, 255);
    mask.SetPixel(2, 0, 255);
    mask.SetPixel(3, 0, 127);
    mask.SetPixel(4, 0, 128);
    row.context.mask = &mask;
    ExtractLine32(row.context, TLevel(), row.store);
    EXPECT_EQ(row.At(0), 0x00000000u);
    EXPECT_EQ(row.At(1), 0xff000000u);
    EXPECT_EQ(row.At(2), 0x80000000u);  // not opaque: left
    EXPECT_EQ(row.At(3), 0xff000000u);  // mask 127: left (it was black)
    EXPECT_EQ(row.At(4), 0xff000000u);
    TRow grey({0xff808080u});
    ExtractLine32(grey.context, TLevel(), grey.store);
    EXPECT_EQ(grey.At(0) & 0x00ffffffu, 0u);
    EXPECT_EQ(grey.At(0) >> 24, 255u - 127u);  // level 128 -> 127, luminance 127
}

TEST(FilterColourAdjust, HsvIdentityAndWrappingShifts)
{
    std::vector<TBpp32> pixels = {0xff123456u, 0xffff0000u, 0x80808080u, 0xff00ff7fu};
    TRow row(pixels);
    AdjustHsv32(row.context, row.store, 0.0, 1.0, 1.0);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        int h = 0;
        int s = 0;
        int v = 0;
        // The expected value is the pixel sent through the integer HSV form and back, not the
        // pixel itself, since that round trip may already shift a channel by its rounding.
        RgbToHsvInt(pixels[i], h, s, v);
        std::uint8_t bgr[3];
        HsvIntToRgb(h, s, v, bgr);
        const TBpp32 expected = (pixels[i] & 0xff000000u) | bgr[2] << 16 | bgr[1] << 8 | bgr[0];
        EXPECT_EQ(row.At(static_cast<int>(i)), expected) << i;
    }
    // A shift of -120 degrees turns red to blue, like +240; so does 600.
    for (double shift : {-120.0, 240.0, 600.0}) {
        TRow red({0xffff0000u});
        AdjustHsv32(red.context, red.store, shift, 1.0, 1.0);
        EXPECT_EQ(red.At(0), 0xff0000ffu) << shift;
    }
}

TEST(FilterColourAdjust, LightnessFactorEnds)
{
    for (auto [factor, expected] : {std::pair<double, TBpp32>{0.0, 0xff000000u}, {-1.0, 0xff000000u},
                                    {2.0, 0xffffffffu}, {3.5, 0xffffffffu}}) {
        TRow row({0xff3366ccu});
        // The factor is held to the range 0 to 2: -1 gives the same black as 0, and 3.5 the same
        // white as 2. Alpha stays 0xff.
        HueSaturation32(row.context, row.store, 0.0, factor, 1.0);
        EXPECT_EQ(row.At(0), expected) << factor;
    }
}

TEST(FilterColourAdjust, ColourBalanceKeepsExtremesAndLuma)
{
    const TColorBalance balance{255, 0, 0, 0, 0, 255};
    for (TBpp32 p : {0xff000000u, 0xff010101u, 0xfffefefeu, 0xffffffffu})
        EXPECT_EQ(ColorBalancePixel(p, balance), p);
    for (TBpp32 p : {0xff806040u, 0xff20a0c0u, 0xff7f7f7fu}) {
        const TBpp32 q = ColorBalancePixel(p, balance);
        // Without this a balance that did nothing would pass the luma check below.
        EXPECT_NE(q, p);
        double h0, c0, l0, h1, c1, l1;
        RgbToHueChromaLuma(p, h0, c0, l0);
        RgbToHueChromaLuma(q, h1, c1, l1);
        EXPECT_NEAR(l0, l1, 1.5 / 255) << std::hex << p;
    }
}

// A balance without a positive amount tints nothing and so leaves every
// colour as it was, where the luma step alone would move most of them by
// the rounding of its conversions; laid over through a selection, too.
TEST(FilterColourAdjust, ColourBalanceOfNothingKeepsEveryColour)
{
    for (const TColorBalance& balance : {TColorBalance{}, TColorBalance{0, -3, 0, -255, -1, 0}}) {
        EXPECT_FALSE(BalanceTints(balance));
        int moved = 0;
        for (TBpp32 c = 0; c < 0x1000000u; ++c)
            moved += ColorBalancePixel(0xff000000u | c, balance) != (0xff000000u | c);
        EXPECT_EQ(moved, 0);
    }
    EXPECT_TRUE(BalanceTints(TColorBalance{0, 0, 0, 0, 0, 1}));

    TiledImage32 store;
    TiledImage8 mask;
    ASSERT_TRUE(store.Resize(256, 256));
    ASSERT_TRUE(mask.Resize(256, 256));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Red is x and green is y, so no two pixels share a colour; 7 is odd, so x * 7 runs
            // through all 256 alpha values along a row.
            store.SetPixel(x, y, static_cast<TBpp32>((x * 7 + y) & 0xff) << 24 | static_cast<TBpp32>(x) << 16
                                     | static_cast<TBpp32>(y) << 8 | static_cast<TBpp32>((x ^ y) & 0xff));
            // Narrowing to 8 bits wraps the sum, so a row holds every selection strength from 0 to
            // 255 once.
            mask.SetPixel(x, y, static_cast<TBpp8>(x + y * 3));
        }
    for (TiledImage8* selection : {static_cast<TiledImage8*>(nullptr), &mask}) {
        TiledImage32 before;
        ASSERT_TRUE(before.Assign(store));
        TFilterContext context;
        context.Setup32(store, 0, 0, selection, nullptr);
        context.work = TRect(0, 0, 256, 256);
        ColorBalance32(context, store, TColorBalance{});
        int moved = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                moved += store.GetPixel(x, y) != before.GetPixel(x, y);
        EXPECT_EQ(moved, 0) << (selection ? "through a selection" : "whole");
    }
}

TEST(FilterColourAdjust, GradientMapReadsEntryLuminanceTimes255)
{
    TGradient gradient;
    gradient.AddColorStop(0xff000000u, 1.0, 1, 0.0);
    gradient.AddColorStop(0xffffffffu, 1.0, 1, 1.0);
    TGradientTable table;
    ASSERT_TRUE(gradient.BuildTable(table, 0, 0));
    TRow row({0xffffffffu, 0x80000000u});
    ASSERT_TRUE(GradientMap32(row.context, row.store, gradient, 0, 0));
    EXPECT_EQ(row.At(0), table.entries[65025]);
    // Black reads entry 0. The pixel's alpha is scaled by the entry's: with an entry alpha of 255,
    // 128 x 255 / 255 leaves 128.
    EXPECT_EQ(row.At(1), (0x80u * (table.entries[0] >> 24) / 255) << 24 | (table.entries[0] & 0xffffffu));
}

TEST(FilterColourAdjust, ChromaticAberrationShiftsRedAndBlue)
{
    std::vector<TBpp32> pixels;
    for (int i = 0; i < 10; ++i)
        pixels.push_back(0xff000000u | static_cast<TBpp32>(i * 20) << 16 | 0x8000u | static_cast<TBpp32>(i * 25));
    TRow row(pixels);
    ChromaticAberration32(row.context, row.store, row.store, 3, 0);
    // Red comes from x + 3 = 7, value 140, and blue from x - 3 = 1, value 25. The store is both
    // source and target, and the blue at x = 1 itself becomes 0, so a filter that read its own
    // output could give 0 here.
    EXPECT_EQ(row.At(4), 0xff000000u | (7 * 20) << 16 | 0x8000u | (1 * 25));
    EXPECT_EQ(row.At(1) & 0xff, 0u);          // blue from x = -2: outside
    EXPECT_EQ((row.At(8) >> 16) & 0xff, 0u);  // red from x = 11: outside
}

TEST(FilterColourAdjust, ChannelOperationIgnoresTheSelection)
{
    TRow row({0x10203040u, 0x00000000u});
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(2, 1));
    // A tile of zeros selects nothing, so a filter that obeyed the mask would leave both pixels as
    // they are.
    ASSERT_NE(mask.GetTile(0, 0), nullptr);
    row.context.mask = &mask;
    ChannelOperation32(row.context, row.store, 0, 3, 2, 1);
    // The four codes fill alpha, red, green and blue in turn: 0 takes the old alpha, 3 the blue, 2
    // the green and 1 the red, so red and blue change places.
    EXPECT_EQ(row.At(0), 0x10403020u);
    ChannelOperation32(row.context, row.store, 9, 10, 11, 42);
    // Works on the swapped pixel: 9 yields alpha 255, 10 the mean, 11 its inverse 255 - 48 = 207 =
    // 0xcf, and 42 leaves blue at 0x20.
    EXPECT_EQ(row.At(0), 0xff30cf20u);  // (64 + 48 + 32) / 3 = 48
    EXPECT_EQ(row.At(1), 0xff00ff00u);
}

TEST(FilterColourAdjust, PlainImageFormsEqualTheStoreForms)
{
    TiledImage32 store;
    test::MakeLayer32(store, 21, 128, 128);
    CImage32 image(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            image.SetPixel(x, y, store.GetPixel(x, y));
    CImage8 full(128, 128);
    full.Fill(255);
    // Copied before image is filtered, so the masked form starts from the same unfiltered pixels.
    CImage32 masked(image);
    TFilterContext context;
    context.work = TRect(0, 0, 128, 128);
    GrayscaleY32(context, store);
    GrayscaleYImage32(image);
    GrayscaleYImageMasked32(masked, full);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(image.GetPixel(x, y), store.GetPixel(x, y));
            ASSERT_EQ(masked.GetPixel(x, y), store.GetPixel(x, y));
        }
}

}  // namespace colour_adjust_test
} // namespace vorn
