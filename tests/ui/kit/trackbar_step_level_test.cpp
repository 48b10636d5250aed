// The step bar (cells up to the value marked, the pointer choosing a cell)
// and the level bar (triangle thumbs in order, the middle of three following
// the outer two).
#include "ui/kit/widget_trackbar_step.h"

#include <QTest>

#include <gtest/gtest.h>

namespace trackbar_step_level_test {

TEST(TrackbarStep, PointerChoosesCellsAndNarrowBarsStayDefined)
{
    const struct {
        int width, min, max, pressX;
        double value, farRight;
    } cases[] = {
        {100, 1, 10, 35, 4, 10}, // ten cells of ten pixels
        {100, 1, 10, 0, 1, 10},
        {100, 1, 10, 99, 10, 10},
        {5, 1, 10, 3, 4, 6},     // narrower than its steps: cells of one pixel
        {1, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        vorn::CTrackbarStepModel model;
        model.SetRect(0, 0, c.width, 10);
        model.SetRange(c.min, c.max, c.min);
        model.OnPointerPress(c.pressX, 5);
        EXPECT_TRUE(model.dragging);
        EXPECT_EQ(model.GetValue(), c.value) << c.width << " at " << c.pressX;
        model.OnPointerMove(-1000, 5); // no lower limit on the pixel: clamped value
        EXPECT_EQ(model.GetValue(), c.min);
        model.OnPointerMove(100000, 5); // the pixel stops at the bar's width
        EXPECT_EQ(model.GetValue(), c.farRight);
        model.OnPointerRelease(0, 0);
        EXPECT_FALSE(model.dragging);
    }
}

TEST(TrackbarStep, CellsUpToTheValueAreMarked)
{
    vorn::CTrackbarStepModel model;
    model.SetRect(0, 0, 100, 10);
    model.SetRange(1, 10, 1);
    model.OnPointerPress(35, 5);
    model.Draw();
    for (int cell = 0; cell < 10; ++cell)
        EXPECT_EQ(model.GetPixel(cell * 10 + 5, 5), cell < 4 ? 0xffa3d3f5u : 0xffffffffu) << cell;
    EXPECT_EQ(model.GetPixel(10, 5), 0xff808080u); // the gap between cells
    model.enabled = false;
    model.OnPointerPress(90, 5); // a disabled bar ignores the pointer
    EXPECT_EQ(model.GetValue(), 4);
    model.Draw();
    EXPECT_EQ(model.GetPixel(15, 5), 0xffc0c0c0u);
}

TEST(TrackbarStep, WidgetCallsItsOwner)
{
    WidgetTrackbarStep bar;
    bar.resize(100, 16);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.model.SetRange(1, 10, 1);
    int presses = 0, releases = 0;
    bar.pressCallback = [&]() { ++presses; };
    bar.releaseCallback = [&]() { ++releases; };
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(72, 8));
    EXPECT_EQ(bar.model.GetValue(), 8);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

void drag(QWidget* w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

TEST(LevelTrackbar, MiddleThumbFollowsTheOuterOnesAndKeepsItsGap)
{
    const struct {
        int from, to;
        double left, middle, right;
    } drags[] = {
        {100, 0, 0, 1, 255},     // the middle onto 0 stops one above the left
        {100, 250, 0, 254, 255}, // and one below the right
        // A press on the left thumb centres the middle (127.5); the left
        // dragged onto 200 stops below it, and the middle re-centres.
        {0, 157, 126.5, 190.75, 255},
    };
    for (const auto& d : drags) {
        WidgetLevelTrackbar bar(3);
        ASSERT_EQ(bar.model.ThumbCount(), 3);
        int moves = 0;
        bar.moveCallback = [&]() { ++moves; };
        drag(&bar, QPoint(d.from, 5), QPoint(d.to, 5));
        EXPECT_DOUBLE_EQ(bar.model.GetValue(0), d.left) << d.from << "->" << d.to;
        EXPECT_DOUBLE_EQ(bar.model.GetValue(1), d.middle) << d.from << "->" << d.to;
        EXPECT_DOUBLE_EQ(bar.model.GetValue(2), d.right) << d.from << "->" << d.to;
        EXPECT_EQ(moves, 1);
    }
    EXPECT_EQ(WidgetLevelTrackbar(2).model.ThumbCount(), 2);
    EXPECT_EQ(WidgetLevelTrackbar(5).model.ThumbCount(), 0);
}

} // namespace trackbar_step_level_test
