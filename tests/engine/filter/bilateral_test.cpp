/*
 * Pins down the bilateral filter on a bare 8-bit plane, on a flat 32-bit image and on tiled
 * layers, where a context adds a mask or a work rectangle. The filters write over their input, so
 * the tests copy the pixels first and compare afterwards. What is expected comes from inputs that
 * must stay as they are, from a second run that has to agree bit for bit, or from a few fixed
 * values. Parameters are given in the order spatial step, range step, iterations, channel mode.
 * The random generators have fixed seeds, so a failure repeats.
 */
#include "engine/filter/bilateral_filter.h"

#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace bilateral_test {

// Calls value once a pixel, row by row from the left; a callback that draws random numbers needs
// this fixed order to give the same plane on every run.
CImage8 Plane(int w, int h, std::function<int(int, int)> value)
{
    CImage8 plane(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane.SetPixel(x, y, static_cast<TBpp8>(value(x, y)));
    return plane;
}

// Sizes are compared first because the pixel comparison takes its length from a alone and would
// read past the end of a smaller b.
bool SamePlane(const CImage8& a, const CImage8& b)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    return std::equal(a.Data(), a.Data() + static_cast<std::size_t>(a.width) * a.height, b.Data());
}

TEST(FilterBilateral, PlanesThatMustComeOutUnchanged)
{
    const TBilateralParams defaults;
    struct TCase {
        const char* name;
        CImage8 plane;
        TBilateralParams params;
    };
    std::vector<TCase> cases;
    cases.push_back({"uniform", Plane(300, 200, [](int, int) { return 77; }), defaults});
    // The edge of 255 spans more than ten range steps of the default 24 (255 / 24 = 10.6), so
    // neither half may bleed into the other, even right beside x = 150.
    cases.push_back({"half 0, half 255", Plane(300, 200, [](int x, int) { return x < 150 ? 0 : 255; }), defaults});
    cases.push_back({"one pixel", Plane(1, 1, [](int, int) { return 200; }), defaults});
    // Cells of 160 x 160 pixels of 255: blurred sums beyond 32 bits.
    cases.push_back({"wide cells", Plane(800, 700, [](int, int) { return 255; }), TBilateralParams(160, 24, 1, 2)});
    for (TCase& c : cases) {
        const CImage8 before(c.plane);
        EXPECT_TRUE(BilateralFilterPlane(c.plane, c.params)) << c.name;
        EXPECT_TRUE(SamePlane(before, c.plane)) << c.name;
    }
}

TEST(FilterBilateral, IterationsRepeatThePassAndBadInputIsRefused)
{
    std::mt19937 rng(3);
    // The sum reaches at most 267 + 345 + 39 = 651, and the remainder brings it back into 0 to
    // 255, leaving hard edges where it wraps. The second plane must be a copy: calling Plane again
    // would draw other random numbers.
    CImage8 a = Plane(90, 70, [&](int x, int y) { return (x * 3 + y * 5 + static_cast<int>(rng() % 40)) % 256; });
    CImage8 b(a);
    EXPECT_TRUE(BilateralFilterPlane(a, TBilateralParams(8, 16, 3, 0)));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(BilateralFilterPlane(b, TBilateralParams(8, 16, 1, 0)));
    EXPECT_TRUE(SamePlane(a, b));
    // One comparison at the end covers the three calls that follow: a step of 0 is refused with
    // the plane untouched, while 0 iterations count as success and do nothing.
    const CImage8 before(a);
    EXPECT_FALSE(BilateralFilterPlane(a, TBilateralParams(0, 16, 1, 0)));
    EXPECT_FALSE(BilateralFilterPlane(a, TBilateralParams(8, 0, 1, 0)));
    EXPECT_TRUE(BilateralFilterPlane(a, TBilateralParams(8, 16, 0, 0)));
    EXPECT_TRUE(SamePlane(before, a));
    CImage32 image(10, 10);
    image.Fill(0xff123456u);
    EXPECT_FALSE(BilateralFilterImage32(image, TBilateralParams(8, 0, 1, 2)));
    EXPECT_EQ(image.GetPixel(3, 3), 0xff123456u);
}

