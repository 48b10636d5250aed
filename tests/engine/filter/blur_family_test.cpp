// Lens blur, motion blur and dilation.
#include "engine/filter/morphology.h"
#include "engine/filter/lens_blur.h"
#include "engine/filter/motion_blur.h"
#include "engine/text/dilate8.h"
#include "tests/engine/filter/filter_fixture.h"
#include "support/fake_progress_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vorn {
namespace blur_family_test {

// --- Lens aperture and lens blur -------------------------------------------------

TEST(FilterLensAperture, WindowsSlideAndClampAtTheBorder)
{
    TiledImage32 layer;
    test::MakeLayer32(layer, 41);
    CLensAperture one;
    one.SetRadius(0);
    // Radius 0 leaves a window of one position, so the sums must equal that pixel's own sample
    // exactly, with no tolerance.
    EXPECT_EQ(one.Start(layer, 5, 5, 2.0), 1);
    double a, r, g, b;
    one.Sum(a, r, g, b);
    double ea, er, eg, eb;
    LensSample(layer.GetPixel(5, 5), 2.0, ea, er, eg, eb);
    EXPECT_EQ(a, ea);
    EXPECT_EQ(r, er);

    // A window at (0, 0) reads column 0 and row 0 for positions beyond them.
    CLensAperture corner;
    corner.SetRadius(3);
    const int n = corner.Start(layer, 0, 0, 1.0);
    // The half-widths are the truncated roots of 9 - dy * dy, and a row holds 2 * w + 1 positions:
    // 1 + 5 + 5 + 7 + 5 + 5 + 1 = 29. Positions beyond the border still count, each repeating a
    // border pixel.
    EXPECT_EQ(n, 29);  // rows of half-width 0, 2, 2, 3, 2, 2, 0
    long double sum = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        const int w = static_cast<int>(std::sqrt(9.0 - dy * dy));
        for (int dx = -w; dx <= w; ++dx)
            sum += layer.GetPixel(std::max(0, dx), std::max(0, dy)) >> 24;
    }
    corner.Sum(a, r, g, b);
    EXPECT_DOUBLE_EQ(a, static_cast<double>(sum));

    // Sliding equals starting afresh, up to the rounding of the sums.
    for (double gamma : {1.0, 2.0, 2.6}) {
        CLensAperture slid;
        slid.SetRadius(7);
        slid.Start(layer, 100, 60, gamma);
        // Slide is called for each column in turn, forty times here, so that any rounding left by
        // one move is carried into the next and shows up in the final sums.
        for (int x = 101; x <= 140; ++x)
            slid.Slide(layer, x, 60, gamma);
        CLensAperture fresh;
        fresh.SetRadius(7);
        fresh.Start(layer, 140, 60, gamma);
        double fa, fr, fg, fb;
        slid.Sum(a, r, g, b);
        fresh.Sum(fa, fr, fg, fb);
        // Relative to what the window has held: 225 samples of at most
        // 255 x 255^gamma.
        const double scale = 225.0 * std::pow(255.0, gamma + 1.0);
        EXPECT_NEAR(a, fa, 1e-12 * 225.0 * 255.0);
        EXPECT_NEAR(r, fr, 1e-12 * scale);
        EXPECT_NEAR(b, fb, 1e-12 * scale);
    }

    TiledImage32 clear;
    ASSERT_TRUE(clear.Resize(50, 50));
    CLensAperture empty;
    empty.SetRadius(4);
    // The count covers positions, not visible pixels. It is positive over a clear layer while the
    // sums are 0, so only the sums can tell that nothing visible was found.
    EXPECT_GT(empty.Start(clear, 25, 25, 2.0), 0);
    empty.Sum(a, r, g, b);
    EXPECT_EQ(a + r + g + b, 0.0);
}

TEST(FilterLensBlur, RadiusZeroKeepsVisiblePixelsAndClearsTransparentOnes)
{
    TiledImage32 layer;
    test::MakeLayer32(layer, 42);
    CLensBlur job;
    TFilterContext context;
    context.work = TRect(0, 0, layer.width, layer.height);
    job.Setup(context, layer, 0, 2.0);
    // A step may return when its budget is used up, before the last row, so the job is driven
    // until it sets done.
    while (!job.done)
        job.Step(1000);
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            const TBpp32 p = layer.GetPixel(x, y);
            // Going through gamma 2.0 and back must return the same bytes. A pixel of alpha 0 has
            // no weight, so any colour stored under it is dropped and the result is plain 0.
            ASSERT_EQ(job.result.GetPixel(x, y), (p >> 24) ? p : 0u) << x << "," << y;
        }
}

