/*
 * Compares the buffered Gaussian blur, pixel for pixel, with a reference that runs the same passes
 * through whole intermediate stores. Frame prepares a context and its mask, Reference computes the
 * expected store from a copy of the input, and the blur then runs on another copy, in the two
 * large comparisons once per thread mode. Radii on both sides of 9 are used because the family
 * changes there from a sampled kernel to repeated box passes. The remaining tests pin the kernel
 * weights, exact colours, mask mixing, the integer quotient and the blur job.
 */
#include "engine/filter/gaussian_blur.h"

#include "engine/filter/gaussian_kernels.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace gaussian_blur_test {

using test::Pixels;
using test::SamePixels;

// The blur composed of its passes between stores, step by step as the
// family is defined: the reference the buffered road must equal.
template <class T>
void Reference(const TFilterContext& context, TiledImage<T>& layer, double radius)
{
    // Holds the horizontal result that the vertical pass reads. A failed ASSERT returns from this
    // helper only, so the calling test would carry on to its comparison.
    TiledImage<T> t1;
    TiledImage<T> t2;
    ASSERT_TRUE(t1.Resize(layer.width, layer.height));
    ASSERT_TRUE(t2.Resize(layer.width, layer.height));
    // With a mask the blur must not land in the layer, since the merge at the end still needs the
    // unblurred pixels there. Without one the layer itself takes the result.
    TiledImage<T>& d = context.mask ? t2 : layer;
    // Truncation decides the road: 8.99 gives 8 and stays on the kernel, while 9.0 and 9.7 both
    // give 9 and use the same boxes. The kernel passes still get the full radius, so 0.3 and 0.0
    // remain distinct inputs to them.
    const int r = radius > 0 ? static_cast<int>(radius) : 0;
    constexpr bool k32 = sizeof(typename TiledImage<T>::Pixel) == 4;
    if (r <= 8) {
        if constexpr (k32) {
            GaussianPassH32(context, layer, t1, radius);
            GaussianPassV32(context, t1, d, radius);
        } else {
            GaussianPassH8(context, layer, t1, radius);
            GaussianPassV8(context, t1, d, radius);
        }
    } else {
        // Three rounds of a horizontal and a vertical box make six passes, numbered 0 to 5: even
        // ones horizontal, odd ones vertical. Only pass 0 reads the layer. Later rounds read d,
        // the output of the round before, otherwise a masked blur would start over from the
        // unblurred pixels.
        for (int pass = 0; pass < 6; pass += 2) {
            if constexpr (k32) {
                BoxPassH32(context, pass == 0 ? layer : d, t1, r, pass);
                BoxPassV32(context, t1, d, r, pass + 1);
            } else {
                BoxPassH8(context, pass == 0 ? layer : d, t1, r, pass);
                BoxPassV8(context, t1, d, r, pass + 1);
            }
        }
    }
    if (context.mask) {
        if constexpr (k32)
            MergeUnderMask32(context, t2, layer);
        else
            MergeUnderMask8(context, t2, layer);
    }
}

struct TFrameCase {
    const char* name;
    int mask;  // 0 none, 1 at offset 0, 2 moved
    TRect work;
};

// The moved mask starts its work at (-30, -10), which the offset (30, 10) set in Frame brings back
// to (0, 0). It covers negative layer coordinates, and the work rectangle row covers a blur that
// leaves a border alone.
const TFrameCase kFrames[] = {
    {"whole", 0, TRect(0, 0, 300, 200)},
    {"work rectangle", 0, TRect(17, 9, 230, 150)},
    {"mask", 1, TRect(0, 0, 300, 200)},
    {"moved mask", 2, TRect(-30, -10, 300, 260)},
};

