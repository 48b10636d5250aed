/*
 * Drives the colour picker's model and its drawing helpers without a window, checking exact
 * pixels, marker positions and colours. A model is reset and then given a size by Rebuild; after
 * that LocateColor or pointer events move the hue and the marker in the square, and
 * GetSelectedColor reads back the colour they meet on. A model that is given no picker type takes
 * the bar layout. The interface scale is global state, so the fixture fixes it for the pixel
 * numbers to hold. The last two tests refuse picture memory and check that the old choice or a
 * plain background remains.
 */
#include "engine/view/colour_picker_model.h"

#include "engine/blend/colour_models.h"
#include "engine/support/interface_style.h"

#include "support/failing_allocations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace colour_picker_model_test {

using vorn::CColorPickerModel;
using vorn::TBpp32;

// Squared distance over blue, green and red. Alpha, at shift 24, is left out, so two colours that
// differ only in opacity count as equal. One step in all three channels gives 1 + 1 + 1 = 3.
int DistanceSq(TBpp32 a, TBpp32 b)
{
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        sum += d * d;
    }
    return sum;
}

// Holds the global interface scale at 1 during a test and puts the earlier value back afterwards,
// even when a test changes it midway or an assertion ends it early. Pixel positions depend on it:
// the marker's radius is 7 at scale 1 and 21 at scale 3.
struct ScaleOne : ::testing::Test {
    void SetUp() override
    {
        saved = vorn::UiScale();
        vorn::SetUiScale(1.0);
    }
    void TearDown() override { vorn::SetUiScale(saved); }
    double saved = 1.0;
};

using ColourPickerModel = ScaleOne;

TEST_F(ColourPickerModel, FreshBarLayoutPutsTheMarkerOnBlack)
{
    CColorPickerModel model;
    model.Reset();
    // The width splits into a square of 176, a gap of 4 and a strip of 20, so the strip starts at
    // 180. Both parts use the full height of 150.
    model.Rebuild(200, 150);
    EXPECT_EQ(model.HueStripRect().x, 180);
    EXPECT_EQ(model.HueStripRect().width, 20);
    EXPECT_EQ(model.SquareRect().width, 176);
    EXPECT_EQ(model.SquareRect().height, 150);
    EXPECT_EQ(model.SquareX(), 0);
    // The bottom row is black at any hue, which is why the selected colour is known before a hue
    // has been chosen.
    EXPECT_EQ(model.SquareY(), 149);
    EXPECT_EQ(model.GetSelectedColor(), 0xff000000u);
    // Layout alone does not count as a choice; the flag turns true only after a colour is located
    // or a press lands.
    EXPECT_FALSE(model.IsInitialised());
}

TEST_F(ColourPickerModel, SquareRunsFromWhiteToHueToBlack)
{
    vorn::CImage32 square(50, 40);
    // Saturation grows from left to right and value falls from top to bottom, so the last row, 39,
    // is black at any x and the pure hue sits at (49, 0).
    vorn::DrawSaturationValueSquare(0xff00ff00u, square);
    EXPECT_EQ(square.GetPixel(0, 0), 0xffffffffu);
    EXPECT_EQ(square.GetPixel(49, 0), 0xff00ff00u);
    for (int x : {0, 17, 49})
        EXPECT_EQ(square.GetPixel(x, 39) & 0xffffffu, 0u) << x;
    // Along the top the green stays full while red and blue fall.
    const TBpp32 mid = square.GetPixel(25, 0);
    EXPECT_EQ((mid >> 8) & 0xff, 0xffu);
    EXPECT_LT((mid >> 16) & 0xff, 0xffu);
    EXPECT_GT((mid >> 16) & 0xff, 0u);
}