TEST(FilterLensBlur, HighlightSpreadsAsOneOverTheRootOfTheWindow)
{
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(60, 60));
    layer.Fill(0xff000000u);
    layer.SetPixel(30, 30, 0xffffffffu);
    CLensBlur job;
    TFilterContext context;
    context.work = TRect(0, 0, 60, 60);
    job.Setup(context, layer, 3, 2.0);
    while (!job.done)
        job.Step(1000);
    // With gamma 2 the squares are averaged: one white sample among 29 gives 255^2 / 29, about
    // 2242, whose root truncates to 47. Every window that holds the white pixel gets this same
    // grey.
    const int grey = static_cast<int>(255.0 / std::sqrt(29.0));
    EXPECT_EQ(job.result.GetPixel(30, 30), 0xff000000u | grey * 0x010101u);
    // Column 33 is exactly three away, the half-width of the middle row, so its window still holds
    // the white pixel. Column 34 is the first one out of reach.
    EXPECT_EQ(job.result.GetPixel(33, 30), 0xff000000u | grey * 0x010101u);
    EXPECT_EQ(job.result.GetPixel(34, 30), 0xff000000u);
    // The layer itself is never written by the job.
    EXPECT_EQ(layer.GetPixel(31, 30), 0xff000000u);
}

TEST(FilterLensBlur, SerialAndParallelSlicesGiveTheSameStores)
{
    TiledImage32 layer;
    test::MakeLayer32(layer, 43);
    TiledImage8 mask;
    test::MakeMask(mask, 44, 360, 260);
    TFilterContext context;
    // The work area starts at row 5, and nextRow is a layer row rather than a count. One finished
    // row therefore gives 6, and a batch of twelve gives 17.
    context.work = TRect(10, 5, 270, 190);
    context.mask = &mask;
    context.offsetX = 20;
    context.offsetY = 10;
    CLensBlur serial;
    CLensBlur parallel;
    serial.Setup(context, layer, 5, 2.4);
    parallel.Setup(context, layer, 5, 2.4);
    serial.Step(0);
    EXPECT_EQ(serial.nextRow, 6);  // a zero budget still does one row
    parallel.StepParallel(0);
    EXPECT_EQ(parallel.nextRow, 17);  // ... or one batch of twelve
    while (!serial.done)
        serial.Step(50);
    while (!parallel.done)
        parallel.StepParallel(50);
    EXPECT_EQ(test::Pixels(serial.result), test::Pixels(parallel.result));
    const std::vector<TBpp32> finished = test::Pixels(serial.result);
    // A step after done must leave the result unchanged, so a caller may step once too often
    // without harm.
    serial.Step(50);
    EXPECT_EQ(test::Pixels(serial.result), finished);

    // A mask of 128 lands every channel half-way between source and blur.
    TiledImage8 half;
    ASSERT_TRUE(half.Resize(layer.width, layer.height));
    half.Fill(128);
    ASSERT_NE(half.GetTile(0, 0), nullptr);
    TFilterContext plain;
    plain.work = TRect(0, 0, layer.width, layer.height);
    // The context is copied before the mask is attached, so the two jobs differ only in the mask
    // and the full result can serve as the blurred side of the mix.
    TFilterContext halfContext = plain;
    halfContext.mask = &half;
    CLensBlur full;
    CLensBlur mixed;
    full.Setup(plain, layer, 4, 2.0);
    mixed.Setup(halfContext, layer, 4, 2.0);
    while (!full.done)
        full.StepParallel(100);
    while (!mixed.done)
        mixed.StepParallel(100);
    for (int y = 0; y < layer.height; y += 7)
        for (int x = 0; x < layer.width; x += 5) {
            const TBpp32 o = layer.GetPixel(x, y);
            const TBpp32 b = full.result.GetPixel(x, y);
            TBpp32 expected = 0;
            // The four bytes, alpha included, are mixed separately with weights 127 and 128 and
            // truncated. A source byte of 10 and a blurred byte of 21 give (1270 + 2688) / 255 =
            // 15.
            for (int shift = 0; shift < 32; shift += 8)
                expected |= ((((o >> shift) & 0xff) * 127 + ((b >> shift) & 0xff) * 128) / 255) << shift;
            ASSERT_EQ(mixed.result.GetPixel(x, y), expected) << x << "," << y;
        }
}