// Resets the context first, so no mask or offset survives from an earlier frame. The context keeps
// a pointer to the caller's mask, which therefore has to outlive every blur run with it.
void Frame(const TFrameCase& f, TFilterContext& context, TiledImage8& mask)
{
    context = TFilterContext();
    context.work = f.work;
    if (f.mask == 1) {
        test::MakeMask(mask, 5, 300, 200);
        context.mask = &mask;
    } else if (f.mask == 2) {
        test::MakeMask(mask, 6, 420, 330);
        context.mask = &mask;
        context.offsetX = 30;
        context.offsetY = 10;
    }
}

TEST(FilterGaussian, BufferedRoadEqualsThePassesComposedBetweenStores32)
{
    TiledImage32 before;
    test::MakeLayer32(before, 31);
    // Faint alpha: sums whose alpha rounds to 0 but keep colour bits.
    for (int x = 0; x < 60; ++x)
        before.SetPixel(130 + x, 150, 0x01ffffffu);
    // 0.0 and 0.3 are the degenerate kernels, 8.99 is just under the switch to boxes, and 9.0 and
    // 9.7 share one integer radius.
    for (double radius : {0.0, 0.3, 1.0, 2.5, 8.99, 9.0, 9.7, 23.0}) {
        for (const TFrameCase& f : kFrames) {
            SCOPED_TRACE(::testing::Message() << "radius " << radius << ", " << f.name);
            TFilterContext context;
            TiledImage8 mask;
            Frame(f, context, mask);
            TiledImage32 expected;
            ASSERT_TRUE(expected.Assign(before));
            Reference(context, expected, radius);
            // The reference is computed once and each mode starts from a fresh copy of the input,
            // so a difference between thread modes shows up as a mismatch with the same expected
            // pixels.
            test::TThreadModes::Each([&](bool) {
                TiledImage32 layer;
                ASSERT_TRUE(layer.Assign(before));
                EXPECT_TRUE(GaussianBlur32(context, layer, radius));
                ASSERT_TRUE(SamePixels(Pixels(expected), Pixels(layer), layer.width));
            });
        }
    }
}

TEST(FilterGaussian, BufferedRoadEqualsThePassesComposedBetweenStores8)
{
    TiledImage8 before;
    test::MakeLayer8(before, 32);
    for (double radius : {0.0, 1.0, 4.5, 9.0, 31.0}) {
        for (const TFrameCase& f : kFrames) {
            SCOPED_TRACE(::testing::Message() << "radius " << radius << ", " << f.name);
            TFilterContext context;
            TiledImage8 mask;
            Frame(f, context, mask);
            TiledImage8 expected;
            ASSERT_TRUE(expected.Assign(before));
            Reference(context, expected, radius);
            test::TThreadModes::Each([&](bool) {
                TiledImage8 layer;
                ASSERT_TRUE(layer.Assign(before));
                EXPECT_TRUE(GaussianBlur8(context, layer, radius));
                ASSERT_TRUE(SamePixels(Pixels(expected), Pixels(layer), layer.width));
            });
        }
    }
    // The mask blur of selections takes the kernel at any radius.
    TFilterContext context;
    // Reference cannot serve here, as it would send 12.5 to the box passes. The two kernel passes
    // are called directly instead, the vertical one writing back over the store the horizontal one
    // has already read.
    context.work = TRect(0, 0, 300, 200);
    TiledImage8 expected;
    ASSERT_TRUE(expected.Assign(before));
    TiledImage8 t1;
    ASSERT_TRUE(t1.Resize(300, 200));
    GaussianPassH8(context, expected, t1, 12.5);
    GaussianPassV8(context, t1, expected, 12.5);
    TiledImage8 layer;
    ASSERT_TRUE(layer.Assign(before));
    EXPECT_TRUE(GaussianBlurMask8(context, layer, 12.5));
    EXPECT_TRUE(SamePixels(Pixels(expected), Pixels(layer), layer.width));
}

