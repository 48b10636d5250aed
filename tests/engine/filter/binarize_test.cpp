/*
 * Checks the two ways a layer is reduced to two values: a threshold on darkness, either given or
 * picked from a histogram by Otsu's method, and a halftone screen. The arithmetic is tested first
 * on bare pixels and bins. The layer tests then fill a store, prepare a TFilterContext with its
 * work area, mask, offsets or preview step, run the filter in place and read pixels back. Because
 * the filters overwrite their input, a test that needs the source again keeps a copy.
 */
#include "engine/filter/binarize.h"

#include "engine/document/halftone_screen.h"
#include "engine/filter/halftone_binarize.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace binarize_test {

TEST(FilterBinarize, Darkness)
{
    struct TCase {
        TBpp32 pixel;
        int darkness;
    };
    // Darkness falls with both lightness and transparency. Opaque 0x80 grey gives 255 - 128 = 127,
    // black at alpha 0x80 gives 128, and at alpha 0 the colour no longer matters.
    const TCase cases[] = {
        {0xff808080u, 127}, {0x80000000u, 128}, {0xffffffffu, 0}, {0x00000000u, 0},
        {0x00123456u, 0},   {0xff000000u, 255}, {0x01000000u, 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Darkness32(c.pixel), c.darkness) << std::hex << c.pixel;
    // The shifted product equals the truncated quotient for every byte pair.
    for (unsigned c = 0; c < 256; ++c)
        for (unsigned a = 1; a < 255; ++a) {
            // The added 1 makes exact multiples of 255 come out right. For c = 255 and a = 1, x is
            // 256 and (256 + 1) >> 8 is 1; without it, 255 >> 8 would give 0.
            const unsigned x = c * a + 1;
            ASSERT_EQ((x + (x >> 8)) >> 8, c * a / 255);
        }
}

TEST(FilterBinarize, OtsuSplits)
{
    struct TCase {
        std::vector<std::pair<int, std::uint32_t>> bins;
        int threshold;
    };
    // The threshold is one above the last value of the lighter class, and the lowest of equally
    // good splits wins, so bins 0 and 255 give 1. With fewer than two filled bins there is nothing
    // to split and the answer is 128. In the last case, splitting after 20 weighs 200 * 100 *
    // 185^2 against 100 * 200 * 100^2 after 10, hence 21.
    const TCase cases[] = {
        {{{0, 50}, {255, 50}}, 1},
        {{{40, 3}, {90, 1000}}, 41},
        {{{70, 99}}, 128},
        {{}, 128},
        {{{10, 100}, {20, 100}, {200, 100}}, 21},
    };
    for (const TCase& c : cases) {
        std::uint32_t bins[256] = {};
        for (auto [value, count] : c.bins)
            bins[value] = count;
        EXPECT_EQ(OtsuThresholdOfHistogram(bins), c.threshold);
    }
}

TEST(FilterBinarize, AutomaticThresholdIsTakenFromTheWholeLayer)
{
    TiledImage8 layer;
    ASSERT_TRUE(layer.Resize(300, 200));
    layer.Fill(40);
    for (int x = 0; x < 150; ++x)
        layer.SetPixel(x, 10, 90);
    EXPECT_EQ(OtsuThreshold8(layer), 41);
    // Only the selected row changes, by the whole layer's threshold.
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(300, 200));
    for (int x = 0; x < 300; ++x)
        mask.SetPixel(x, 10, 255);
    TFilterContext context;
    context.Setup8(layer, 0, 0, &mask, nullptr);
    BinarizeAuto8(context, layer);
    EXPECT_EQ(layer.GetPixel(5, 10), 255);
    EXPECT_EQ(layer.GetPixel(200, 10), 0);
    EXPECT_EQ(layer.GetPixel(5, 11), 40);

    TiledImage32 colour;
    ASSERT_TRUE(colour.Resize(40, 40));
    EXPECT_EQ(OtsuThreshold32(colour), 128);
    colour.SetPixel(1, 1, 0xff000000u);
    // Transparent pixels count as darkness 0. Together with the one black pixel they fill bins 0
    // and 255, which gives 1; the black pixel alone would give the fallback of 128.
    EXPECT_EQ(OtsuThreshold32(colour), 1);
    TFilterContext plain;
    plain.Setup32(colour, 0, 0, nullptr, nullptr);
    BinarizeAuto32(plain, colour);
    EXPECT_EQ(colour.GetPixel(1, 1), 0xff000000u);
    EXPECT_EQ(colour.GetPixel(2, 1), 0u);
}

