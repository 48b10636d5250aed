// Finishing a drawn block on synthetic surfaces: coverage from brightness,
// colour, outline reach, the quarter turn and the free rotation.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/text/text_finish.h"
#include "engine/text/text_renderer.h"
#include "engine/text/text_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace text_finish_test {

using namespace vorn;

// White surface with a black w x h square at (x, y).
CImage32 Surface(int width, int height, int x, int y, int w, int h)
{
    // Both fills have alpha 0, so the square differs from the background in its colour channels
    // alone and coverage cannot come from the surface's alpha.
    CImage32 s(width, height);
    s.Fill(0x00ffffffu);
    (void)s.FillRect(x, y, w, h, 0x00000000u);
    return s;
}

TEST(TextFinish_Colour, CoverageFromLuminanceIgnoresTheColoursAlpha)
{
    CImage32 surface = Surface(4, 1, 0, 0, 1, 1);
    // Coverage is the inverse of brightness: 255 - 191 = 64, which is the 0x40 alpha expected
    // below. Black gives 255 and white gives 0.
    surface.SetPixel(1, 0, 0x00bfbfbfu); // luminance 191
    TTextStyle style;
    // The 0x80 alpha is there to be ignored. If it were multiplied in, the solid pixel would come
    // out near 0x80 instead of 0xff.
    style.color = 0x80ff0000u;
    CImage32 out;
    ASSERT_TRUE(ColorizeTextCoverage(out, surface, style));
    ASSERT_EQ(out.width, 4);
    EXPECT_EQ(out.GetPixel(0, 0), 0xffff0000u) << "solid glyph pixels are opaque in the colour";
    EXPECT_EQ(out.GetPixel(1, 0), 0x40ff0000u) << "grey 191 is alpha 64";
    EXPECT_EQ(out.GetPixel(2, 0) >> 24, 0u);
    EXPECT_EQ(surface.GetPixel(2, 0) >> 24, 0xffu) << "the surface is made opaque";
}

// How far the outline reaches beyond a one-pixel glyph, along the axis and
// on the diagonal.
TEST(TextFinish_Outline, ReachesEdgePixelsSquareOrRound)
{
    for (const bool round : {false, true}) {
        // The glyph sits at the centre, so an outline of 3 spans x = 2 to 8 and still leaves clear
        // pixels inside the surface to show where it stops.
        CImage32 surface = Surface(11, 11, 5, 5, 1, 1);
        TTextStyle style;
        style.color = 0xff000000u;
        style.edgeColor = 0xff00ff00u;
        style.edgePixel = 3;
        style.edgeRound = round;
        CImage32 out;
        ASSERT_TRUE(ColorizeTextCoverage(out, surface, style));
        EXPECT_EQ(out.GetPixel(5, 5), 0xff000000u) << "the text lies over its outline";
        EXPECT_EQ(out.GetPixel(8, 5), 0xff00ff00u) << round;
        EXPECT_EQ(out.GetPixel(9, 5) >> 24, 0u) << round;
        EXPECT_EQ(out.GetPixel(2, 5), 0xff00ff00u) << round;
        // This corner is 3 right and 3 down of the glyph, about 4.24 pixels away. That lies inside
        // a square reach of 3 but outside a circle of radius 3.
        EXPECT_EQ(out.GetPixel(8, 8) >> 24, round ? 0u : 0xffu) << "corners: square keeps them, round cuts them";
    }
}

TEST(TextFinish_Outline, MaskPathOutlinesEvenWithoutAnEdgeWidth)
{
    // The mask holds coverage directly, 255 for ink and 0 for none, unlike the surfaces above
    // where dark means ink. The style's edge width is left at its default.
    CImage8 mask(3, 1);
    (void)mask.Fill(0);
    mask.SetPixel(1, 0, 255);
    TTextStyle style;
    style.color = 0xff0000ffu;
    CImage32 out;
    ASSERT_TRUE(ColorizeTextMask(out, mask, style));
    EXPECT_EQ(out.GetPixel(1, 0), 0xff0000ffu);
    EXPECT_EQ(out.GetPixel(0, 0), 0u);
}