// Progress callback that answers 0 to every report, which tells the job to stop.
int Cancel(TNumberVariant)
{
    return 0;
}

TEST(FilterLensBlur, ACancelledRunStopsAndLeavesTheLayerAlone)
{
    TiledImage32 layer;
    test::MakeLayer32(layer, 45);
    const std::vector<TBpp32> before = test::Pixels(layer);
    TFilterContext context;
    context.work = TRect(0, 0, layer.width, layer.height);
    context.progress = Cancel;
    CLensBlur job;
    job.Setup(context, layer, 6, 2.0);
    // Reports pass at most one per 100 ms.
    const test::TFakeProgressClock clock;
    // Moves the clock past the reporting interval so that the next report gets through. If it were
    // held back, Cancel would not be asked and the job would go on blurring.
    clock.PassWindow();
    job.StepParallel(10000);
    EXPECT_TRUE(job.cancelled);
    EXPECT_FALSE(job.done);
    // The work area starts at row 0, so the stop came before any row was counted as finished, in
    // spite of the large budget.
    EXPECT_EQ(job.nextRow, 0);
    EXPECT_EQ(test::Pixels(layer), before);
    job.Clear();
    EXPECT_FALSE(job.result.HasTiles());
}

// --- Motion blur ---------------------------------------------------------------------

TEST(FilterMotionBlur, HalfPixelStepsLeanTowardMinusX)
{
    // The list starts with the centre weight and goes outward in half-pixel steps. The outer
    // weights are used on both sides, so distance 1 has a total of 100 + 2 * 31 + 2 * 1 = 164, the
    // divisor in the checks below.
    EXPECT_EQ(MotionBlurWeights(2), (std::vector<std::uint32_t>{100, 31, 1}));
    EXPECT_EQ(MotionBlurWeights(0), std::vector<std::uint32_t>{100});
    // Turning the line by half a circle must not mirror the lean. The sine of M_PI is also not
    // quite 0 in a double, and that tiny offset must not push samples into the next row.
    for (double angle : {0.0, M_PI}) {
        TiledImage8 layer;
        ASSERT_TRUE(layer.Resize(30, 3));
        layer.SetPixel(10, 1, 255);
        TFilterContext context;
        context.work = TRect(0, 0, 30, 3);
        ASSERT_EQ(MotionBlur8(context, layer, 1.0, angle), 1);
        EXPECT_EQ(layer.GetPixel(9, 1), 255 * 1 / 164) << angle;
        // Half positions round down. Pixel 10 reads itself at offsets 0 and +0.5, which adds up to
        // 100 + 31; pixel 11 reads it at -0.5 and -1, 31 + 1; pixel 9 reaches it only at +1, with
        // weight 1.
        EXPECT_EQ(layer.GetPixel(10, 1), 255 * 131 / 164) << angle;
        EXPECT_EQ(layer.GetPixel(11, 1), 255 * 32 / 164) << angle;
        EXPECT_EQ(layer.GetPixel(12, 1), 0) << angle;
        EXPECT_EQ(layer.GetPixel(10, 0), 0) << angle;
    }
    TiledImage8 column;
    ASSERT_TRUE(column.Resize(3, 30));
    column.SetPixel(1, 10, 255);
    TFilterContext context;
    context.work = TRect(0, 0, 3, 30);
    ASSERT_EQ(MotionBlur8(context, column, 1.0, M_PI / 2), 1);
    // Rows lean the same way as columns: row 11 reads row 10 at both -0.5 and -1, which again
    // makes 32.
    EXPECT_EQ(column.GetPixel(1, 11), 255 * 32 / 164);
    EXPECT_EQ(column.GetPixel(2, 10), 0);
}

