// The number rules and pictures of the brush panels without their widgets:
// the size edit, the size steps and the size bar's scale, the size grid's
// geometry and dots, the preview's split and discs, the pressure curve.
#include "ui/kit/brush_control_model.h"
#include "ui/panels/brush_preview_picture.h"
#include "ui/panels/brush_size_view.h"
#include "ui/dialogs/pressure_curve_view.h"

#include "app/app_context.h"

#include "engine/brush/brush_info.h"
#include "engine/image/image_view.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

namespace brush_panel_models_test {

using vorn::TBpp32;

TEST(BrushControlModel_SizeEdit, CommaReadsAsPointAndTheClampsRewriteTheEdit)
{
    // Sizes are held between 0.1 and 1000. Text that gives no number, or exactly zero, yields 0.1
    // but is left standing, so a half-typed "0" is not replaced. A nonzero number outside the
    // range, such as 0.05 or 1500, is also rewritten in the edit.
    const struct {
        const char* typed;
        double size;
        bool rewrite;
        const char* shown;
    } kCases[] = {
        {"2,5", 2.5, false, ""},      {"2.5", 2.5, false, ""},     {"1500", 1000.0, true, "1000"},
        {"0.05", 0.1, true, "0.1"},   {"", 0.1, false, ""},        {"0", 0.1, false, ""},
        {"abc", 0.1, false, ""},      {"2..5", 2.5, false, ""},    {"1000", 1000.0, false, ""},
        {"0,1", 0.1, false, ""},      {"-3", 0.1, true, "0.1"},    {"1e9", 1000.0, true, "1000"},
    };
    for (const auto& c : kCases) {
        const vorn::TSizeEditResult r = vorn::ParseSizeEdit(QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(r.size, c.size) << c.typed;
        EXPECT_EQ(r.rewrite, c.rewrite) << c.typed;
        // The replacement text is compared only where a rewrite is expected; the empty strings in
        // the table are placeholders.
        if (c.rewrite) {
            EXPECT_EQ(r.rewrittenText, QLatin1String(c.shown)) << c.typed;
        }
    }
}

TEST(BrushControlModel_SizeText, WholeNumbersFromFifteenOneDecimalBelow)
{
    // From 15 up the fraction is cut off, so 37.6 shows 37. Below 15 the value is rounded to one
    // decimal and a trailing zero is dropped: 14.96 becomes 15.0 and shows as 15, and 0.25 shows
    // as 0.3.
    const struct {
        double size;
        const char* text;
    } kCases[] = {{37.6, "37"}, {15.0, "15"}, {14.96, "15"}, {2.46, "2.5"}, {0.7, "0.7"},
                  {0.25, "0.3"}, {1000.0, "1000"}, {8.5, "8.5"}, {0.1, "0.1"}};
    for (const auto& c : kCases)
        EXPECT_EQ(vorn::BrushSizeText(c.size), QLatin1String(c.text)) << c.size;
}

TEST(BrushControlModel_SizeSteps, StepFollowsTheShownSize)
{
    // The step is 0.1 below 1, 0.5 from there to 15 and 1 above. On a boundary the direction
    // decides: 15 goes up to 16 but down to 14.5, and 1 goes up to 1.5 but down to 0.9. Results
    // stay within 0.1 and 1000, and unreadable text ends at 0.1 either way.
    const struct {
        const char* shown;
        bool down;
        double result;
    } kCases[] = {
        {"15", false, 16.0}, {"15", true, 14.5},   {"1", false, 1.5},     {"1", true, 0.9},
        {"0.1", true, 0.1},  {"37", false, 38.0},  {"37", true, 36.0},    {"0.5", false, 0.6},
        {"1000", false, 1000.0}, {"14.5", false, 15.0}, {"2,5", false, 3.0}, {"2,5", true, 2.0}, {"", true, 0.1}, {"x", false, 0.1},
    };
    // Decimal steps such as 0.5 + 0.1 are not exact in binary, hence the small tolerance.
    for (const auto& c : kCases)
        EXPECT_NEAR(vorn::StepBrushSize(QString::fromLatin1(c.shown), c.down), c.result, 1e-9)
            << c.shown << (c.down ? " down" : " up");
}

TEST(BrushControlModel_SizeScale, BarReaches150AndDraggingOnReaches1000)
{
    const vorn::CBreakpointScale scale = vorn::BrushSizeScale();
    // Position 1.0 is the bar's end at size 150; positions up to 1.75 continue to 1000. Outside 0
    // to 1.75 the size is clamped.
    const struct {
        double position;
        double size;
    } kCases[] = {{-0.2, 0.1}, {0.0, 0.1}, {0.5, 25.0}, {0.625, 37.5}, {1.0, 150.0},
                  {1.25, 325.0}, {1.75, 1000.0}, {3.0, 1000.0}};
    for (const auto& c : kCases) {
        EXPECT_NEAR(scale.ValueAt(c.position), c.size, 1e-9) << c.position;
        // The way back is checked only inside the scale. Clamping loses the position: -0.2 and 0.0
        // both give 0.1, and PositionOf can return just one of them.
        if (c.position >= 0.0 && c.position <= 1.75) {
            EXPECT_NEAR(scale.PositionOf(c.size), c.position, 1e-9) << c.size;
        }
    }
}

TEST(BrushControlModel_OptionCaptions, FixedTypesNameTheirRowsOthersKeepTheirs)
{
    // The arguments are the brush type and the option row. A result of -1 means there is no fixed
    // caption for that pair, so the caller has to use another one.
    EXPECT_EQ(vorn::OptionCaptionId(4, 0), 34);
    EXPECT_EQ(vorn::OptionCaptionId(12, 8), 28);
    EXPECT_EQ(vorn::OptionCaptionId(15, 5), 46);
    EXPECT_EQ(vorn::OptionCaptionId(13, 7), 15);
    EXPECT_EQ(vorn::OptionCaptionId(14, 2), -1) << "past the type's rows";
    EXPECT_EQ(vorn::OptionCaptionId(9, 0), -1) << "a script names its own";
    EXPECT_EQ(vorn::OptionCaptionId(0, 0), -1);
}

// --- Size grid ---------------------------------------------------------------------------------

std::vector<double> builtInSizes()
{
    return {0.5, 0.7, 1, 1.5, 2, 3, 4, 5, 7, 10, 12, 15, 20, 25, 30, 40, 50, 70, 100, 150, 200, 300, 400, 500,
            700, 1000};
}

TEST(BrushSizeView_Layout, ColumnsFillTheWidthAndRowsHoldEverySize)
{
    const std::vector<double> sizes = builtInSizes();
    // The row counts below are worked out for 26 sizes, so a changed list stops the test here.
    ASSERT_EQ(sizes.size(), 26u);
    vorn::CBrushSizeView view;
    // Cells are 40 wide, and the view gets the panel width less 20. A panel of 220 leaves 200,
    // thus 5 columns, and 26 sizes need 6 rows, the last one partly filled. Widths of 39 and 0
    // hold no full cell but still give one column, which avoids a division by zero.
    const struct {
        int panelWidth;
        int columns;
        int rows;
    } kCases[] = {{220, 5, 6}, {59, 1, 26}, {20, 1, 26}, {420, 10, 3}};
    for (const auto& c : kCases) {
        view.Layout(sizes, c.panelWidth - 20, 300);
        EXPECT_EQ(view.columns, c.columns) << c.panelWidth;
        EXPECT_EQ(view.rows, c.rows) << c.panelWidth;
    }
    EXPECT_EQ(view.CellWidth(), 40);
    EXPECT_EQ(view.CellHeight(), 50);
}

TEST(BrushSizeView_Hover, CellsByArithmeticAlsoPastTheLastSizeAndScrolled)
{
    const std::vector<double> sizes = builtInSizes();
    vorn::CBrushSizeView view;
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    view.SetScrollBar(&bar);
    // A width of 200 gives 5 columns, so a cell's index is its row times 5 plus its column.
    view.Layout(sizes, 200, 120);
    // UpdateHover returns true when the hovered index changes, not whenever the pointer is over a
    // cell.
    EXPECT_TRUE(view.UpdateHover(45, 10));
    EXPECT_EQ(view.hoverIndex, 1);
    EXPECT_FALSE(view.UpdateHover(79, 49)) << "same cell";
    // Column 4 of row 5 gives 5 * 5 + 4 = 29. There are 26 sizes, so hoverIndex must be checked
    // against their number before it is used to look one up.
    EXPECT_TRUE(view.UpdateHover(199, 299));
    EXPECT_EQ(view.hoverIndex, 29) << "row 5 holds only 26 sizes: an empty cell";
    bar.setValue(50);
    // Scrolled by 50, y 5 stands for 55 in the grid: row 1, column 0, index 5.
    view.UpdateHover(5, 5);
    EXPECT_EQ(view.hoverIndex, 5);
    EXPECT_TRUE(view.UpdateHover(200, 5));
    EXPECT_EQ(view.hoverIndex, -1) << "right of the last column";
    view.UpdateHover(-1, -1);
    EXPECT_EQ(view.hoverIndex, -1);
}

TEST(BrushSizeView_Cells, DotsAreHeldInsideTheCellAndLabelled)
{
    vorn::CBrushSizeView view;
    // The radius is half the size, capped at 14: 100 would need 50, while 20 fits with 10. The cap
    // keeps the dot within a cell 40 wide.
    EXPECT_DOUBLE_EQ(view.DotRadius(100), 14.0);
    EXPECT_DOUBLE_EQ(view.DotRadius(0.7), 0.35);
    EXPECT_DOUBLE_EQ(view.DotRadius(20), 10.0);
    for (const auto& [size, label] : {std::pair{0.5, "0.5"}, {1.5, "1.5"}, {150.0, "150"}, {100.0, "100"},
                                      {2.0, "2"}, {150.5, "150"}})
        EXPECT_EQ(vorn::CBrushSizeView::SizeLabel(size), QLatin1String(label)) << size;

    // The dot of 100 stays within radius 14 around its centre (20, 20).
    const std::vector<double> sizes = {100};
    view.Layout(sizes, 40, 50);
    view.Paint(nullptr, sizes);
    // One colour channel is enough to tell the dark dot from its light surroundings.
    const auto dark = [&](int x, int y) { return (view.image.GetPixel(x, y) & 0xffu) < 0x80u; };
    EXPECT_TRUE(dark(20, 20));
    EXPECT_TRUE(dark(20, 20 - 13));
    EXPECT_FALSE(dark(20, 20 - 16));
    EXPECT_FALSE(dark(20 + 16, 20));
}

// --- Preview pictures --------------------------------------------------------------------------

TEST(BrushPreviewPicture_Split, LeftPictureIsSquareUpToTwoFifthsAndBothStopAt512)
{
    // The left width is the smallest of the height, two fifths of the width and 512. For 300x80
    // that is 80 out of 80 and 120, leaving 220; for 100x80 it is 40, leaving 60. Neither part
    // drops below 1, even for an empty area, so both pictures can be created.
    const struct {
        int w, h, size, stroke;
    } kCases[] = {{300, 80, 80, 220}, {2000, 600, 512, 512}, {100, 80, 40, 60}, {1, 1, 1, 1}, {0, 0, 1, 1}};
    for (const auto& c : kCases) {
        const vorn::TBrushPreviewSplit s = vorn::SplitBrushPreview(c.w, c.h);
        EXPECT_EQ(s.sizeWidth, c.size) << c.w << "x" << c.h;
        EXPECT_EQ(s.strokeWidth, c.stroke) << c.w << "x" << c.h;
    }
}

// The radius a disc was drawn with, read along the row through the centre:
// the number of pixels of the colour right of the centre column.
int radiusOf(const vorn::CImage32& image, TBpp32 colour)
{
    const int cy = image.height / 2;
    int n = 0;
    // The last column is left out because the picture's frame runs there. Pixels must match
    // exactly, so blended edge pixels do not count, and for the outer colour the count covers just
    // the ring not hidden by the inner disc.
    for (int x = image.width / 2; x < image.width - 1; ++x)
        n += image.GetPixel(x, cy) == colour ? 1 : 0;
    return n;
}

TEST(BrushPreviewPicture_Discs, RadiiFollowSizeMinimumRatioAndZoom)
{
    vorn::CBrushInfo brush;
    brush.size = brush.R = 10.0;
    brush.minR = 0.5;
    const TBpp32 grey = 0xff808080u;
    const TBpp32 black = 0xff000000u;
    // The outer radius is half the size times the zoom, and minR scales it to the inner one. Size
    // 10 at zoom 4 gives 20 and 10, which leaves a ring of 10 pixels.
    const struct {
        double size;
        double minR;
        double zoom;
        int grey;  // full pixels of the outer ring right of centre
        int black; // full pixels of the inner disc right of centre
    } kCases[] = {
        {10, 0.5, 1.0, 2, 2},   // radii 5 and 2.5
        {10, 0.5, 4.0, 10, 10}, // radii 20 and 10
        {10, 0.0, 1.0, 5, 0},   // no inner disc
        {40, 0.25, 1.0, 15, 5}, // radii 20 and 5
    };
    vorn::CImageView picture(80, 80);
    for (const auto& c : kCases) {
        brush.size = brush.R = c.size;
        brush.minR = c.minR;
        vorn::DrawBrushSizePicture(picture, &brush, c.zoom);
        // One pixel either way is allowed for the blended edges and the position of the centre.
        EXPECT_NEAR(radiusOf(picture, grey), c.grey, 1) << c.size << " " << c.zoom;
        EXPECT_NEAR(radiusOf(picture, black), c.black, 1) << c.size << " " << c.zoom;
    }

    // A disc larger than the picture's larger side fills it.
    brush.size = brush.R = 400.0;
    // The radii are 200 and 20. Pixel (2, 2) is about 54 from the centre, inside the outer disc
    // but outside the inner one; with minR at 1.0 the inner disc covers it too.
    brush.minR = 0.1;
    vorn::DrawBrushSizePicture(picture, &brush, 1.0);
    EXPECT_EQ(picture.GetPixel(2, 2), grey);
    brush.minR = 1.0;
    vorn::DrawBrushSizePicture(picture, &brush, 1.0);
    EXPECT_EQ(picture.GetPixel(2, 2), black);

    // Without a brush: plain white, no frame.
    vorn::DrawBrushSizePicture(picture, nullptr, 1.0);
    EXPECT_EQ(picture.GetPixel(0, 0) & 0xffffffu, 0xffffffu);
    EXPECT_EQ(picture.GetPixel(40, 40) & 0xffffffu, 0xffffffu);
}

TEST(BrushPreviewPicture_Marks, AsteriskWhileTheSizeDiffersAndAFrame)
{
    vorn::CBrushInfo brush;
    brush.size = brush.R = 4.0;
    vorn::CImageView picture(80, 80);
    // The square starts at 2 to stay clear of the frame. The discs of this test have radii of 2
    // and 3 around the middle of the picture, so dark pixels here can come only from the asterisk.
    const auto inkNearCorner = [&] {
        int n = 0;
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                n += (picture.GetPixel(x, y) & 0xffu) < 0x80u ? 1 : 0;
        return n;
    };
    vorn::DrawBrushSizePicture(picture, &brush, 1.0);
    EXPECT_EQ(inkNearCorner(), 0);
    EXPECT_NE(picture.GetPixel(10, 0) & 0xffu, 0xffu) << "the frame darkens the top row";
    EXPECT_GT(picture.GetPixel(0, 0) & 0xffu, picture.GetPixel(10, 0) & 0xffu) << "corners are lighter";
    // R stays at 4, so the two values now differ and the mark appears.
    brush.size = 6.0;
    vorn::DrawBrushSizePicture(picture, &brush, 1.0);
    EXPECT_GT(inkNearCorner(), 0);
}

// --- Pressure curve ----------------------------------------------------------------------------

TEST(PressureCurve_Mapping, HalvesMapToSoftAndHardAndClamp)
{
    // Each half of the width is linear: 0.2 to 1.0 on the left, 1.0 to 4.0 on the right. X 35 is
    // halfway through the left half, 0.2 + 0.4 = 0.6, and 105 halfway through the right, 1.0 + 1.5
    // = 2.5. Positions outside are clamped, and widths of 0 and 1, too narrow to halve, give the
    // neutral 1.0.
    const struct {
        int x;
        int width;
        double gamma;
    } kCases[] = {{70, 140, 1.0}, {0, 140, 0.2}, {-30, 140, 0.2}, {140, 140, 4.0}, {400, 140, 4.0},
                  {35, 140, 0.6}, {105, 140, 2.5}, {0, 1, 1.0},    {5, 0, 1.0}};
    for (const auto& c : kCases)
        EXPECT_NEAR(vorn::PressureGammaFromX(c.x, c.width), c.gamma, 1e-12) << c.x << " of " << c.width;
    EXPECT_GT(vorn::PressureGammaFromX(71, 140), 1.0);
}

TEST(PressureCurve_Caption, WordsOnlyPastTheLinearBand)
{
    // The words in the caption depend on the application's language, so it is set before any text
    // is compared.
    AppContext::instance()->setLanguageWithoutTranslator(0);
    // The band includes both of its ends: 0.80 and 1.20 show the bare number, and a hundredth
    // beyond adds the word.
    const struct {
        double gamma;
        const char* caption;
    } kCases[] = {{1.0, "1.00"}, {1.2, "1.20"}, {1.21, "1.21 (Hard)"}, {0.8, "0.80"}, {0.79, "0.79 (Soft)"},
                  {4.0, "4.00 (Hard)"}};
    for (const auto& c : kCases)
        EXPECT_EQ(vorn::PressureGammaCaption(c.gamma), QString::fromUtf8(c.caption)) << c.gamma;
}

TEST(PressureCurve_Drawing, CurveIsUnbrokenAndFollowsTheExponent)
{
    vorn::CImageView image(100, 100);
    // The small exponent is the hard case for an unbroken line: at 0.2 the curve climbs from
    // height 0 in column 0 to 40 in column 1.
    for (const double gamma : {0.2, 1.0, 4.0}) {
        vorn::DrawPressureCurve(image, gamma);
        // The caption is drawn over the curve's top left; where the curve
        // reaches the top edge its step lies above the picture.
        const auto hidden = [](int x, int row) { return (x < 64 && row < 18) || row < 0; };
        for (int x = 0; x < 100; ++x) {
            // Heights count from the bottom while picture rows count from the top, hence 99 - y.
            // With exponent 4, column 50 gives 6.25, rounded to 6, so row 93. With 0.2, column 99
            // rounds to 100, which is row -1 and is skipped.
            const int y = static_cast<int>(std::pow(x / 100.0, gamma) * 100 + 0.5);
            if (hidden(x, 99 - y))
                continue;
            EXPECT_EQ(image.GetPixel(x, 99 - y) & 0xffffffu, 0u) << gamma << " column " << x;
        }
        // Every other column holds at least one curve pixel: no gaps.
        for (int x = 0; x < 100; ++x) {
            // Columns whose curve point is covered by the caption or lies above the picture are
            // skipped as before, since black there would prove nothing about the curve.
            if (hidden(x, 99 - static_cast<int>(std::pow(x / 100.0, gamma) * 100 + 0.5)))
                continue;
            bool found = false;
            for (int y = 0; y < 100 && !found; ++y)
                found = (image.GetPixel(x, y) & 0xffffffu) == 0;
            EXPECT_TRUE(found) << gamma << " column " << x;
        }
    }
}

}  // namespace brush_panel_models_test