TEST_F(ColourPickerModel, LocateThenGetRoundTripsOnBarAndWheel)
{
    const TBpp32 colours[] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xff808080u, 0xffffffffu,
                              0xff000000u, 0xffc08040u, 0xff3366ccu, 0xffffff00u, 0xff7f1f5fu};
    const struct {
        int type, w, h;
    } layouts[] = {{CColorPickerModel::kTypeBar, 200, 150}, {CColorPickerModel::kTypeWheel, 300, 300}};
    for (const auto& layout : layouts) {
        CColorPickerModel model;
        model.SetPickerType(layout.type);
        model.Reset();
        model.Rebuild(layout.w, layout.h);
        for (TBpp32 colour : colours) {
            model.LocateColor(colour);
            const TBpp32 got = model.GetSelectedColor();
            // The picker holds only the colours of its pixels: nearly the
            // colour asked for, and itself once located again (exactly on
            // the bar; on the wheel the hue angle of the rounded colour may
            // move the square by a step).
            EXPECT_LE(DistanceSq(got, colour), 3 * 12 * 12) << std::hex << colour << " type " << layout.type;
            model.LocateColor(got);
            if (layout.type == CColorPickerModel::kTypeBar)
                EXPECT_EQ(model.GetSelectedColor(), got) << std::hex << colour;
            else
                EXPECT_LE(DistanceSq(model.GetSelectedColor(), got), 3) << std::hex << colour;
        }
    }
}

TEST_F(ColourPickerModel, LocateWhiteTakesTheFirstCandidateRowAndPixel)
{
    CColorPickerModel model;
    model.Reset();
    model.Rebuild(200, 150);
    model.LocateColor(0xffffffffu);
    // White is the top left pixel of the square for any hue, so the colour alone cannot settle the
    // strip row. This pins which of the equal rows the search settles on: 147.
    EXPECT_EQ(model.HueRow(), 150 - 3);
    EXPECT_EQ(model.SquareX(), 0);
    EXPECT_EQ(model.SquareY(), 0);
    EXPECT_TRUE(model.IsInitialised());
}

TEST_F(ColourPickerModel, LocatePureRedLandsAtTheStripEndsAndTopRight)
{
    CColorPickerModel model;
    model.Reset();
    model.Rebuild(200, 150);
    model.LocateColor(0xffff0000u);
    // Hue 0 and hue 360 are the same red, so either end of the strip is a right answer. The
    // square's position is not ambiguous: full value is row 0 and full saturation is near column
    // 175.
    EXPECT_TRUE(model.HueRow() <= 2 || model.HueRow() >= 147) << model.HueRow();
    EXPECT_EQ(model.SquareY(), 0);
    EXPECT_GE(model.SquareX(), 170);
}

TEST_F(ColourPickerModel, WheelGeometryAtOneHundredTwentyByOneHundred)
{
    CColorPickerModel model;
    model.SetPickerType(CColorPickerModel::kTypeWheel);
    model.Reset();
    model.Rebuild(120, 100);
    // The wheel's diameter is the smaller side, 100, so its centre is at 50 and not at the middle
    // of the 120 wide widget. The ring runs from radius 32 to 50. Half the diagonal of a 44 square
    // is about 31.1, which just fits inside it.
    EXPECT_EQ(model.RingMask().width, 100);
    EXPECT_EQ(model.RingWidth(), 18);
    EXPECT_EQ(model.SquareRect().width, 44);
    EXPECT_EQ(model.SquareRect().x, 50 - 22);
    // The ring is covered at its middle and empty at the centre and corner.
    EXPECT_EQ(model.RingMask().GetPixel(50, 50), 0);
    EXPECT_EQ(model.RingMask().GetPixel(0, 0), 0);
    // Radius 41 is the middle of the ring: 50 less half of its width of 18.
    EXPECT_EQ(model.RingMask().GetPixel(50 + 41, 50), 255);
}

TEST_F(ColourPickerModel, PressesStartOnlyTheDragsTheyHit)
{
    CColorPickerModel wheel;
    wheel.SetPickerType(CColorPickerModel::kTypeWheel);
    wheel.Reset();
    wheel.Rebuild(120, 100);
    // The expected drags follow from the distance to the centre (50, 50): 51 is past the outer
    // radius of 50, 45 lies between 32 and 50, 0 is in the square, and (2, 2) is about 68 away.
    const struct {
        int x, y;
        bool hue, square;
    } presses[] = {
        {50 + 51, 50, false, false}, // the outer anti-aliased edge, distance D/2 + 1
        {50 + 45, 50, true, false},  // inside the ring
        {50, 50, false, true},       // the square's middle
        {2, 2, false, false},        // the corner outside the ring
    };
    for (const auto& p : presses) {
        wheel.OnPointerPress(p.x, p.y, 1);
        EXPECT_EQ(wheel.IsDraggingHue(), p.hue) << p.x << "," << p.y;
        EXPECT_EQ(wheel.IsDraggingSquare(), p.square) << p.x << "," << p.y;
        wheel.OnPointerRelease(p.x, p.y, 1);
        // A release must end whichever drag the press began, as the same model takes the next
        // press in the table.
        EXPECT_FALSE(wheel.IsDragging());
    }
}