TEST(FilterMotionBlur, EdgesAndTransparencyDoNotDarken)
{
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(300, 200));
    layer.Fill(0xff2080c0u);
    TFilterContext context;
    context.work = TRect(0, 0, 300, 200);
    // A flat layer must come back unchanged up to its border. If samples beyond the edge counted
    // as black or transparent, the outer pixels would lose colour or alpha.
    ASSERT_EQ(MotionBlur32(context, layer, 40.0, 0.3), 1);
    for (int y = 0; y < 200; y += 9)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(layer.GetPixel(x, y), 0xff2080c0u) << x << "," << y;
    // Distance 500 on a long row: sums beyond 32 bits.
    TiledImage32 row;
    // At 1100 pixels the row is wide enough for the columns near the middle to have the full reach
    // of 500 on both sides, which gives the largest sums.
    ASSERT_TRUE(row.Resize(1100, 1));
    row.Fill(0xff20f0ffu);
    TFilterContext rowContext;
    rowContext.work = TRect(0, 0, 1100, 1);
    ASSERT_EQ(MotionBlur32(rowContext, row, 500.0, 0.0), 1);
    for (int x = 0; x < 1100; x += 11)
        ASSERT_EQ(row.GetPixel(x, 0), 0xff20f0ffu) << x;

    TiledImage32 line;
    ASSERT_TRUE(line.Resize(100, 50));
    for (int x = 0; x < 100; ++x)
        line.SetPixel(x, 25, 0x80ff4010u);
    // The context still names a work area of 300 by 200, larger than this layer, so the blur has
    // to keep to the layer's own size.
    ASSERT_EQ(MotionBlur32(context, line, 6.0, M_PI / 2), 1);
    // Row 27 lies two rows from the line, within reach. Colour is weighted by alpha, so the clear
    // rows lower only the alpha; a plain average would also pull the colour toward black.
    EXPECT_EQ(line.GetPixel(50, 27) & 0xffffffu, 0xff4010u);
    EXPECT_LT(line.GetPixel(50, 27) >> 24, 0x80u);
    EXPECT_EQ(line.GetPixel(50, 45), 0u);

    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(260, 140));
    grey.Fill(90);
    ASSERT_EQ(MotionBlur8(context, grey, 20.0, 1.0), 1);
    EXPECT_EQ(grey.GetPixel(0, 0), 90);
    EXPECT_EQ(grey.GetPixel(259, 139), 90);
}

TEST(FilterMotionBlur, LongBlursReachBeyondThreeTiles)
{
    TiledImage8 layer;
    ASSERT_TRUE(layer.Resize(1400, 128));
    ASSERT_TRUE(layer.FillRect(0, 0, 128, 128, 255));
    TFilterContext context;
    context.work = TRect(0, 0, 1400, 128);
    ASSERT_EQ(MotionBlur8(context, layer, 500.0, 0.0), 1);
    // The filled square ends at column 127, so column 520 is 393 columns away: inside the distance
    // of 500, but more than three times the width of the square.
    EXPECT_GT(layer.GetPixel(520, 64), 0);
}

TEST(FilterMotionBlur, MaskMixesAlphaTooAndThreadsAgree)
{
    TiledImage32 before;
    test::MakeLayer32(before, 46);
    TiledImage8 mask;
    test::MakeMask(mask, 47, 300, 200);
    TFilterContext context;
    context.work = TRect(0, 0, 300, 200);
    TiledImage32 full;
    ASSERT_TRUE(full.Assign(before));
    // The unmasked blur has to run before the mask is set on the shared context, because it
    // supplies the blurred side of the expected mix.
    ASSERT_EQ(MotionBlur32(context, full, 7.0, 0.7), 1);
    context.mask = &mask;
    std::vector<TBpp32> first;
    test::TThreadModes::Each([&](bool threaded) {
        TiledImage32 layer;
        ASSERT_TRUE(layer.Assign(before));
        ASSERT_EQ(MotionBlur32(context, layer, 7.0, 0.7), 1);
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 300; x += 3) {
                const std::uint32_t m = MaskValueAt(context, x, y);
                const TBpp32 b = full.GetPixel(x, y);
                const TBpp32 o = before.GetPixel(x, y);
                // In both skipped cases the mix comes out as b itself: a mask of 255 gives the
                // source no weight, and equal pixels mix to themselves. A mask of 0 is still
                // checked and must give the source back.
                if (m == 255 || (b == o))
                    continue;
                TBpp32 expected = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    expected |= ((m * ((b >> shift) & 0xff) + (255 - m) * ((o >> shift) & 0xff)) / 255) << shift;
                ASSERT_EQ(layer.GetPixel(x, y), expected) << x << "," << y << " m " << m;
            }
        if (!threaded)
            first = test::Pixels(layer);
        else
            EXPECT_EQ(first, test::Pixels(layer));
    });
}

