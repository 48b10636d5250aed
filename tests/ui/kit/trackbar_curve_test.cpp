// The value bar with a breakpoint scale, driven through its widget: a drag
// reads the scale at the pointer, a value set by program sits where the
// scale puts it, capped at the last point.
#include "ui/kit/widget_trackbar_simple2.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace trackbar_curve_test {

TEST(TrackbarCurve, PressesReadTheScaleAndValuesSitWhereItPutsThem)
{
    WidgetTrackbarSimple2 bar;
    bar.resize(200, 16);
    bar.minimumValue = 0.1;
    for (const auto& [fraction, value] : {std::pair{0.0, 0.1}, {0.5, 25.0}, {0.75, 50.0}, {1.0, 150.0}})
        bar.scale.Add(fraction, value);

    const struct {
        int x;
        double value;
    } presses[] = {{50, 12.55}, {175, 100.0}, {0, 0.1}, {100, 25.0}, {200, 150.0}, {260, 150.0}};
    int released = 0;
    bar.releaseCallback = [&released] { ++released; };
    for (const auto& p : presses) {
        QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, 8));
        EXPECT_NEAR(bar.value(), p.value, 1e-9) << "pixel " << p.x;
        QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, 8));
    }
    EXPECT_EQ(released, 6);

    const struct {
        double value;
        double pixel;
    } values[] = {{12.55, 50.0}, {100.0, 175.0}, {150.0, 200.0}, {400.0, 200.0}, {0.0, 0.0}};
    for (const auto& v : values) {
        bar.setValue(v.value);
        EXPECT_NEAR(bar.position() * 200.0, v.pixel, 1e-9) << v.value;
    }
    EXPECT_DOUBLE_EQ(bar.value(), 0.1) << "a value set by program is held at the minimum";
}

// A move with the button held, as a drag sends it.
void dragTo(QWidget* w, QPoint p, Qt::MouseButtons held)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST(TrackbarCurve, AnyButtonDragsAndTheReleaseKeepsTheLastPosition)
{
    WidgetTrackbarSimple2 bar;
    bar.resize(200, 16);
    bar.minimumValue = 0.1;
    for (const auto& [fraction, value] : {std::pair{0.0, 0.1}, {0.5, 25.0}, {0.75, 50.0}, {1.0, 150.0}})
        bar.scale.Add(fraction, value);
    int pressed = 0;
    int released = 0;
    bar.pressCallback = [&pressed] { ++pressed; };
    bar.releaseCallback = [&released] { ++released; };
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        bar.setValue(0.1);
        QTest::mousePress(&bar, button, Qt::NoModifier, QPoint(100, 8));
        EXPECT_NEAR(bar.value(), 25.0, 1e-9) << button;
        dragTo(&bar, QPoint(175, 8), button);
        EXPECT_NEAR(bar.value(), 100.0, 1e-9) << button;
        // A release away from the last move does not move the value again.
        QTest::mouseRelease(&bar, button, Qt::NoModifier, QPoint(50, 8));
        EXPECT_NEAR(bar.value(), 100.0, 1e-9) << button;
        // Without a drag, moves change nothing.
        dragTo(&bar, QPoint(20, 8), Qt::NoButton);
        EXPECT_NEAR(bar.value(), 100.0, 1e-9) << button;
    }
    EXPECT_EQ(pressed, 3);
    EXPECT_EQ(released, 3);
}

} // namespace trackbar_curve_test