// Entry d is the weight at distance d from the centre, on one side only. The expected numbers
// equal 64 * exp(-d * d / (2 * r * r)) cut to an integer: for r = 1 that is 64, 38.8, 8.7 and 0.7,
// giving 64, 38, 8, 0. The list reaches three radii out, hence 25 entries for 8, the last of which
// is already 0.
TEST(FilterGaussian, KernelWeights)
{
    EXPECT_EQ(GaussianKernelWeights(0.0), std::vector<std::uint32_t>{64});
    EXPECT_EQ(GaussianKernelWeights(0.3), std::vector<std::uint32_t>{64});  // half-width 0
    EXPECT_EQ(GaussianKernelWeights(1.0), (std::vector<std::uint32_t>{64, 38, 8, 0}));
    const std::vector<std::uint32_t> w8 = GaussianKernelWeights(8.0);
    ASSERT_EQ(w8.size(), 25u);
    EXPECT_EQ(w8[23], 1u);
    EXPECT_EQ(w8[24], 0u);
}

TEST(FilterGaussian, UniformAreaStaysExactAndARedDotGetsNoDarkFringe)
{
    // Two radii for the kernel and two for the boxes. At 50 the reach from the work area, which
    // starts at x = 20, goes past the layer's edge, and the uniform colour still has to come out
    // exact.
    for (double radius : {2.0, 8.0, 9.0, 50.0}) {
        SCOPED_TRACE(radius);
        TiledImage32 layer;
        ASSERT_TRUE(layer.Resize(300, 260));
        layer.Fill(0xff3a7bd5u);
        TFilterContext context;
        context.work = TRect(20, 30, 200, 150);
        EXPECT_TRUE(GaussianBlur32(context, layer, radius));
        for (int y = 0; y < 260; y += 3)
            for (int x = 0; x < 300; x += 3)
                ASSERT_EQ(layer.GetPixel(x, y), 0xff3a7bd5u) << x << "," << y;

        // A single opaque red pixel among transparent black ones. If colours were averaged without
        // weighing them by alpha, the black would darken the red around the dot.
        TiledImage32 dot;
        ASSERT_TRUE(dot.Resize(200, 200));
        dot.SetPixel(100, 100, 0xffff0000u);
        context.work = TRect(0, 0, 200, 200);
        EXPECT_TRUE(GaussianBlur32(context, dot, radius));
        int reached = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const TBpp32 p = dot.GetPixel(x, y);
                if (p == 0)
                    continue;
                ++reached;
                // Alpha may take any value here, but the colour must be pure red wherever anything
                // was written, including places where alpha has fallen to 0.
                ASSERT_EQ(p & 0x00ffffffu, 0x00ff0000u) << x << "," << y;
            }
        // Guards against an empty success: the loop skips pixels that are 0, so a blur that spread
        // nothing, or erased the dot, would otherwise pass.
        EXPECT_GT(reached, 1);
    }
}

TEST(FilterGaussian, TinyRadiusKeepsVisiblePixelsAndEmptyLayersGainNoTiles)
{
    TiledImage32 layer;
    test::MakeLayer32(layer, 9);
    const std::vector<TBpp32> before = Pixels(layer);
    TFilterContext context;
    context.work = TRect(0, 0, layer.width, layer.height);
    EXPECT_TRUE(GaussianBlur32(context, layer, 0.3));
    const std::vector<TBpp32> after = Pixels(layer);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Only pixels with some alpha are held to their old value. The colour bits of fully
        // transparent ones may change even at this radius, so they are not compared.
        if (before[i] >> 24) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
    }

    // One radius for each road. A blur that wrote zeros into an empty store would give the right
    // pixels but allocate tiles for nothing, which only HasTiles reveals.
    TiledImage32 empty;
    ASSERT_TRUE(empty.Resize(500, 400));
    context.work = TRect(0, 0, 500, 400);
    for (double radius : {3.0, 40.0})
        EXPECT_TRUE(GaussianBlur32(context, empty, radius));
    EXPECT_FALSE(empty.HasTiles());
}