// --- Dilation --------------------------------------------------------------------------

CImage8 BruteDilate(const CImage8& image, int r, bool round)
{
    // Maxima go to a separate image so that a widened pixel is not read again as a source and
    // spread further. Window positions outside the image go to GetPixel unclamped, so the helper
    // relies on it accepting them.
    CImage8 out(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int m = 0;
            for (int dy = -r; dy <= r; ++dy) {
                // For radius 2 the round half-widths are 0, 1, 2, 1, 0, which makes 1 + 3 + 5 + 3
                // + 1 = 13 pixels; the square takes 5 * 5 = 25.
                const int w = round ? static_cast<int>(std::sqrt(static_cast<double>(r * r - dy * dy))) : r;
                for (int dx = -w; dx <= w; ++dx)
                    m = std::max<int>(m, image.GetPixel(x + dx, y + dy));
            }
            out.SetPixel(x, y, static_cast<TBpp8>(m));
        }
    return out;
}

TEST(FilterDilate, SquareAndRoundMaximaOfAnyImage)
{
    CImage8 dot(200, 150);
    dot.Fill(0);
    // The dot lies more than two pixels from each edge, so neither shape is cut off and the full
    // counts can be expected.
    dot.SetPixel(100, 100, 255);
    CImage8 square(dot);
    CImage8 round(dot);
    DilateSquare8(square, 2);
    DilateRound8(round, 2);
    int inSquare = 0;
    int inRound = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            inSquare += square.GetPixel(x, y) == 255;
            inRound += round.GetPixel(x, y) == 255;
        }
    EXPECT_EQ(inSquare, 25);
    EXPECT_EQ(inRound, 13);
    EXPECT_EQ(square.GetPixel(98, 98), 255);
    // The corner is two columns and two rows away: inside the square, but outside the circle since
    // 4 + 4 is more than 4.
    EXPECT_EQ(round.GetPixel(98, 98), 0);

    // The fixed seed makes the images the same on each run, so a failing radius can be reproduced.
    std::mt19937 rng(9);
    for (int round2 = 0; round2 < 2; ++round2)
        for (int r : {0, 1, 3, 7}) {
            // Radius 0 must leave the image as it is. Adding r to the width also varies the row
            // length from 37 to 44.
            CImage8 image(37 + r, 131);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    image.SetPixel(x, y, static_cast<TBpp8>(rng() % 9 == 0 ? rng() : 0));
            // The expected image has to be computed first, because the dilation below overwrites
            // its input.
            const CImage8 expected = BruteDilate(image, r, round2 == 1);
            if (round2 == 1)
                DilateRound8(image, r);
            else
                DilateSquare8(image, r);
            ASSERT_EQ(image.width, 37 + r);
            // The pixels are compared as one run of width * height bytes, which relies on rows
            // lying back to back in Data().
            ASSERT_TRUE(std::equal(image.Data(), image.Data() + image.width * image.height, expected.Data()))
                << "radius " << r << (round2 ? " round" : " square");
        }
}

TEST(FilterDilate, PlainImageEqualsTheTiledKernels)
{
    std::mt19937 rng(10);
    CImage8 image(300, 170);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, static_cast<TBpp8>(rng() % 23 == 0 ? rng() : 0));
    for (int r : {1, 4, 9}) {
        for (bool round : {false, true}) {
            TiledImage8 store;
            ASSERT_TRUE(store.Resize(image.width, image.height));
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    store.SetPixel(x, y, image.GetPixel(x, y));
            if (round)
                (void)DilateTiled8Round(store, r, nullptr);
            else
                (void)DilateTiled8(store, r, nullptr);
            // Both versions work in place, so each radius and shape starts from a new copy of the
            // same image; otherwise the dilations would add up from one pass to the next.
            CImage8 plain(image);
            if (round)
                DilateRound8(plain, r);
            else
                DilateSquare8(plain, r);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    ASSERT_EQ(plain.GetPixel(x, y), store.GetPixel(x, y))
                        << x << "," << y << " radius " << r << (round ? " round" : " square");
        }
    }
}

}  // namespace blur_family_test
} // namespace vorn
