// The painted value bar behind the layer panel's opacity: its value and gap
// rules, the pointer, the drawn bar, and the widget's callbacks.
#include "ui/kit/trackbar_model.h"
#include "ui/kit/widget_trackbar_simple.h"

#include "engine/support/interface_style.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace trackbar_test {

// Checks the bar at two levels: the model is driven directly with pixel positions and values, then
// the widget with Qt mouse events. In the model tests a rectangle and a range are set before
// thumbs are added, and a press, its moves and a release form one drag. Drawing is checked by
// reading single pixels back after Draw.
TEST(Trackbar_Model, ValuesKeepTheirLimitsAndTheGapRule)
{
    vorn::CTrackbarModel model;
    model.SetRect(0, 0, 256, 10);
    model.SetRange(0, 255, 255);
    model.SetRange(5, 5, 10);
    EXPECT_EQ(model.rangeMin, 0.0) << "an empty range is refused";
    EXPECT_EQ(model.rangeMax, 255.0);
    for (double v : {0.0, 128.0, 255.0})
        model.AddThumb(v);
    // The middle thumb stops one gap short of either neighbour.
    EXPECT_EQ(model.SetValue(1, 0.0), 3);
    EXPECT_EQ(model.GetValue(1), 1.0);
    model.SetValue(1, 255.0);
    EXPECT_EQ(model.GetValue(1), 254.0);
    // The left thumb stops below the middle one, which can then be centred.
    model.SetValue(1, 128.0);
    model.SetValue(0, 200.0);
    // One gap below the middle thumb: 128 - 1 = 127.
    EXPECT_EQ(model.GetValue(0), 127.0);
    model.CenterThumb(1);
    // Halfway between the outer thumbs: (127 + 255) / 2 = 191.
    EXPECT_EQ(model.GetValue(1), 191.0);
    // No thumb has index 7, and the read answers 0 instead of failing.
    EXPECT_EQ(model.GetValue(7), 0.0);
    EXPECT_EQ(model.SetValue(-1, 3.0), 3) << "an index outside changes nothing";
    // The limits win over the gap rule.
    model.SetValue(2, 900.0);
    EXPECT_EQ(model.GetValue(2), 255.0);
}

TEST(Trackbar_Model, PointerPicksTheNearestThumbAndFollowsIt)
{
    vorn::CTrackbarModel model;
    model.SetRect(10, 0, 100, 10);
    model.SetRange(0, 100, 100);
    model.AddThumb(20);
    model.AddThumb(40);
    EXPECT_EQ(model.NearestThumb(30), 0) << "a tie takes the lower index";
    model.OnPointerPress(200, 5);
    EXPECT_FALSE(model.dragging) << "outside the bar";
    // One pixel is one unit here, counted from the bar's left edge at 10. Pixel 55 is value 45,
    // which is 5 from the thumb at 40 and 25 from the one at 20.
    model.OnPointerPress(10 + 45, 5);
    EXPECT_TRUE(model.dragging);
    EXPECT_EQ(model.activeThumb, 1);
    EXPECT_EQ(model.GetValue(1), 45.0);
    model.OnPointerMove(10 + 500, 5);
    EXPECT_EQ(model.GetValue(1), 100.0) << "the limit holds beyond the bar";
    model.OnPointerRelease(0, 0);
    model.OnPointerMove(10 + 50, 5);
    EXPECT_EQ(model.GetValue(1), 100.0) << "no drag after the release";
}

TEST(Trackbar_Model, OneThumbIsDrawnAsABarEndingInTheAccent)
{
    vorn::CTrackbarModel model;
    model.SetRect(0, 0, 52, 8);
    model.SetRange(0, 255, 255);
    model.AddThumb(255);
    model.SetValue(0, 127.5); // pixel 26
    model.Draw();
    EXPECT_EQ(model.GetPixel(26, 4), vorn::ListAccentColor());
    EXPECT_EQ(model.GetPixel(40, 4), 0xffffffffu) << "right of the value the ground shows";
    EXPECT_EQ(model.GetPixel(0, 0), 0xff606060u) << "frame";
    const vorn::TBpp32 near = model.GetPixel(1, 4);
    const vorn::TBpp32 far = model.GetPixel(24, 4);
    EXPECT_NE(near, far) << "the bar ramps toward the highlight colour";
    model.enabled = false;
    // The disabled look appears in the pixels once the bar is drawn again.
    model.Draw();
    EXPECT_EQ(model.GetPixel(26, 4), 0xffc0c0c0u);
}

TEST(Trackbar_Widget, StartsFullAndCallsItsOwnerOnRelease)
{
    WidgetTrackbarSimple bar;
    EXPECT_EQ(bar.model.ThumbCount(), 1);
    EXPECT_EQ(bar.model.GetValue(0), 255.0);
    bar.resize(256, 16);
    bar.show();
    int released = 0;
    bar.releaseCallback = [&released]() { ++released; };
    // The spy is attached before the press, so it counts the changes of the whole drag.
    QSignalSpy changed(&bar, &WidgetTrackbarSimple::valueChanged);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(128, 8));
    EXPECT_EQ(released, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(64, 8), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(64, 8));
    EXPECT_EQ(released, 1);
    // The press changes the value to 127.5 and the move to 63.75. The release lands where the move
    // ended and adds no third signal.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_NEAR(bar.model.GetValue(0), 64.0 * 255.0 / 256.0, 1e-9);
}

}  // namespace trackbar_test
