/*
 * Paints spans, rectangles, circles, gradients and checkerboards into small images, flattens
 * others onto a background, and compares the pixels with values worked out by hand. Filled usually
 * makes the starting image, and RowPattern turns a row into text so that its coverage can be
 * compared as one string. The boolean results are checked too: false is expected where no pixel
 * lies inside the image or where a size or period is unusable. Several tests paint the same image
 * in steps, so later expectations depend on the order of the calls before them.
 */
#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vorn {
namespace image32_fill_test {

constexpr TBpp32 kBlack = 0xff000000u;
constexpr TBpp32 kWhite = 0xffffffffu;
// Neither grey equals 0, black or white, so a checker square cannot be mistaken for an unpainted
// pixel.
constexpr TBpp32 kA = 0xffaaaaaau;
constexpr TBpp32 kB = 0xff555555u;

CImage32 Filled(int w, int h, TBpp32 colour)
{
    CImage32 img(w, h);
    img.Fill(colour);
    return img;
}

// One character per pixel of row y: '#' where the pixel equals `on`, '.'
// where it equals `off`, '?' otherwise.
std::string RowPattern(const CImage32& img, int y, TBpp32 on, TBpp32 off)
{
    std::string s;
    for (int x = 0; x < img.width; ++x) {
        const TBpp32 p = img.GetPixel(x, y);
        // An unexpected colour becomes '?', so a wrongly blended pixel fails the comparison
        // instead of passing as background.
        s += p == on ? '#' : p == off ? '.' : '?';
    }
    return s;
}

// Both ends are painted, so 3 to 10 covers eight pixels in either argument order, and -3 to 2 is
// cut to columns 0 to 2. The cases paint row 1 and also check row 0, which catches a span landing
// on the wrong row.
TEST(Image32_FillSpan, SwapsClipsAndPaintsInclusiveEnds)
{
    struct Case {
        int x0, x1;
        bool result;
        const char* row;
    };
    const Case cases[] = {
        {10, 3, true, "...########....."},
        {3, 10, true, "...########....."},
        {-3, 2, true, "###............."},
        {14, 40, true, "..............##"},
        {-5, -1, false, "................"},
        {16, 30, false, "................"},
    };
    for (const Case& c : cases) {
        CImage32 img = Filled(16, 2, 0);
        EXPECT_EQ(img.FillSpan(c.x0, c.x1, 1, kWhite, 255), c.result) << c.x0 << ".." << c.x1;
        EXPECT_EQ(RowPattern(img, 1, kWhite, 0), c.row) << c.x0 << ".." << c.x1;
        EXPECT_EQ(RowPattern(img, 0, kWhite, 0), "................");
    }
    CImage32 img = Filled(4, 1, 0);
    EXPECT_FALSE(img.FillSpan(0, 3, 1, kWhite, 255));
    EXPECT_FALSE(img.FillSpan(0, 3, -1, kWhite, 255));
    // Over a transparent pixel the colour takes the opacity as its alpha.
    EXPECT_TRUE(img.FillSpan(0, 0, 0, 0xffff0000u, 128));
    EXPECT_EQ(img.GetPixel(0, 0), 0x80ff0000u);
}

// The arguments are the column and then the two inclusive rows. White at opacity 128 over opaque
// black gives 255 x 128 / 255 = 128, or 0x80, in each colour channel, while alpha stays 0xff.
TEST(Image32_BlendVSpan, OpaqueKeepsAlphaOthersBlendOver)
{
    CImage32 img = Filled(2, 5, kBlack);
    img.SetPixel(1, 2, 0);
    EXPECT_TRUE(img.BlendVSpan(1, 3, 1, kWhite, 128));
    EXPECT_EQ(img.GetPixel(1, 0), kBlack);
    EXPECT_EQ(img.GetPixel(1, 1), 0xff808080u);
    EXPECT_EQ(img.GetPixel(1, 2), 0x80ffffffu); // transparent: normal over
    EXPECT_EQ(img.GetPixel(1, 3), 0xff808080u);
    EXPECT_EQ(img.GetPixel(1, 4), kBlack);
    EXPECT_EQ(img.GetPixel(0, 1), kBlack);

    // Rows -10 to 0 are clipped to row 0 alone, so row 1 must stay black.
    EXPECT_TRUE(img.BlendVSpan(0, -10, 0, kWhite, 255));
    EXPECT_EQ(img.GetPixel(0, 0), kWhite);
    EXPECT_EQ(img.GetPixel(0, 1), kBlack);
    EXPECT_FALSE(img.BlendVSpan(2, 0, 4, kWhite, 255));
    EXPECT_FALSE(img.BlendVSpan(-1, 0, 4, kWhite, 255));
    EXPECT_FALSE(img.BlendVSpan(0, 5, 9, kWhite, 255));
}

TEST(Image32_FillSpanF, AntiAliasedEndsOnTheGivenRow)
{
    CImage32 img = Filled(8, 2, kBlack);
    // The ends are given in reverse. The span covers three quarters of column 2, all of columns 3
    // and 4, and half of column 5.
    EXPECT_TRUE(img.FillSpanF(5.5, 2.25, 1, kWhite, 255));
    // Weights 255 x (255 - 63) / 255 = 192, 255, 255, 127.
    const TBpp32 expected[] = {kBlack, kBlack, 0xffc0c0c0u, kWhite, kWhite, 0xff7f7f7fu, kBlack, kBlack};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(img.GetPixel(x, 1), expected[x]) << x;
        EXPECT_EQ(img.GetPixel(x, 0), kBlack) << x;
    }
    EXPECT_FALSE(img.FillSpanF(0, 3, 2, kWhite, 255));
}