TEST(FilterGaussian, MaskValuesMixTheBlurredValue)
{
    // A column of 255 on 0: the blurred value next to it, mixed half-way.
    TiledImage8 layer;
    // The left half is 255 and the right half 0, so x = 32 is the first zero column next to the
    // edge. The mask is 128 in that column and 0 elsewhere.
    ASSERT_TRUE(layer.Resize(64, 64));
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(64, 64));
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 32; ++x)
            layer.SetPixel(x, y, 255);
        mask.SetPixel(32, y, 128);
    }
    TFilterContext context;
    context.work = TRect(0, 0, 64, 64);
    TiledImage8 plain;
    ASSERT_TRUE(plain.Assign(layer));
    EXPECT_TRUE(GaussianBlur8(context, plain, 2.0));
    context.mask = &mask;
    EXPECT_TRUE(GaussianBlur8(context, layer, 2.0));
    const int b = plain.GetPixel(32, 20);
    // If the blur did not reach this pixel, the next expectation would compare 0 with 0 and prove
    // nothing.
    ASSERT_GT(b, 0);
    // The layer held 0 here, so only the blurred share remains, b * 128 / 255 rounded down. The
    // shifts do that division exactly: for b = 100, 12801 + 50 = 12851, and 12851 >> 8 is 50, as
    // is 12800 / 255.
    EXPECT_EQ(layer.GetPixel(32, 20), (b * 128 + 1 + ((b * 128 + 1) >> 8)) >> 8);
    EXPECT_EQ(layer.GetPixel(33, 20), 0);  // mask 0: untouched
    EXPECT_EQ(layer.GetPixel(31, 20), 255);
}

TEST(FilterGaussian, QuotientsFromDoublesAreExact)
{
    std::mt19937 rng(4);
    for (int i = 0; i < 200000; ++i) {
        const std::int32_t d = static_cast<std::int32_t>(rng() % 0x7fffffffu) + 1;
        // Limits n so that the quotient stays within 0 to 255 and n fits 32 bits. The product is
        // taken in 64 bits because 255 * d overflows an int for large d.
        const std::int64_t top = std::min<std::int64_t>(255 * std::int64_t{d}, 0x7fffffff);
        std::int32_t n = static_cast<std::int32_t>(rng() % (top + 1));
        // Random numbers rarely land where a division through doubles could round wrongly, so half
        // of the rounds are pushed there. With d = 7 and n = 30, this gives 28 and the step below
        // gives 34; both must yield 4.
        if (i % 4 == 0)
            n = static_cast<std::int32_t>(std::min<std::int64_t>(top, (n / d) * std::int64_t{d}));  // exact multiples
        if (i % 4 == 1 && n > 0)
            n = static_cast<std::int32_t>(std::min<std::int64_t>(top, (n / d + 1) * std::int64_t{d} - 1));  // just below
        ASSERT_EQ(gauss_detail::ExactQuotient(n, d), static_cast<std::uint32_t>(n / d)) << n << " / " << d;
    }
}

TEST(FilterGaussian, BlurJobCopiesBlursAndCopiesBack)
{
    TiledImage32 layer;
    test::MakeLayer32(layer, 14);
    TiledImage8 mask;
    test::MakeMask(mask, 15, 300, 200);
    CGaussianBlurJob job;
    // The job is compared with a direct blur of the same layer, which runs only after the result
    // has been fetched. Had the job blurred the layer itself, the direct run would blur it twice
    // and the stores would differ.
    ASSERT_TRUE(job.Setup32(&mask, 0, 0, layer));
    EXPECT_TRUE(job.hasMask);
    ASSERT_TRUE(job.Run(5.0));
    TiledImage32 out;
    ASSERT_TRUE(job.CopyResult(nullptr, &out));
    TFilterContext context;
    context.Setup32(layer, 0, 0, &mask, nullptr);
    EXPECT_TRUE(GaussianBlur32(context, layer, 5.0));
    EXPECT_TRUE(SamePixels(Pixels(layer), Pixels(out), layer.width));
    // The job was set up for 32 bits, so asking it for an 8-bit result has to fail.
    TiledImage8 wrongDepth;
    EXPECT_FALSE(job.CopyResult(&wrongDepth, nullptr));
}

}  // namespace gaussian_blur_test
} // namespace vorn