TEST(TextFinish_QuarterTurn, ColumnBlockTurnsClockwise)
{
    CImage32 image(100, 40);
    image.Fill(0);
    // Marks in two opposite corners tell a clockwise turn from a counter-clockwise one or a
    // mirror. Clockwise maps (x, y) to (height - 1 - y, x), so (0, 0) goes to (39, 0) and (99, 39)
    // goes to (0, 99).
    image.SetPixel(0, 0, 0xff112233u);
    image.SetPixel(99, 39, 0xff445566u);
    CTextRendererBase* none = nullptr;
    (void)none;
    // Stub overrides so that the renderer can be created. The test uses just the inherited turn
    // and the column flag, so no font device or drawing is needed.
    struct CNoDraw : CTextRendererBase {
        using CTextRendererBase::CTextRendererBase;
        bool Draw(CImage32&, const TTextStyle&) override { return false; }
        void DrawString(IFontDevice*, const std::wstring&, int, int, TRect&, bool) override {}
    } renderer(nullptr);
    // The call without the flag has to come first, because the same image is turned for real
    // afterwards.
    renderer.RotateQuarterTurn(image);
    EXPECT_EQ(image.width, 100) << "without the column flag nothing turns";
    renderer.column = 1;
    renderer.RotateQuarterTurn(image);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 100);
    EXPECT_EQ(image.GetPixel(39, 0), 0xff112233u) << "top-left ends top-right";
    EXPECT_EQ(image.GetPixel(0, 99), 0xff445566u);

    CImage1 mono(100, 40);
    (void)mono.Fill(0);
    mono.SetPixel(0, 0, 1);
    // The 1-bit version has no column flag to consult and turns the image on each call. It must
    // follow the same mapping as the 32-bit one.
    ASSERT_TRUE(RotateImage1QuarterTurn(mono, nullptr));
    ASSERT_EQ(mono.width, 40);
    ASSERT_EQ(mono.height, 100);
    EXPECT_EQ(mono.GetPixel(39, 0), 1);
    EXPECT_EQ(mono.GetPixel(0, 0), 0);
}

TEST(TextFinish_Rotate, BoundingBoxRoundsUpAndZeroOrNonFiniteKeepsTheImage)
{
    struct Case {
        double angle;
        int width;
        int height;
    };
    const double pi = std::acos(-1.0);
    // At 45 degrees each side is (100 + 40) * 0.7071 = 98.99, rounded up to 99. At 90 degrees the
    // computed cosine is a tiny nonzero number, so a bare round-up could give 41 instead of the
    // expected 40.
    const Case cases[] = {
        {pi / 4, 99, 99},
        {pi / 2, 40, 100},
        {0.0, 100, 40},
        {std::numeric_limits<double>::quiet_NaN(), 100, 40},
        {std::numeric_limits<double>::infinity(), 100, 40},
    };
    for (const Case& c : cases) {
        CImage32 image(100, 40);
        image.Fill(0xff000000u);
        TTextStyle style;
        style.rotRad = c.angle;
        RotateTextImage(image, style);
        EXPECT_EQ(image.width, c.width) << c.angle;
        EXPECT_EQ(image.height, c.height) << c.angle;
    }
}

TEST(TextFinish_Rotate, PositiveAnglesTurnClockwiseOnScreen)
{
    // A mark right of centre moves below centre under a clockwise quarter turn.
    for (const bool smooth : {false, true}) {
        // An odd side puts the centre exactly on pixel (20, 20). The mark covers x 30 to 33 and y
        // 19 to 21, so its pixel (31, 20), 11 to the right, must land at (20, 31), 11 below, and
        // leave its old place empty.
        CImage32 image(41, 41);
        image.Fill(0);
        (void)image.FillRect(30, 19, 4, 3, 0xffff0000u);
        TTextStyle style;
        style.antialias = smooth;
        style.rotRad = std::acos(-1.0) / 2;
        RotateTextImage(image, style);
        ASSERT_EQ(image.width, 41);
        EXPECT_EQ(image.GetPixel(20, 31), 0xffff0000u) << smooth;
        EXPECT_EQ(image.GetPixel(31, 20) >> 24, 0u) << smooth;
        EXPECT_EQ(image.GetPixel(0, 0), 0u) << "outside the source stays transparent";
    }
}

TEST(TextFinish_AlphaText, TransparentColourGivesHollowOutline)
{
    CImage32 image(3, 3);
    image.Fill(0);
    image.SetPixel(1, 1, 0xff000000u);
    TTextStyle style;
    style.color = 0x00000000u;
    style.edgeColor = 0xffffffffu;
    style.edgePixel = 1;
    OutlineAlphaText(&image, &style);
    // An outline of 1 adds a pixel on each side, 3 + 2 = 5, so the glyph pixel moves from (1, 1)
    // to (2, 2).
    ASSERT_EQ(image.width, 5);
    EXPECT_EQ(image.GetPixel(2, 2) >> 24, 0u) << "the glyph itself is hollow";
    EXPECT_EQ(image.GetPixel(1, 2), 0xffffffffu);
    // A null image has no result to check; the call just has to return.
    OutlineAlphaText(nullptr, &style);
}

} // namespace text_finish_test
