#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace image32_blit_test {

// A w x h image whose pixel (x, y) is opaque with the value y * 16 + x, so
// every pixel tells where it came from.
CImage32 Numbered(int w, int h)
{
    CImage32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(y * 16 + x));
    return img;
}

CImage32 Filled(int w, int h, TBpp32 colour)
{
    CImage32 img(w, h);
    img.Fill(colour);
    return img;
}

TBpp32 From(int x, int y)
{
    return 0xff000000u | static_cast<TBpp32>(y * 16 + x);
}

TEST(Image32_Blit, CopyRectClipsAgainstBothImages)
{
    struct Case {
        int dx, dy, sx, sy, w, h;
        bool result;
        int copiedX, copiedY, copiedW, copiedH; // destination area written
        int shiftX, shiftY;                     // source = destination + shift
    };
    const Case cases[] = {
        {1, 1, 0, 0, 2, 2, true, 1, 1, 2, 2, -1, -1},
        // Negative destination offset: the source is cut on the left and top.
        {-1, -2, 0, 0, 3, 3, true, 0, 0, 2, 1, 1, 2},
        // Negative source offset: the destination moves right.
        {0, 0, -3, 0, 10, 10, true, 3, 0, 3, 3, -3, 0},
        // Past the right and bottom edges of the destination.
        {4, 3, 0, 0, 9, 9, true, 4, 3, 2, 2, -4, -3},
        {6, 0, 0, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},
        {0, 0, 3, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},
        {-2, 0, 0, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 2, false, 0, 0, 0, 0, 0, 0},
    };
    const CImage32 source = Numbered(3, 3);
    for (const Case& c : cases) {
        CImage32 img = Filled(6, 5, 0);
        EXPECT_EQ(img.CopyRect(c.dx, c.dy, source, c.sx, c.sy, c.w, c.h), c.result) << c.dx << "," << c.dy;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= c.copiedX && x < c.copiedX + c.copiedW && y >= c.copiedY
                    && y < c.copiedY + c.copiedH;
                ASSERT_EQ(img.GetPixel(x, y), inside ? From(x + c.shiftX, y + c.shiftY) : 0u)
                    << "case " << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
}

TEST(Image32_Blit, WholeSourceForms)
{
    const CImage32 source = Numbered(2, 2);
    CImage32 img = Filled(3, 3, 0);
    EXPECT_TRUE(img.Copy(1, 1, source));
    EXPECT_EQ(img.GetPixel(2, 2), From(1, 1));
    EXPECT_EQ(img.GetPixel(0, 0), 0u);

    TPaintOp32 orOp;
    orOp.mode = EPaintMode::kOr;
    EXPECT_TRUE(img.Blit(orOp, 0, 0, Filled(1, 1, 0x00f00000u)));
    EXPECT_EQ(img.GetPixel(0, 0), 0x00f00000u);

    EXPECT_TRUE(img.CopyRegion(TRect(1, 0, 2, 1), Numbered(3, 3)));
    EXPECT_EQ(img.GetPixel(0, 0), 0x00f00000u);
    EXPECT_EQ(img.GetPixel(1, 0), From(1, 0));
    EXPECT_EQ(img.GetPixel(2, 0), From(2, 0));
    EXPECT_EQ(img.GetPixel(1, 1), From(0, 0));
}

TEST(Image32_Blit, BlendIsColourOnly)
{
    CImage32 img = Filled(2, 1, 0x80000000u);
    img.SetPixel(1, 0, 0xff000000u);
    const CImage32 white = Filled(2, 1, 0xffffffffu);
    EXPECT_TRUE(img.Blend(0, 0, white, 128));
    EXPECT_EQ(img.GetPixel(0, 0), 0x80808080u);
    EXPECT_EQ(img.GetPixel(1, 0), 0xff808080u);
    EXPECT_TRUE(img.BlendRect(1, 0, white, 0, 0, 1, 1, 255));
    EXPECT_EQ(img.GetPixel(0, 0), 0x80808080u);
    EXPECT_EQ(img.GetPixel(1, 0), 0xffffffffu);
    EXPECT_FALSE(img.BlendRect(2, 0, white, 0, 0, 1, 1, 255));
}

TEST(Image32_Assign, ResizesAndCopiesExactly)
{
    CImage32 source = Numbered(5, 3);
    source.SetPixel(2, 1, 0x00abcdefu); // transparent with colour bits
    CImage32 img(2, 2);
    EXPECT_TRUE(img.Assign(source));
    EXPECT_TRUE(img.Equals(source));
    CImage32 copy(source);
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_NE(copy.pixels, source.pixels);
}

TEST(Image32_Equals, SizeAndWordsMatter)
{
    CImage32 a = Filled(4, 2, 0);
    CImage32 b = Filled(2, 4, 0);
    EXPECT_FALSE(a.Equals(b));
    CImage32 c = Filled(4, 2, 0);
    EXPECT_TRUE(a.Equals(c));
    c.SetPixel(3, 1, 0x00000001u);
    EXPECT_FALSE(a.Equals(c));
}

TEST(Image32_Stretch, NearestPixelWithFixedPointSteps)
{
    const CImage32 source = Numbered(2, 2);
    CImage32 big(4, 4);
    EXPECT_TRUE(big.StretchCopy(source));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(big.GetPixel(x, y), From(x / 2, y / 2)) << x << "," << y;

    const CImage32 four = Numbered(4, 4);
    CImage32 small(2, 2);
    EXPECT_TRUE(small.StretchCopy(four));
    EXPECT_EQ(small.GetPixel(0, 0), From(0, 0));
    EXPECT_EQ(small.GetPixel(1, 0), From(2, 0));
    EXPECT_EQ(small.GetPixel(1, 1), From(2, 2));

    // A destination rectangle hanging off the left edge starts inside the
    // source: columns 0 and 1 show source column 1.
    CImage32 off = Filled(4, 4, 0);
    EXPECT_TRUE(off.StretchCopyTo(-2, 0, 4, 4, source));
    EXPECT_EQ(off.GetPixel(0, 0), From(1, 0));
    EXPECT_EQ(off.GetPixel(1, 3), From(1, 1));
    EXPECT_EQ(off.GetPixel(2, 0), 0u);

    // Part of the source onto part of the destination.
    CImage32 part = Filled(4, 4, 0);
    TPaintOp32 copy;
    copy.subPixelOffset = true;
    EXPECT_TRUE(part.StretchBlitRect(copy, 1, 1, 2, 2, four, 2, 2, 2, 2));
    EXPECT_EQ(part.GetPixel(1, 1), From(2, 2));
    EXPECT_EQ(part.GetPixel(2, 2), From(3, 3));
    EXPECT_EQ(part.GetPixel(0, 0), 0u);
    EXPECT_EQ(part.GetPixel(3, 3), 0u);

    EXPECT_FALSE(part.StretchCopyTo(4, 0, 2, 2, source));
    EXPECT_FALSE(part.StretchCopyTo(0, 0, 0, 2, source));

    // Normal over through the scaled row.
    TPaintOp32 over;
    over.mode = EPaintMode::kNormal;
    over.opacity = 128;
    CImage32 clear = Filled(2, 2, 0);
    EXPECT_TRUE(clear.StretchBlit(over, 0, 0, 2, 2, Filled(1, 1, 0xffff0000u)));
    EXPECT_TRUE(clear.IsUniform(0x80ff0000u));
}

// Strong enlargement with the sub-pixel offset carries the last samples past
// the source's right (and bottom) edge: those destination pixels stay as they
// were, and no pixel beyond the source is read.
TEST(Image32_Stretch, SamplesPastTheSourceEdgeLeaveTheDestination)
{
    struct {
        int srcW, srcH, sx, sy, sw, sh, dw, dh;
    } const cases[] = {
        {1, 1, 0, 0, 1, 1, 300, 200},    // one pixel blown up
        {3, 2, 0, 0, 3, 2, 500, 300},    // whole source
        {9, 9, 6, 5, 3, 4, 401, 333},    // a part ending on the edge
        {9, 9, 2, 2, 3, 3, 300, 300},    // a part inside: nothing to leave out
        {5, 1, 0, 0, 5, 1, 5, 1},        // scale 1
    };
    const TBpp32 untouched = 0x12345678u;
    for (const auto& c : cases) {
        for (bool offset : {false, true}) {
            const CImage32 source = Numbered(c.srcW, c.srcH);
            CImage32 dst = Filled(c.dw + 2, c.dh + 2, untouched);
            TPaintOp32 copy;
            copy.subPixelOffset = offset;
            EXPECT_TRUE(dst.StretchBlitRect(copy, 1, 1, c.dw, c.dh, source, c.sx, c.sy, c.sw, c.sh));
            const std::int64_t bias = offset ? 512 : 0;
            const auto stepX = static_cast<std::int64_t>(static_cast<double>(c.sw) / c.dw * 65536);
            const auto stepY = static_cast<std::int64_t>(static_cast<double>(c.sh) / c.dh * 65536);
            int wrong = 0;
            for (int y = 0; y < c.dh + 2; ++y) {
                const std::int64_t py = (std::int64_t{c.sy} << 16) + bias + (y - 1) * stepY;
                for (int x = 0; x < c.dw + 2; ++x) {
                    const std::int64_t px = (std::int64_t{c.sx} << 16) + bias + (x - 1) * stepX;
                    const bool inside = x >= 1 && x <= c.dw && y >= 1 && y <= c.dh;
                    const int fromX = static_cast<int>(px >> 16), fromY = static_cast<int>(py >> 16);
                    const TBpp32 want =
                        inside && fromX < c.srcW && fromY < c.srcH ? From(fromX, fromY) : untouched;
                    wrong += dst.GetPixel(x, y) != want;
                }
            }
            EXPECT_EQ(wrong, 0) << c.srcW << "x" << c.srcH << " onto " << c.dw << "x" << c.dh << " offset " << offset;
        }
    }
}

// Source positions on images wider than 32767 pixels exceed the 16.16 range
// of an int; the blit must still sample the right pixels.
TEST(Image32_Stretch, FromFarRightOfAVeryWideImage)
{
    CImage32 source(40000, 2);
    source.Fill(0);
    for (int x = 38000; x < 40000; ++x)
        source.SetPixel(x, 1, 0xff000000u | static_cast<TBpp32>(x));
    CImage32 same = Filled(100, 1, 0);
    EXPECT_TRUE(same.StretchBlitRect(TPaintOp32(), 0, 0, 100, 1, source, 39000, 1, 100, 1));
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(same.GetPixel(x, 0), 0xff000000u | static_cast<TBpp32>(39000 + x)) << x;
    // Shrunk by 4 from the far right to the last pixel.
    CImage32 shrunk = Filled(500, 1, 0);
    EXPECT_TRUE(shrunk.StretchBlitRect(TPaintOp32(), 0, 0, 500, 1, source, 38000, 1, 2000, 1));
    for (int x = 0; x < 500; ++x)
        ASSERT_EQ(shrunk.GetPixel(x, 0), 0xff000000u | static_cast<TBpp32>(38000 + 4 * x)) << x;
}

}  // namespace image32_blit_test
} // namespace vorn