TEST(Image32_FillVSpanF, EndWeightsAndClippedEnds)
{
    struct Case {
        double y0, y1;
        std::uint8_t rows[4]; // expected grey level of each row over black
    };
    const Case cases[] = {
        // Rows 1..3: 255 - trunc(0.25 x 255) = 192, full, trunc(0.5 x 255) = 127.
        {1.25, 3.5, {0, 192, 255, 127}},
        {3.5, 1.25, {0, 192, 255, 127}},
        // Both ends in one row: trunc(0.5 x 255) = 127.
        {2.25, 2.75, {0, 0, 127, 0}},
        // The end row lies below the image: the start row keeps its own weight.
        {3.5, 9.25, {0, 0, 0, 128}},
        // A start above the image paints the first row fully, never more.
        {-0.5, 1.5, {255, 127, 0, 0}},
    };
    for (const Case& c : cases) {
        CImage32 img = Filled(1, 4, kBlack);
        EXPECT_TRUE(img.FillVSpanF(0, c.y0, c.y1, kWhite, 255)) << c.y0;
        for (int y = 0; y < 4; ++y) {
            // The multiplication copies the level into the three colour channels: 192 becomes
            // 0xc0c0c0.
            const TBpp32 grey = c.rows[y] * 0x010101u;
            EXPECT_EQ(img.GetPixel(0, y), 0xff000000u | grey) << c.y0 << ".." << c.y1 << " row " << y;
        }
    }
    CImage32 img = Filled(2, 4, kBlack);
    EXPECT_FALSE(img.FillVSpanF(2, 0, 3, kWhite, 255));
    EXPECT_FALSE(img.FillVSpanF(0, -3, -1, kWhite, 255));
    EXPECT_FALSE(img.FillVSpanF(0, 4.5, 6, kWhite, 255));
    // The refused calls must not have painted: column 2 is outside, -3 to -1 lies above the image,
    // and 4.5 starts below the last row, 3.
    EXPECT_TRUE(img.IsUniform(kBlack));
}

// A row reaches sqrt(t) to each side of the centre, and both ends are truncated to whole columns.
// Row 3 has t = 9 - 4 = 5, which gives columns 2 to 7: six pixels, not symmetric about column 5.
// Row 5 has t = 9 and covers columns 2 to 8.
TEST(Image32_FillCircle, RowsSampledAtIntegerY)
{
    CImage32 img = Filled(11, 11, 0);
    EXPECT_TRUE(img.FillCircle(5, 5, 3, kWhite, 255, false));
    // t = 9 - (y - 5)^2; rows 2 and 8 have t = 0 and stay empty.
    EXPECT_EQ(RowPattern(img, 1, kWhite, 0), "...........");
    EXPECT_EQ(RowPattern(img, 2, kWhite, 0), "...........");
    EXPECT_EQ(RowPattern(img, 3, kWhite, 0), "..######..."); // trunc(2.76)..trunc(7.24)
    EXPECT_EQ(RowPattern(img, 5, kWhite, 0), "..#######..");
    EXPECT_EQ(RowPattern(img, 7, kWhite, 0), "..######...");
    EXPECT_EQ(RowPattern(img, 8, kWhite, 0), "...........");

    CImage32 edge = Filled(4, 4, 0);
    EXPECT_TRUE(edge.FillCircle(0, 0, 2.5, kWhite, 255, false));
    EXPECT_EQ(RowPattern(edge, 0, kWhite, 0), "###.");
    EXPECT_EQ(RowPattern(edge, 2, kWhite, 0), "##.."); // trunc(-1.5)..trunc(1.5)
    EXPECT_FALSE(edge.FillCircle(2, 2, 0, kWhite, 255, false));
    EXPECT_FALSE(edge.FillCircle(-3, 2, 2, kWhite, 255, true));
    EXPECT_FALSE(edge.FillCircle(2, 7, 2, kWhite, 255, true));

    CImage32 smooth = Filled(11, 11, kBlack);
    EXPECT_TRUE(smooth.FillCircle(5, 5, 3, kWhite, 255, true));
    EXPECT_EQ(smooth.GetPixel(5, 5), kWhite);
    EXPECT_EQ(smooth.GetPixel(5, 2), kBlack);
    // The left end of row 3 is 2.76, so column 2 is covered only in part. Any grey between the two
    // colours is accepted here.
    const TBpp32 rim = smooth.GetPixel(2, 3);
    EXPECT_NE(rim, kBlack);
    EXPECT_NE(rim, kWhite);
}