TEST_F(ColourPickerModel, HoverChangesNothingAndDragsClampIntoTheSquare)
{
    CColorPickerModel model;
    model.Reset();
    model.Rebuild(200, 150);
    // The last argument is 0 here, so the move is a hover and must neither mark the model
    // initialised nor move the marker, although (50, 20) is inside the square.
    model.OnPointerMove(50, 20, 0);
    EXPECT_FALSE(model.IsInitialised());
    EXPECT_EQ(model.GetSelectedColor(), 0xff000000u);

    model.OnPointerPress(10, 10, 1);
    EXPECT_TRUE(model.IsInitialised());
    // Once a drag has begun in the square it keeps the pointer: positions outside are clamped to
    // 0..175 across and 0..149 down instead of ending the drag.
    model.OnPointerMove(-40, 500, 1);
    EXPECT_EQ(model.SquareX(), 0);
    EXPECT_EQ(model.SquareY(), 149);
    model.OnPointerMove(1000, -5, 1);
    EXPECT_EQ(model.SquareX(), 175);
    EXPECT_EQ(model.SquareY(), 0);
    EXPECT_EQ(model.GetSelectedColor(), 0xffff0000u); // strip row 0 is red
    // The release point (0, 0) must not move the marker. If it did, the marker would sit on white
    // and the hue read back below would be lost.
    model.OnPointerRelease(0, 0, 1);

    // A hue drag changes the square's hue; the marker stays at the top right.
    model.OnPointerPress(190, 50, 1);
    EXPECT_TRUE(model.IsDraggingHue());
    EXPECT_EQ(model.HueRow(), 50);
    model.OnPointerRelease(0, 0, 1);
    double h = 0, s = 0, v = 0;
    vorn::RgbToHsv(model.GetSelectedColor(), h, s, v);
    // The strip runs from 360 degrees at the top downwards, so row 50 of 150 is 360 - 120 = 240,
    // blue. The tolerance of 3 covers a row's 2.4 degrees and the rounding to 8 bits.
    EXPECT_NEAR(h, 360.0 - 50.0 / 150 * 360, 3.0);
}

TEST_F(ColourPickerModel, TooNarrowWidgetsAndEmptySizesChangeNothing)
{
    CColorPickerModel model;
    model.Reset();
    model.Rebuild(200, 150);
    model.LocateColor(0xff3366ccu);
    const TBpp32 before = model.GetSelectedColor();
    model.Rebuild(24, 150); // 20 + 4: no room for a square
    model.Rebuild(0, 150);
    model.Rebuild(200, -1);
    EXPECT_EQ(model.SquareRect().width, 176);
    EXPECT_EQ(model.GetSelectedColor(), before);
    // The narrow widget still gets a view of its own width, though the square and the chosen
    // colour stay from the last layout that fitted. The sizes 0 and -1 that followed did not
    // change even the view.
    EXPECT_EQ(model.View().width, 24);
}

TEST_F(ColourPickerModel, SwitchingLayoutsKeepsTheColourOnceInitialised)
{
    CColorPickerModel model;
    model.Reset();
    model.Rebuild(200, 150);
    model.LocateColor(0xffc08040u);
    const TBpp32 onBar = model.GetSelectedColor();
    model.SetPickerType(CColorPickerModel::kTypeWheel);
    model.Rebuild(200, 150);
    // The colour is located again after the rebuild, since the wheel has its own pictures and
    // marker positions. The bound of 192 allows 8 steps in each of the three channels.
    model.LocateColor(onBar);
    EXPECT_LE(DistanceSq(model.GetSelectedColor(), onBar), 3 * 8 * 8);
    // A type that is not a known layout is ignored and the wheel stays.
    model.SetPickerType(7);
    EXPECT_EQ(model.PickerType(), CColorPickerModel::kTypeWheel);
}