TEST(FilterBilateral, ParamsCompare)
{
    TBilateralParams a;
    TBilateralParams b;
    EXPECT_FALSE(a.DiffersFrom(b));
    EXPECT_TRUE(a.Equals(b));
    b.channelMode = 3;
    EXPECT_TRUE(a.DiffersFrom(b));
    // Tests that write out 16 and 24 therefore keep the default steps and vary only the iterations
    // or the mode.
    EXPECT_EQ(a.spatialStep, 16);
    EXPECT_EQ(a.rangeStep, 24);
}

// The round trip is not exact: red has a luma of 76 and its Cr tops out at 255, so it comes back
// as 76 + 1.402 * 127 = 254, which is 0xfe. A pixel of alpha 0 gets the neutral 128 instead of a
// Cr from its hidden colour, and merges to plain 0.
TEST(FilterBilateral, YCrCbSplitAndMergeOfRed)
{
    TChannelPlanes planes;
    ASSERT_TRUE(planes.Resize(2, 1));
    const TBpp32 row[2] = {0xffff0000u, 0x00123456u};
    planes.SplitYCrCbRow(row, 0, 2);
    EXPECT_EQ(planes.planes[1].GetPixel(0, 0), 76);
    EXPECT_EQ(planes.planes[2].GetPixel(0, 0), 255);
    EXPECT_EQ(planes.planes[3].GetPixel(0, 0), 84);
    EXPECT_EQ(planes.planes[2].GetPixel(1, 0), 128);
    TBpp32 out[2];
    planes.MergeYCrCbRow(out, 0, 0, 2);
    EXPECT_EQ(out[0], 0xfffe0000u);
    EXPECT_EQ(out[1], 0u);
}

TEST(FilterBilateral, TransparentPixelsShareTheKeyOfWhiteNotOfBlack)
{
    for (int mode : {2, 3}) {
        CImage32 white(40, 40);
        white.Fill(0xffffffffu);
        white.SetPixel(20, 20, 0);
        ASSERT_TRUE(BilateralFilterImage32(white, TBilateralParams(16, 24, 1, mode)));
        EXPECT_NE(white.GetPixel(20, 20) >> 24, 0u) << mode;  // took on white's alpha
        // (5, 5) lies 15 pixels from the hole both ways, less than one spatial step of 16, so the
        // missing alpha still reaches it.
        EXPECT_LT(white.GetPixel(5, 5) >> 24, 255u) << mode;  // and white lost some

        CImage32 black(40, 40);
        black.Fill(0xff000000u);
        black.SetPixel(20, 20, 0);
        ASSERT_TRUE(BilateralFilterImage32(black, TBilateralParams(16, 24, 1, mode)));
        // Against black nothing mixes, so both pixels must come out exactly as they went in.
        EXPECT_EQ(black.GetPixel(20, 20), 0u) << mode;
        EXPECT_EQ(black.GetPixel(5, 5), 0xff000000u) << mode;
    }
}

TEST(FilterBilateral, ReadBackIsTheSameOnAnyThreadCount)
{
    CImage32 source(300, 260);
    std::mt19937 rng(8);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            source.SetPixel(x, y, static_cast<TBpp32>(rng()));
    for (int mode : {0, 1, 2, 3}) {
        // Filled by the unthreaded run and compared in the threaded one, so Each has to make the
        // unthreaded call first. It starts empty again for every mode.
        std::vector<TBpp32> first;
        test::TThreadModes::Each([&](bool threaded) {
            CImage32 image(source);
            ASSERT_TRUE(BilateralFilterImage32(image, TBilateralParams(12, 20, 2, mode)));
            std::vector<TBpp32> out(image.Data(), image.Data() + 300 * 260);
            if (!threaded)
                first = out;
            else
                EXPECT_EQ(first, out) << mode;
        });
    }
}

