/*
 * Checks how a tone curve turns control points into a 256-entry table, and how an editor with four
 * such curves changes them through simulated pointer events. The table cases push points, call
 * UpdateTable and then read entries. The editor cases send a press, moves and a release in that
 * order, then read points or tables from the channels, where index 0 is the master and 1 to 3 are
 * the colours. Each case makes its own curves or editor, so no state passes between them.
 */
#include "engine/filter/tone_curve_editor.h"

#include <gtest/gtest.h>

namespace tone_curve_editor_test {

using vorn::CToneCurve;
using vorn::CToneCurveEditor;

// The table is rebuilt once, after the last push, because pushing points is separate from updating
// the table. Nothing sorts the points here; callers list them by rising x.
CToneCurve CurveThrough(std::initializer_list<std::pair<double, double>> pts)
{
    CToneCurve c;
    c.points.Clear();
    for (const auto& p : pts)
        c.points.Push(p.first, p.second);
    c.UpdateTable();
    return c;
}

// The comparison is exact, so an entry off by the smallest fraction already counts as no identity.
bool IsIdentity(const CToneCurve& c)
{
    for (int i = 0; i < 256; ++i)
        if (c.TableValue(i) != i)
            return false;
    return true;
}

TEST(ToneCurve, FreshEditorIsTheIdentityOnEveryChannel)
{
    CToneCurveEditor editor;
    for (const CToneCurve& c : editor.channels) {
        EXPECT_TRUE(IsIdentity(c));
        EXPECT_EQ(c.points.Size(), 2u);
    }
    // An index on either side of 0..255 reads as 0 instead of reaching past the table.
    EXPECT_EQ(editor.channels[0].TableValue(-1), 0.0);
    EXPECT_EQ(editor.channels[0].TableValue(256), 0.0);
}

TEST(ToneCurve, TablesFollowTheirPointsWithFlatEnds)
{
    const CToneCurve bend = CurveThrough({{0, 0}, {128, 200}, {255, 255}});
    EXPECT_NEAR(bend.TableValue(0), 0.0, 1.5); // samples up to x 0.4 land on index 0
    EXPECT_EQ(bend.TableValue(255), 255.0);
    EXPECT_NEAR(bend.TableValue(128), 200.0, 2.0);
    EXPECT_GT(bend.TableValue(64), 64.0 + 20.0); // the curve rises above the diagonal
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(bend.TableValue(i), bend.TableValue(i - 1) - 1e-9) << i;

    const CToneCurve lifted = CurveThrough({{20, 40}, {255, 255}});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(lifted.TableValue(i), 40.0) << i;

    const CToneCurve capped = CurveThrough({{0, 0}, {230.5, 250}});
    for (int i = 231; i < 256; ++i)
        EXPECT_EQ(capped.TableValue(i), 250.0) << i;
    // Entry 230 lies half a step before the last point at 230.5, yet it must already be at 250 or
    // more, so the curve meets its flat end without a dip.
    EXPECT_GE(capped.TableValue(230), 250.0);
}

TEST(ToneCurve, FewerThanTwoPointsOrFarPointsStayDefined)
{
    // One point is treated like none: {100, 30} gives the diagonal, not a flat line at 30.
    for (auto pts : {std::initializer_list<std::pair<double, double>>{}, {{100, 30}}}) {
        const CToneCurve c = CurveThrough(pts);
        EXPECT_TRUE(IsIdentity(c));
    }
    // Points far outside the area (an edited preset) are held at its edges.
    const CToneCurve wild = CurveThrough({{-1e12, 5}, {128, 1e12}, {1e12, 9}});
    EXPECT_NEAR(wild.TableValue(255), 9.0, 3.0);
    EXPECT_NEAR(wild.TableValue(128), 255.0, 2.0);
    // A NaN entry would fail both comparisons. The bound of 300 rules out runaway values while
    // leaving room for some overshoot above 255.
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(wild.TableValue(i) >= 0.0 && wild.TableValue(i) <= 300.0) << i;
}

TEST(ToneCurve, PressesInsertDragAndRemovePoints)
{
    CToneCurveEditor editor;
    CToneCurve& master = editor.channels[0];

    // The last argument is the button: 1 inserts and drags, 2 removes.
    editor.OnPointerPress(100, 110, 1); // 10 off the diagonal: nothing
    EXPECT_EQ(master.points.Size(), 2u);
    EXPECT_FALSE(editor.IsDraggingPoint());

    editor.OnPointerPress(100, 102, 1); // on the curve: a new point
    EXPECT_EQ(master.points.Size(), 3u);
    EXPECT_TRUE(editor.IsDraggingPoint());
    editor.OnPointerMove(100, 180, 1);
    EXPECT_EQ(master.points[1].y, 180.0);
    editor.OnPointerRelease(100, 180, 1);
    // The master's drag reaches the colour curves.
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_EQ(editor.channels[static_cast<std::size_t>(ch)].points.Size(), 3u);

    // Right presses on the ends remove nothing, on the middle point remove it.
    editor.OnPointerPress(0, 0, 2);
    editor.OnPointerPress(255, 255, 2);
    EXPECT_EQ(master.points.Size(), 3u);
    // The press has to hit the point where the drag left it, at y 180, not where it was inserted.
    editor.OnPointerPress(100, 180, 2);
    EXPECT_EQ(master.points.Size(), 2u);
    EXPECT_EQ(editor.channels[1].points.Size(), 3u); // removal does not reach the channels
}

TEST(ToneCurve, DragsKeepOrderAndOutOfAreaDeletesOnlyInnerPoints)
{
    CToneCurveEditor editor;
    CToneCurve& master = editor.channels[0];
    editor.OnPointerPress(128, 128, 1);
    ASSERT_EQ(master.points.Size(), 3u);
    // The neighbour sits at x 255, so the dragged point stops one short at 254 and the x values
    // keep rising.
    editor.OnPointerMove(255, 60, 1); // cannot pass the last point
    EXPECT_EQ(master.points[1].x, 254.0);
    editor.OnPointerMove(-3, 60, 1); // dragged out: deleted
    EXPECT_EQ(master.points.Size(), 2u);
    EXPECT_FALSE(editor.IsDraggingPoint());
    editor.OnPointerRelease(0, 0, 1);

    editor.OnPointerPress(255, 255, 1); // the last point: clamped, never removed
    editor.OnPointerMove(300, 200, 1);
    EXPECT_EQ(master.points.Size(), 2u);
    EXPECT_EQ(master.points[1].x, 255.0);
    EXPECT_EQ(master.points[1].y, 200.0);
    editor.OnPointerRelease(300, 200, 1);
}

TEST(ToneCurve, ResetOfAChannelCopiesTheMaster)
{
    CToneCurveEditor editor;
    editor.activeChannel = CToneCurveEditor::kRed;
    editor.OnPointerPress(64, 64, 1);
    editor.OnPointerMove(64, 10, 1);
    editor.OnPointerRelease(64, 10, 1);
    EXPECT_FALSE(IsIdentity(editor.channels[1]));
    EXPECT_TRUE(IsIdentity(editor.channels[0])); // a colour drag does not reach the master
    // The master is still the diagonal here, so copying it makes red the identity again.
    editor.Reset(CToneCurveEditor::kRed);
    EXPECT_TRUE(IsIdentity(editor.channels[1]));

    editor.activeChannel = CToneCurveEditor::kMaster;
    editor.OnPointerPress(64, 64, 1);
    editor.OnPointerMove(64, 10, 1);
    editor.OnPointerRelease(64, 10, 1);
    editor.Reset(CToneCurveEditor::kGreen);
    EXPECT_EQ(editor.channels[2].TableValue(64), editor.channels[0].TableValue(64));
    editor.Reset(CToneCurveEditor::kMaster);
    for (const CToneCurve& c : editor.channels)
        EXPECT_TRUE(IsIdentity(c));
}

TEST(ToneCurve, DrawingShowsCrossDiagonalAndHollowEnds)
{
    CToneCurveEditor editor;
    vorn::CImage32 image(256, 256);
    editor.Draw(image);
    EXPECT_EQ(image.GetPixel(10, 200), 0xffffffffu);             // blank
    EXPECT_NE(image.GetPixel(128, 20), 0xffffffffu);             // the centre cross
    // Image rows run downwards, so curve height y is drawn in row 255 - y.
    const vorn::TBpp32 diagonal = image.GetPixel(100, 155);       // row 255 - 100
    EXPECT_LT((diagonal >> 16) & 0xff, 0x30u);                   // black, lightly tinted
    EXPECT_EQ(image.GetPixel(0, 255), 0xffffffffu);              // hollow end
    EXPECT_EQ(image.GetPixel(2, 253) & 0xffffff, 0u);            // its black square
}

} // namespace tone_curve_editor_test