TEST(Image32_Fills, RectanglesClipAndModesDiffer)
{
    // The starting alpha of 0x80 tells the fills apart: FillRect stores the whole word, alpha
    // included, while the blending calls further down change the colour and keep the alpha.
    CImage32 img = Filled(4, 3, 0x80000000u);
    EXPECT_TRUE(img.FillRect(-2, -1, 4, 3, kWhite));
    EXPECT_EQ(RowPattern(img, 0, kWhite, 0x80000000u), "##..");
    EXPECT_EQ(RowPattern(img, 1, kWhite, 0x80000000u), "##..");
    EXPECT_EQ(RowPattern(img, 2, kWhite, 0x80000000u), "....");
    EXPECT_FALSE(img.FillRect(4, 0, 2, 2, kWhite));
    EXPECT_FALSE(img.FillRect(0, 0, 0, 2, kWhite));
    // Three columns starting at -3 end at -1, just short of the image.
    EXPECT_FALSE(img.FillRect(-3, 0, 3, 2, kWhite));

    // Blend: colour channels only, alpha kept.
    EXPECT_TRUE(img.FillRectBlend(2, 2, 9, 9, kWhite, 255));
    EXPECT_EQ(img.GetPixel(3, 2), 0x80ffffffu);
    EXPECT_EQ(img.GetPixel(1, 2), 0x80000000u);
    EXPECT_TRUE(img.FillBlend(kBlack, 255));
    EXPECT_EQ(img.GetPixel(0, 0), kBlack);
    EXPECT_EQ(img.GetPixel(3, 2), 0x80000000u);

    TFillOp32 over;
    over.mode = 2;
    over.opacity = 128;
    over.value = 0xffff0000u;
    CImage32 clear = Filled(2, 1, 0);
    EXPECT_TRUE(clear.FillOp(over));
    EXPECT_TRUE(clear.IsUniform(0x80ff0000u));
}

TEST(Image32_FillVGradient, RowsStepTowardTheSecondColourKeepingAlpha)
{
    CImage32 img(3, 4);
    // The divisor is the height, not the height minus one, so the last row stops at 191 and the
    // second colour is not reached in full.
    img.FillVGradient(kBlack, kWhite);
    // Row i: opacity i x 255 / 4 = 0, 63, 127, 191.
    const TBpp32 rows[] = {kBlack, 0xff3f3f3fu, 0xff7f7f7fu, 0xffbfbfbfu};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img.GetPixel(x, y), rows[y]) << y;

    CImage32 one(2, 1);
    // A single row is row 0 with opacity 0, so it holds exactly the first colour, including its
    // alpha of 0x40.
    one.FillVGradient(0x40102030u, kWhite);
    EXPECT_TRUE(one.IsUniform(0x40102030u));
    CImage32 seeThrough(1, 2);
    seeThrough.FillVGradient(0x40000000u, kWhite);
    EXPECT_EQ(seeThrough.GetPixel(0, 1), 0x407f7f7fu);
}