TEST(FilterBinarize, ThresholdEnds)
{
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(10, 10));
    layer.SetPixel(0, 0, 0xffffffffu);
    layer.SetPixel(9, 9, 0xfe000000u);
    layer.SetPixel(5, 5, 0x7f000000u);
    TFilterContext context;
    context.Setup32(layer, 0, 0, nullptr, nullptr);
    TiledImage32 all;
    ASSERT_TRUE(all.Assign(layer));
    // A pixel turns black when its darkness is at or above the threshold, so 0 takes even white
    // and transparent pixels. The run works on a copy because the check for 255 below needs the
    // untouched layer.
    Binarize32(context, all, 0);
    EXPECT_EQ(all.GetPixel(0, 0), 0xff000000u);
    EXPECT_EQ(all.GetPixel(3, 7), 0xff000000u);  // transparent inside the content
    Binarize32(context, layer, 255);
    EXPECT_EQ(layer.GetPixel(9, 9), 0u);  // darkness 254
    EXPECT_EQ(layer.GetPixel(0, 0), 0u);
}

TEST(FilterHalftoneBinarize, PaperIsOpaqueWhiteAndInkIsBlack)
{
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(200, 150));
    TFilterContext context;
    context.Setup32(layer, 0, 0, nullptr, nullptr);
    BinaryHalftone32(context, layer, 1, 60.0, 600);
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(layer.GetPixel(x, y), 0xffffffffu);
    layer.Fill(0xff000000u);
    BinaryHalftone32(context, layer, 2, 60.0, 600);
    EXPECT_EQ(layer.GetPixel(199, 149), 0xff000000u);

    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(50, 50));
    grey.SetPixel(3, 3, 255);
    TFilterContext c8;
    c8.Setup8(grey, 0, 0, nullptr, nullptr);
    BinaryHalftone8(c8, grey, 3, 60.0, 600);
    EXPECT_EQ(grey.GetPixel(3, 3), 255);
    EXPECT_EQ(grey.GetPixel(4, 3), 0);
}

TEST(FilterHalftoneBinarize, PreviewSamplesTheFullResolutionScreen)
{
    CHalftoneScreen screen;
    screen.Build(1, 45.0, 600);
    TiledImage8 full;
    TiledImage8 half;
    ASSERT_TRUE(full.Resize(400, 300));
    ASSERT_TRUE(half.Resize(200, 150));
    full.Fill(100);
    half.Fill(100);
    TFilterContext a;
    a.Setup8(full, 0, 0, nullptr, nullptr);
    HalftoneLayer8(a, full, screen);
    TFilterContext b;
    b.Setup8(half, 0, 0, nullptr, nullptr);
    // With a step of 2, preview pixel (3, 5) must take the dot of full-size pixel (6, 10). The
    // flat fill of 100 leaves the screen position as the only thing that can make pixels differ.
    b.step = 2;
    HalftoneLayer8(b, half, screen);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(half.GetPixel(x, y), full.GetPixel(2 * x, 2 * y)) << x << "," << y;
}

TEST(FilterHalftoneBinarize, MovedSelectionGetsExactlyItsDotsOnAnyThreadCount)
{
    TiledImage32 before;
    test::MakeLayer32(before, 3);
    TiledImage8 mask;
    test::MakeMask(mask, 4, 450, 350);
    TFilterContext context;
    context.work = TRect(0, 0, before.width, before.height);
    context.mask = &mask;
    context.offsetX = 130;
    context.offsetY = 20;
    CHalftoneScreen screen;
    screen.Build(1, 30.0, 350);
    std::vector<TBpp32> first;
    test::TThreadModes::Each([&](bool threaded) {
        TiledImage32 layer;
        ASSERT_TRUE(layer.Assign(before));
        HalftoneLayer32(context, layer, screen, 1);
        const std::vector<TBpp32> out = test::Pixels(layer);
        for (int y = 0; y < layer.height; ++y)
            for (int x = 0; x < layer.width; ++x) {
                const TBpp32 p = before.GetPixel(x, y);
                // A nonzero mask value selects the pixel outright, with no mixing by its strength.
                // The dot is looked up by layer position, so moving the mask does not move the
                // screen.
                const TBpp32 expected = MaskValueAt(context, x, y)
                    ? (screen.GetDot(x, y, static_cast<std::uint8_t>(Darkness32(p))) ? 0xff000000u : 0xffffffffu)
                    : p;
                ASSERT_EQ(out[static_cast<std::size_t>(y) * layer.width + x], expected) << x << "," << y;
            }
        // The unthreaded run has to come first, since it stores the result that the threaded run
        // is compared with.
        if (!threaded)
            first = out;
        else
            EXPECT_EQ(first, out);
    });
}

}  // namespace binarize_test
} // namespace vorn