TEST_F(ColourPickerModel, MarkerRingDarkensOnLightColoursAndSkipsHugeRadii)
{
    vorn::CImage32 dark(40, 40), light(40, 40);
    dark.Fill(0xff000000u);
    light.Fill(0xffffffffu);
    vorn::DrawPickerMarker(dark, 20, 20);
    vorn::DrawPickerMarker(light, 20, 20);
    // Centre keeps the colour, radius 6.5 is the ring colour.
    EXPECT_EQ(dark.GetPixel(20, 20), 0xff000000u);
    EXPECT_EQ(light.GetPixel(20, 20), 0xffffffffu);
    EXPECT_EQ(dark.GetPixel(20 + 6, 20) & 0xffffff, 0xd0d0d0u);
    EXPECT_EQ(light.GetPixel(20 + 6, 20) & 0xffffff, 0x808080u);
    // Just inside the outer ring lies a white one. On a black ground it shows at offset 5, next to
    // the grey at offset 6.
    EXPECT_EQ(dark.GetPixel(20 + 5, 20) & 0xffffff, 0xffffffu);

    vorn::SetUiScale(3.0); // radius 21 is still drawn
    vorn::CImage32 big(60, 60);
    big.Fill(0xff000000u);
    vorn::DrawPickerMarker(big, 30, 30);
    // Offset 15 is three times the 5 sampled above, so the same white ring is hit at scale 3.
    EXPECT_EQ(big.GetPixel(30 + 15, 30) & 0xffffff, 0xffffffu);
}

TEST_F(ColourPickerModel, EightBitDiscBlendsTowardItsValueByCoverage)
{
    vorn::CImage8 mask(20, 20);
    mask.Fill(0);
    EXPECT_TRUE(vorn::DrawAntialiasedDisc8(mask, 255, 10, 10, 6));
    EXPECT_EQ(mask.GetPixel(10, 10), 255);
    EXPECT_EQ(mask.GetPixel(0, 0), 0);
    // The pixel is 5 across and 3 down from the centre, a distance of about 5.83. That is so near
    // the radius of 6 that it is covered only in part, giving a value between 0 and 255.
    const int edge = mask.GetPixel(15, 13);
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    // The result is false when there is nothing to draw: a disc that ends at -45, wholly outside
    // the mask, or one with radius 0.
    EXPECT_FALSE(vorn::DrawAntialiasedDisc8(mask, 0, -50, -50, 5));
    EXPECT_FALSE(vorn::DrawAntialiasedDisc8(mask, 0, 10, 10, 0));
}

TEST_F(ColourPickerModel, SwatchesFrameTheChosenColourRed)
{
    for (bool selected : {true, false}) {
        vorn::CImage32 image(30, 30);
        image.Fill(0xffffffffu);
        vorn::DrawForeBackSwatches(image, 0xff0000ffu, 0xff00ff00u, 30, 22, selected);
        EXPECT_EQ(image.GetPixel(10, 10), 0xff0000ffu);
        EXPECT_EQ(image.GetPixel(27, 27), 0xff00ff00u);
        // Red frame when selected, else the blue darkened by a half black outline.
        const TBpp32 corner = image.GetPixel(0, 0);
        if (selected) {
            EXPECT_EQ(corner, 0xffff0000u);
        } else {
            EXPECT_EQ(corner & 0xffff00u, 0u);
            // Half black over a blue of 255 gives 127.5, so rounding either way is accepted.
            EXPECT_NEAR(static_cast<int>(corner & 0xff), 127, 1);
        }
    }
    vorn::CImage32 swatch(30, 30);
    swatch.Fill(0xffffffffu);
    vorn::DrawTransparentSwatch(swatch, 4, true, 8);
    EXPECT_EQ(swatch.GetPixel(0, 0), 0xffff0000u);
    EXPECT_EQ(swatch.GetPixel(4, 10), 0xff808080u);
    EXPECT_NE(swatch.GetPixel(6, 6), swatch.GetPixel(14, 6)); // checker cells of 8
}

// The search picture of LocateColor is the first picture block it asks for;
// the test program's failing operator new (stroke_whole_sweep_test.cpp)
// refuses it. The markers, and so the chosen colour, stay as they were.
TEST_F(ColourPickerModel, LocateWithoutMemoryKeepsTheMarkers)
{
    const struct {
        int type, w, h;
    } layouts[] = {{CColorPickerModel::kTypeBar, 200, 150}, {CColorPickerModel::kTypeWheel, 300, 300}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.type);
        CColorPickerModel model;
        model.SetPickerType(layout.type);
        model.Reset();
        model.Rebuild(layout.w, layout.h);
        model.LocateColor(0xff3366ccu);
        const TBpp32 chosen = model.GetSelectedColor();
        const int x = model.SquareX();
        const int y = model.SquareY();
        // Only the first picture allocation is refused. The colour asked for differs from the one
        // already chosen, so a marker moved by a half-done search would show.
        const auto run = vorn::test::RunRefusingOnly(
            0, [&] { model.LocateColor(0xffc08040u); }, vorn::test::EAllocations::kChecked);
        // Without this the test could pass with no refusal met, and the unchanged markers would
        // then prove nothing.
        ASSERT_EQ(run.refused, 1);
        EXPECT_EQ(model.SquareX(), x);
        EXPECT_EQ(model.SquareY(), y);
        EXPECT_EQ(model.GetSelectedColor(), chosen);
    }
}