TEST(Image32_Checker, SquaresOfHalfThePeriodFromTheOffset)
{
    CImage32 img(32, 16);
    EXPECT_TRUE(img.FillChecker(kA, kB, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool b = ((x / 8) + (y / 8)) % 2 == 1;
            ASSERT_EQ(img.GetPixel(x, y), b ? kB : kA) << x << "," << y;
        }

    // The square whose corner is the offset gets colour A; offsets are taken
    // modulo the period, negatives included.
    for (auto [ox, oy] : {std::pair{3, 5}, std::pair{-13, -11}, std::pair{19, 21}}) {
        // The three offsets all reduce to (3, 5) modulo 8, for example -13 + 16 = 3. That square
        // covers columns 3 to 6 and rows 5 to 8. Crossing one edge gives B; crossing both, as at
        // (7, 9), gives A again.
        EXPECT_TRUE(img.FillCheckerOffset(kA, kB, 8, ox, oy));
        EXPECT_EQ(img.GetPixel(3, 5), kA) << ox;
        EXPECT_EQ(img.GetPixel(6, 8), kA) << ox;
        EXPECT_EQ(img.GetPixel(2, 5), kB) << ox;
        EXPECT_EQ(img.GetPixel(7, 5), kB) << ox;
        EXPECT_EQ(img.GetPixel(3, 9), kB) << ox;
        EXPECT_EQ(img.GetPixel(7, 9), kA) << ox;
    }

    // Periods that are not powers of two follow the same bitwise rule:
    // (x AND 5) < 3 on row 0 for period 6.
    CImage32 six(9, 1);
    EXPECT_TRUE(six.FillChecker(kA, kB, 6));
    // For x = 4 to 7 the AND gives 4 or 5, hence colour B; x = 8 gives 0 and returns to A.
    EXPECT_EQ(RowPattern(six, 0, kA, kB), "####....#");

    CImage32 part = Filled(4, 4, 0);
    EXPECT_TRUE(part.FillCheckerRect(-6, -6, 8, 8, kA, kB, 4, 0, 0));
    EXPECT_EQ(RowPattern(part, 0, kA, 0), "##..");
    EXPECT_EQ(RowPattern(part, 1, kA, 0), "##..");
    EXPECT_EQ(RowPattern(part, 2, kA, 0), "....");
    EXPECT_FALSE(part.FillCheckerRect(4, 0, 3, 3, kA, kB, 4, 0, 0));
    // A period without squares is refused.
    EXPECT_FALSE(part.FillChecker(kA, kB, 0));
    EXPECT_FALSE(part.FlattenOnChecker(kA, kB, -8));
    EXPECT_EQ(part.GetPixel(3, 3), 0u);
}

TEST(Image32_Flatten, CompositesOverTheBackgroundAndMakesOpaque)
{
    struct Case {
        TBpp32 pixel, background, expected;
    };
    const Case cases[] = {
        {0xff123456u, kWhite, 0xff123456u},
        // A transparent pixel becomes the background word, even a see-through one.
        {0x00ffffffu, 0x00abcdefu, 0x00abcdefu},
        {0x00000000u, 0xff0000ffu, 0xff0000ffu},
        // Red at alpha 128 over blue: R = floor(255 x 128 / 255), B = floor(255 x 127 / 255).
        {0x80ff0000u, 0xff0000ffu, 0xff80007fu},
        {0x01ffffffu, 0xff000000u, 0xff010101u},
    };
    for (const Case& c : cases) {
        CImage32 img = Filled(2, 2, c.pixel);
        // A fully transparent pixel takes the alpha of the background as well, so the result is
        // opaque there only if the background is.
        EXPECT_TRUE(img.FlattenOnColor(c.background));
        EXPECT_TRUE(img.IsUniform(c.expected)) << std::hex << c.pixel << " on " << c.background;
    }

    CImage32 img = Filled(3, 2, 0);
    EXPECT_TRUE(img.FlattenOnColorRect(2, 1, 5, 5, kWhite));
    EXPECT_EQ(img.GetPixel(2, 1), kWhite);
    EXPECT_EQ(img.GetPixel(1, 1), 0u);
    EXPECT_FALSE(img.FlattenOnColorRect(0, 2, 3, 1, kWhite));

    CImage32 board = Filled(16, 16, 0);
    // Column 9 lies in the second square of row 0, so its background is B. Red becomes 43435 / 255
    // = 170, or 0xaa, and the other channels 10795 / 255 = 42, or 0x2a.
    board.SetPixel(9, 0, 0x80ff0000u);
    EXPECT_TRUE(board.FlattenOnChecker(kA, kB, 16));
    EXPECT_EQ(board.GetPixel(0, 0), kA);
    EXPECT_EQ(board.GetPixel(8, 0), kB);
    EXPECT_EQ(board.GetPixel(8, 8), kA);
    EXPECT_EQ(board.GetPixel(9, 0), 0xffaa2a2au); // red over 0x55: 128 x 255 + 127 x 85
    CImage32 shifted = Filled(16, 16, 0);
    EXPECT_TRUE(shifted.FlattenOnCheckerOffset(kA, kB, 16, 8, 0));
    EXPECT_EQ(shifted.GetPixel(0, 0), kB);
    // With offset 0 this square would be colour A, so finding B shows that an opaque pixel hides
    // the background.
    EXPECT_TRUE(shifted.FlattenOnCheckerRect(0, 0, 1, 1, kA, kB, 16, 0, 0));
    EXPECT_EQ(shifted.GetPixel(0, 0), kB); // already opaque: unchanged
}

}  // namespace image32_fill_test
} // namespace vorn
