/*
 * Checks the 8-bit image's pixel, fill, blit, bit and test operations against small results worked
 * out by hand. Filled and Numbered build the inputs, the operation under test changes an image in
 * place, and Row turns one row into text, so a single comparison shows both what changed and what
 * stayed. Several tests carry one image through successive calls, so reordering the calls changes
 * the expected numbers. Rectangle and span calls return false when clipping leaves them no pixels.
 */
#include "engine/image/image8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vorn {
namespace image8_test {

CImage8 Filled(int w, int h, TBpp8 value)
{
    CImage8 img(w, h);
    EXPECT_TRUE(img.Fill(value));
    return img;
}

// Counts from 1 in steps of 1 per column and 16 per row, so (1, 1) is 18. For the 4 x 3 and 3 x 3
// images used here the values are distinct and nonzero.
CImage8 Numbered(int w, int h)
{
    CImage8 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y, static_cast<TBpp8>(1 + y * 16 + x));
    return img;
}

std::string Row(const CImage8& img, int y)
{
    std::string s;
    for (int x = 0; x < img.width; ++x) {
        if (x)
            s += ' ';
        s += std::to_string(img.GetPixel(x, y));
    }
    return s;
}

TEST(Image8_Pixels, BlendMaxMinAndOutside)
{
    struct Case {
        TBpp8 old, value;
        std::uint8_t opacity;
        TBpp8 expected;
    };
    for (const Case& c : {Case{50, 200, 0, 50}, Case{50, 200, 255, 200}, Case{0, 255, 128, 128},
                          Case{0, 200, 128, 100}, Case{255, 0, 1, 254}}) {
        // The blend is (old x (255 - opacity) + value x opacity) / 255, rounded down: 200 over 0
        // at 128 gives 100.4, so 100. Both blend calls must agree on it.
        CImage8 img = Filled(2, 2, c.old);
        img.BlendPixel(1, 1, c.value, c.opacity);
        EXPECT_EQ(img.GetPixel(1, 1), c.expected) << int(c.old) << " " << int(c.value) << " " << int(c.opacity);
        img.BlendPixelOp(0, 0, c.value, c.opacity);
        EXPECT_EQ(img.ConstGetPixel(0, 0), c.expected);
    }

    CImage8 img = Filled(3, 1, 100);
    img.SetPixelMax(0, 0, 99);
    img.SetPixelMax(1, 0, 101);
    img.SetPixelMin(2, 0, 101);
    EXPECT_EQ(Row(img, 0), "100 101 100");
    img.SetPixelMin(2, 0, 7);
    EXPECT_EQ(img.GetPixel(2, 0), 7);

    // One step past each of the four edges, writes must be dropped and reads give 0. The row check
    // after the loop shows that nothing landed on a real pixel.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        img.SetPixel(x, y, 1);
        img.BlendPixel(x, y, 1, 255);
        img.SetPixelMax(x, y, 255);
        img.SetPixelMin(x, y, 0);
        EXPECT_EQ(img.GetPixel(x, y), 0);
    }
    EXPECT_EQ(Row(img, 0), "100 101 7");
}

TEST(Image8_Reads, WrappedAndAverage)
{
    CImage8 img = Numbered(4, 3);
    EXPECT_EQ(img.GetPixelWrapped(-1, -1), img.GetPixel(3, 2));
    EXPECT_EQ(img.GetPixelWrapped(-4, 3), img.GetPixel(0, 0));
    EXPECT_EQ(img.GetPixelWrapped(9, 4), img.GetPixel(1, 1));

    CImage8 block(3, 2);
    block.SetPixel(0, 0, 10);
    block.SetPixel(1, 0, 20);
    block.SetPixel(0, 1, 30);
    block.SetPixel(1, 1, 41);
    // The sum 101 shifts down to 25. A block also needs its right and lower neighbours, so one
    // starting in the last column or last row gives 0.
    EXPECT_EQ(block.Average2x2(0, 0), (10 + 20 + 30 + 41) >> 2);
    EXPECT_EQ(block.Average2x2Fast(0, 0), (10 + 20 + 30 + 41) >> 2);
    EXPECT_EQ(block.Average2x2(2, 0), 0);
    EXPECT_EQ(block.Average2x2(0, 1), 0);
    EXPECT_EQ(block.Average2x2(-1, 0), 0);
}