// A marked square or hue strip that could not be made (its copy, or the
// layout's resize, found no memory) leaves its place in the composed picture
// as the background, not as the one pixel a failed copy leaves; a redraw with
// memory back draws it whole. Picture blocks are refused from each point on.
TEST_F(ColourPickerModel, MarkedPicturesWithoutMemoryShowTheBackground)
{
    constexpr TBpp32 kBackground = 0xff808080u;
    using vorn::test::EAllocations;
    const struct {
        int type, w, h;
    } layouts[] = {{CColorPickerModel::kTypeBar, 200, 150}, {CColorPickerModel::kTypeWheel, 300, 300}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.type);
        const auto build = [&](CColorPickerModel& model) {
            model.SetPickerType(layout.type);
            model.Reset();
            model.Rebuild(layout.w, layout.h);
        };
        // The reference is built with all its memory. Its rectangles are also used for the refused
        // models, whose own layout may not have been finished.
        CColorPickerModel whole;
        build(whole);
        whole.ComposeView(kBackground);
        // The square comes first because the redraw check below reads places.front(). The wheel
        // has no strip, so it adds no second place.
        std::vector<vorn::TRect> places = {whole.SquareRect()};
        if (layout.type == CColorPickerModel::kTypeBar)
            places.push_back(whole.HueStripRect());
        // The count covers construction and the whole build, while the sweep below refuses memory
        // only during Rebuild. Late points may therefore meet no refusal, and those models must
        // simply look whole.
        const int used = vorn::test::CountAllocations(
            [&] {
                CColorPickerModel model;
                build(model);
            },
            EAllocations::kChecked);
        int wrong = 0;
        for (const int at : vorn::test::RefusalPoints(used, 60)) {
            SCOPED_TRACE(at);
            CColorPickerModel model;
            model.SetPickerType(layout.type);
            model.Reset();
            (void)vorn::test::RunRefusing(at, -1, EAllocations::kChecked, [&] { model.Rebuild(layout.w, layout.h); });
            // Composing runs with memory back, so the view has its full size and what it shows
            // depends only on the pictures Rebuild managed to make.
            model.ComposeView(kBackground);
            const vorn::CImageView& shown = model.View();
            ASSERT_EQ(shown.width, layout.w);
            for (const vorn::TRect& r : places) {
                int same = 0, background = 0;
                for (int y = r.y; y < r.y + r.height; ++y)
                    for (int x = r.x; x < r.x + r.width; ++x) {
                        same += shown.ConstGetPixel(x, y) == whole.View().ConstGetPixel(x, y);
                        background += shown.ConstGetPixel(x, y) == kBackground;
                    }
                // It is all or nothing: for the bar's square, all 26400 pixels must match the
                // reference or all must be background. A single stray pixel or a partly drawn
                // picture fits neither count.
                const bool right = same == r.width * r.height || background == r.width * r.height;
                wrong += right ? 0 : 1;
                EXPECT_TRUE(right) << "place at " << r.x << "," << r.y;
            }
            // The square's own picture (and the ring its hue comes from) was
            // made: the next redraw marks it.
            if (model.Square().width == whole.Square().width && model.Square().height == whole.Square().height
                && model.RingMask().width == whole.RingMask().width) {
                // Composing only puts together the marked pictures that exist, so the redraw has
                // to come first to make the missing copy again.
                model.Redraw(true);
                model.ComposeView(kBackground);
                const vorn::TRect& r = places.front();
                bool drawn = true;
                for (int y = r.y; y < r.y + r.height && drawn; ++y)
                    for (int x = r.x; x < r.x + r.width && drawn; ++x)
                        drawn = model.View().ConstGetPixel(x, y) == whole.View().ConstGetPixel(x, y);
                EXPECT_TRUE(drawn) << "not redrawn";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace colour_picker_model_test