namespace vorn {
namespace gaussian_blur_test {

// Small sparse stores full of the pixels that decide line skips: transparent
// pixels with colour bits and alpha 1, on random work rectangles and masks.
TEST(FilterGaussian, SeededSweepOfSparseFaintContentMatchesTheComposedPasses)
{
    // The seed is fixed so that a failing round can be run again. Adding or removing a draw shifts
    // the content of everything after it.
    std::mt19937 rng(77);
    std::uint64_t checksum = 0;
    for (int round = 0; round < 300; ++round) {
        const int w = 20 + static_cast<int>(rng() % 50);
        const int h = 10 + static_cast<int>(rng() % 40);
        TiledImage32 before;
        ASSERT_TRUE(before.Resize(w, h));
        const int count = static_cast<int>(rng() % 40);
        for (int i = 0; i < count; ++i) {
            const TBpp32 v = static_cast<TBpp32>(rng());
            // Four of the kinds have alpha 0 or 1 or are fully opaque with chosen colour bits, and
            // the last is arbitrary. A line skip that looked at alpha alone would lose the colour
            // bits of the first and fifth.
            const TBpp32 kinds[] = {0x00ffffffu, 0x01ffffffu, 0x01000000u | (v & 0xffffffu), 0xff000000u | v,
                                    0x00000001u, v};
            before.SetPixel(static_cast<int>(rng() % w), static_cast<int>(rng() % h), kinds[rng() % 6]);
        }
        TFilterContext context;
        // The origin can be as low as -5 and the size can carry the rectangle past the far edge,
        // so clipping on each side is exercised.
        context.work = TRect(static_cast<int>(rng() % w) - 5, static_cast<int>(rng() % h) - 5,
                             1 + static_cast<int>(rng() % w), 1 + static_cast<int>(rng() % h));
        TiledImage8 mask;
        // About half of the rounds use a mask, which is mostly 0 with scattered points, two thirds
        // of them 255. It is 10 pixels larger each way than the layer and shifted by up to 5 in
        // either direction.
        if (rng() % 2) {
            ASSERT_TRUE(mask.Resize(w + 10, h + 10));
            for (int i = 0; i < 200; ++i)
                mask.SetPixel(static_cast<int>(rng() % (w + 10)), static_cast<int>(rng() % (h + 10)),
                              static_cast<TBpp8>(rng() % 3 ? 255 : rng()));
            context.mask = &mask;
            context.offsetX = static_cast<int>(rng() % 11) - 5;
            context.offsetY = static_cast<int>(rng() % 11) - 5;
        }
        const double radii[] = {0.5, 1.0, 2.0, 9.0, 10.0, 13.0};
        const double radius = radii[rng() % 6];
        SCOPED_TRACE(::testing::Message() << "round " << round << " radius " << radius);
        TiledImage32 expected;
        ASSERT_TRUE(expected.Assign(before));
        Reference(context, expected, radius);
        TiledImage32 layer;
        ASSERT_TRUE(layer.Assign(before));
        EXPECT_TRUE(GaussianBlur32(context, layer, radius));
        ASSERT_TRUE(SamePixels(Pixels(expected), Pixels(layer), w));
        // Folds the output of all rounds into one wrapping number. Equal stores could also mean
        // that both were blank, and a final value other than 0 shows that some round left pixels
        // behind.
        for (TBpp32 p : Pixels(layer))
            checksum = checksum * 1000003u + p;
    }
    EXPECT_NE(checksum, 0u);
}

}  // namespace gaussian_blur_test
} // namespace vorn