TEST(Image8_Fills, ClippedRectanglesAndModes)
{
    CImage8 img = Filled(4, 3, 100);
    img.SetPixel(0, 0, 0);
    // Mode 1 at opacity 128 toward 255: F(255 x 128 + d x 127).
    EXPECT_TRUE(img.FillRectBlend(-1, -1, 2, 2, 255, 128));
    EXPECT_EQ(Row(img, 0), "128 100 100 100");
    EXPECT_EQ(Row(img, 1), "100 100 100 100");
    EXPECT_TRUE(img.FillRectBlend(3, 2, 5, 5, 255, 128));
    // (255 x 128 + 100 x 127) / 255 is 177.8, rounded down.
    EXPECT_EQ(img.GetPixel(3, 2), 177);
    EXPECT_FALSE(img.FillRectBlend(4, 0, 1, 1, 255, 128));

    EXPECT_TRUE(img.FillRect(1, 1, 2, 9, 9));
    EXPECT_EQ(Row(img, 1), "100 9 9 100");
    EXPECT_EQ(Row(img, 2), "100 9 9 177");
    EXPECT_FALSE(img.FillRect(0, 0, 4, 0, 9));

    TFillOp8 raise;
    // Mode 6 keeps the larger of pixel and value: the 9s rise to 100, while 128 and 177 stay.
    raise.mode = 6;
    raise.value = 100;
    EXPECT_TRUE(img.FillOp(raise));
    EXPECT_EQ(Row(img, 0), "128 100 100 100");
    EXPECT_EQ(Row(img, 2), "100 100 100 177");

    EXPECT_TRUE(img.FillBlend(0, 255));
    EXPECT_TRUE(img.IsClear());
}

TEST(Image8_FillSpan, BlendsTowardTheValueInclusive)
{
    struct Case {
        int x0, x1;
        bool result;
        const char* row;
    };
    // Both ends are painted and may come in either order, so 4 and 1 cover pixels 1 to 4. A span
    // wholly outside changes nothing and returns false.
    for (const Case& c : {Case{4, 1, true, "0 128 128 128 128 0"}, Case{-2, 0, true, "128 0 0 0 0 0"},
                          Case{5, 99, true, "0 0 0 0 0 128"}, Case{-3, -1, false, "0 0 0 0 0 0"},
                          Case{6, 7, false, "0 0 0 0 0 0"}}) {
        CImage8 img = Filled(6, 2, 0);
        EXPECT_EQ(img.FillSpan(c.x0, c.x1, 1, 255, 128), c.result) << c.x0;
        EXPECT_EQ(Row(img, 1), c.row) << c.x0 << ".." << c.x1;
        EXPECT_TRUE(img.GetPixel(0, 0) == 0);
    }
    CImage8 img = Filled(6, 2, 0);
    EXPECT_FALSE(img.FillSpan(0, 5, 2, 255, 255));

    // Fractional ends weight their pixels by cover: pixel 2 is covered for three quarters and
    // pixel 5 for a half, hence 192 and 127.
    EXPECT_TRUE(img.FillSpanF(2.25, 5.5, 0, 255, 255));
    EXPECT_EQ(Row(img, 0), "0 0 192 255 255 127");
    EXPECT_FALSE(img.FillSpanF(0, 5, -1, 255, 255));
}