TEST(FilterBilateral, LayerFilterChangesOnlyTheSelectedAreaAndCompacts)
{
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(300, 200));
    std::mt19937 rng(5);
    for (int y = 40; y < 160; ++y)
        for (int x = 40; x < 260; ++x)
            layer.SetPixel(x, y, 0xff000000u | (rng() & 0xffffffu));
    // The selection is 60 x 40 = 2,400 pixels and lies wholly inside the noise, so the bound of
    // 1,000 below asks for a change in under half of them.
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(300, 200));
    for (int y = 60; y < 100; ++y)
        for (int x = 60; x < 120; ++x)
            mask.SetPixel(x, y, 1);
    TFilterContext context;
    context.Setup32(layer, 0, 0, &mask, nullptr);
    TiledImage32 before;
    ASSERT_TRUE(before.Assign(layer));
    ASSERT_TRUE(BilateralFilter32(context, layer, TBilateralParams()));
    int changed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            if (MaskValueAt(context, x, y) == 0) {
                ASSERT_EQ(layer.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
            } else {
                changed += layer.GetPixel(x, y) != before.GetPixel(x, y);
            }
        }
    EXPECT_GT(changed, 1000);  // a mask value of 1 lets the filtered value through in full

    // Mode 5 behaves as mode 3; an empty layer stays empty and compacted.
    TiledImage32 a;
    TiledImage32 b;
    ASSERT_TRUE(a.Assign(before));
    ASSERT_TRUE(b.Assign(before));
    TFilterContext whole;
    // Without a mask the whole layer is filtered. The context is set up from a but serves b and
    // the empty layer too, which have the same size.
    whole.Setup32(a, 0, 0, nullptr, nullptr);
    ASSERT_TRUE(BilateralFilter32(whole, a, TBilateralParams(16, 24, 1, 5)));
    ASSERT_TRUE(BilateralFilter32(whole, b, TBilateralParams(16, 24, 1, 3)));
    EXPECT_EQ(test::Pixels(a), test::Pixels(b));
    TiledImage32 empty;
    ASSERT_TRUE(empty.Resize(300, 200));
    // Gives the layer a blank tile to go in with; otherwise HasTiles would be false from the start
    // and the check after the filter would show nothing.
    ASSERT_NE(empty.GetTile(1, 1), nullptr);
    EXPECT_TRUE(BilateralFilter32(whole, empty, TBilateralParams()));
    EXPECT_FALSE(empty.HasTiles());
    EXPECT_FALSE(BilateralFilter32(whole, a, TBilateralParams(0, 24, 1, 2)));
    // b still holds the result that a matched before the refused call, so it serves as the
    // reference for a being untouched.
    EXPECT_EQ(test::Pixels(a), test::Pixels(b));
}

TEST(FilterBilateral, EightBitLayersIgnoreTheChannelModeAndKeepTheMargin)
{
    TiledImage8 layer;
    test::MakeLayer8(layer, 12);
    TFilterContext context;
    // Only the work rectangle is set here, with no mask, so it alone decides which pixels may
    // change.
    context.work = TRect(50, 30, 100, 80);
    TiledImage8 a;
    TiledImage8 b;
    ASSERT_TRUE(a.Assign(layer));
    ASSERT_TRUE(b.Assign(layer));
    ASSERT_TRUE(BilateralFilter8(context, a, TBilateralParams(8, 16, 1, 0)));
    ASSERT_TRUE(BilateralFilter8(context, b, TBilateralParams(8, 16, 1, 3)));
    EXPECT_EQ(test::Pixels(a), test::Pixels(b));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            if (!context.work.Contains(x, y)) {
                ASSERT_EQ(a.GetPixel(x, y), layer.GetPixel(x, y)) << x << "," << y;
            }
        }
}

}  // namespace bilateral_test
} // namespace vorn