TEST(Image8_Blit, ClipsAndCombinesByMode)
{
    const CImage8 source = Numbered(3, 3);
    CImage8 img = Filled(4, 3, 0);
    // Clipping the target's left and top must advance the source start by as much, so target (0,
    // 0) shows source (1, 1), which is 18.
    EXPECT_TRUE(img.CopyRect(-1, -1, source, 0, 0, 3, 3));
    EXPECT_EQ(Row(img, 0), "18 19 0 0");
    EXPECT_EQ(Row(img, 1), "34 35 0 0");
    EXPECT_EQ(Row(img, 2), "0 0 0 0");
    EXPECT_TRUE(img.CopyRect(2, 1, source, -1, 0, 3, 3));
    EXPECT_EQ(Row(img, 1), "34 35 0 1");
    EXPECT_FALSE(img.CopyRect(0, 3, source, 0, 0, 3, 3));
    EXPECT_FALSE(img.CopyRect(0, 0, source, 3, 0, 3, 3));

    TPaintOp8 add;
    add.mode = EPaintMode::kColourAdd;
    add.opacity = 128;
    CImage8 sum = Filled(2, 1, 250);
    EXPECT_TRUE(sum.Blit(add, 0, 0, Filled(2, 1, 10)));
    EXPECT_EQ(Row(sum, 0), "255 255");
    CImage8 base = Filled(2, 1, 100);
    EXPECT_TRUE(base.Blit(add, 1, 0, Filled(1, 1, 200)));
    EXPECT_EQ(Row(base, 0), "100 200"); // 100 + 200 x 128 / 255

    CImage8 region = Filled(3, 3, 0);
    EXPECT_TRUE(region.CopyRegion(TRect(1, 1, 5, 5), source));
    EXPECT_EQ(Row(region, 0), "0 0 0");
    EXPECT_EQ(Row(region, 2), "0 34 35");
    EXPECT_TRUE(region.Copy(0, 0, source));
    EXPECT_EQ(Row(region, 0), "1 2 3");

    CImage8 assigned;
    EXPECT_TRUE(assigned.Assign(source));
    EXPECT_EQ(assigned.width, 3);
    EXPECT_EQ(Row(assigned, 2), "33 34 35");
    CImage8 copy(source);
    EXPECT_EQ(Row(copy, 1), "17 18 19");
    EXPECT_NE(copy.pixels, source.pixels);
}

TEST(Image8_BitOp, KindsOnTheClippedRectangle)
{
    struct Case {
        int kind;
        TBpp8 value, expected;
    };
    // Kind 0 ands, 1 ors and 2 xors with the value, and 3 inverts. Kinds 4 and -1 change nothing,
    // yet the call still returns true.
    for (const Case& c : {Case{0, 0x0f, 0x0c}, Case{1, 0x0f, 0x3f}, Case{2, 0xff, 0xc3}, Case{3, 0, 0xc3},
                          Case{4, 0xff, 0x3c}, Case{-1, 0xff, 0x3c}}) {
        CImage8 img = Filled(3, 2, 0x3c);
        EXPECT_TRUE(img.BitOpRect(1, 1, 9, 9, c.kind, c.value));
        EXPECT_EQ(img.GetPixel(2, 1), c.expected) << "kind " << c.kind;
        EXPECT_EQ(img.GetPixel(0, 1), 0x3c);
        EXPECT_EQ(img.GetPixel(2, 0), 0x3c);
    }
    CImage8 img = Filled(3, 2, 0x3c);
    // Two rows from -2 end just above row 0, so nothing may flip. The uniform 0xc3 below confirms
    // it: a pixel inverted twice would be back at 0x3c.
    EXPECT_FALSE(img.BitOpRect(0, -2, 3, 2, 3, 0));
    EXPECT_TRUE(img.BitOp(3, 0));
    EXPECT_TRUE(img.IsUniform(0xc3));
}

TEST(Image8_Tests, UniformFirstAndClear)
{
    CImage8 img = Filled(5, 3, 7);
    TBpp8 first = 0;
    EXPECT_TRUE(img.IsUniform(7));
    EXPECT_TRUE(img.IsUniformGet(first));
    EXPECT_EQ(first, 7);
    EXPECT_TRUE(img.IsUniformFirst());
    EXPECT_FALSE(img.IsClear());
    img.SetPixel(4, 2, 8);
    EXPECT_FALSE(img.IsUniform(7));
    EXPECT_FALSE(img.IsUniformGet(first));
    EXPECT_FALSE(img.IsUniformFirst());
    EXPECT_TRUE(Filled(4, 4, 0).IsClear());
}

TEST(Image8_FromNonZero8, BoundingBoxOfNonZeroPixels)
{
    CImage8 img = Filled(8, 6, 0);
    EXPECT_TRUE(FromNonZero8(img).IsNull());
    img.SetPixel(0, 0, 1);
    EXPECT_EQ(FromNonZero8(img), TRect(0, 0, 1, 1));
    img.SetPixel(0, 0, 0);
    img.SetPixel(5, 1, 9);
    img.SetPixel(2, 3, 255);
    // The rectangle is left, top, width, height: (5, 1) and (2, 3) span columns 2 to 5 and rows 1
    // to 3, so 4 x 3.
    EXPECT_EQ(FromNonZero8(img), TRect(2, 1, 4, 3));
    img.SetPixel(7, 5, 1);
    EXPECT_EQ(FromNonZero8(img), TRect(2, 1, 6, 5));
}

}  // namespace image8_test
} // namespace vorn
