// View > Rotate Right and Left through the real main window: a red mark in
// the page's top-left corner is found on the painted canvas, and the way it
// moves around the canvas's centre is the way the view turned on screen.
// Right is one step clockwise, also from the Right key and the navigator's
// button, and the navigator's angle text says so; a mirrored view turns the
// same way on screen.
#include "canvas_window_fixture.h"

#include "app/app_context.h"
#include "engine/view/view_transform.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/panel_registry.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <optional>

namespace view_rotation_test {

using canvas_window_fixture::CanvasWindowTest;

constexpr double kPi = 3.14159265358979323846;

class ViewRotationTest : public CanvasWindowTest {
protected:
    // A white page with a red square in its top-left corner, fitted into
    // the window.
    WidgetChild* markedPage()
    {
        WidgetChild* child = addCanvas(600, 400, 72, L"marked");
        vorn::CMangaLayer* layer = child->document()->ActiveLayer();
        EXPECT_TRUE(layer->store32.FillRect(0, 0, 600, 400, 0xFFFFFFFFu));
        EXPECT_TRUE(layer->store32.FillRect(0, 0, 90, 90, 0xFFFF0000u));
        layer->MarkModified();
        layer->RebuildLevels();
        child->document()->InvalidateAllCompositeTiles();
        child->zoomToFit();
        return child;
    }

    // Where the mark is on the painted canvas: its angle around the canvas's
    // centre in screen degrees (y grows downward, so clockwise is positive).
    static std::optional<double> markAngle(WidgetChild& child)
    {
        child.requestFullRepaint();
        const QImage shot = child.grab().toImage();
        double sx = 0.0;
        double sy = 0.0;
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        if (n < 20)
            return std::nullopt;
        const double cx = child.editor().View()->GetWidth() / 2.0;
        const double cy = child.editor().View()->GetHeight() / 2.0;
        return std::atan2(sy / n - cy, sx / n - cx) * 180.0 / kPi;
    }

    // The turn of the mark from `before`, in (-180, 180] degrees.
    static double turned(double before, double after)
    {
        double d = after - before;
        while (d > 180.0)
            d -= 360.0;
        while (d <= -180.0)
            d += 360.0;
        return d;
    }

    static QString naviAngleText()
    {
        WidgetNavi* navi = panelRegistry().naviPanel;
        return navi ? navi->rotation->label->text().trimmed() : QString();
    }
};

TEST_F(ViewRotationTest, RotateRightTurnsThePageClockwiseOnScreen)
{
    WidgetChild* child = markedPage();
    ASSERT_NE(child, nullptr);
    const int step = child->editor().View()->Settings().rotateStep;
    ASSERT_GT(step, 0);
    const std::optional<double> start = markAngle(*child);
    ASSERT_TRUE(start.has_value()) << "the red corner is not on the canvas";

    window->ui->action_ViewRight->trigger();
    const std::optional<double> right = markAngle(*child);
    ASSERT_TRUE(right.has_value());
    EXPECT_NEAR(turned(*start, *right), step, 3.0) << "Rotate Right must turn clockwise";
    EXPECT_EQ(naviAngleText(), QStringLiteral("%1 Degree").arg(step));

    window->ui->action_ViewLeft->trigger();
    window->ui->action_ViewLeft->trigger();
    const std::optional<double> left = markAngle(*child);
    ASSERT_TRUE(left.has_value());
    EXPECT_NEAR(turned(*start, *left), -step, 3.0) << "Rotate Left must turn counter-clockwise";
    EXPECT_EQ(naviAngleText(), QStringLiteral("-%1 Degree").arg(step));

    // The Right key is the menu command's shortcut.
    window->ui->action_ViewFlipInit->trigger();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    child->setFocus();
    QTest::keyClick(child, Qt::Key_Right);
    const std::optional<double> key = markAngle(*child);
    ASSERT_TRUE(key.has_value());
    EXPECT_NEAR(turned(*start, *key), step, 3.0) << "the Right key must turn clockwise";

    // The navigator's right button does the same.
    window->ui->action_ViewFlipInit->trigger();
    panelRegistry().naviPanel->panel->actionRight->trigger();
    const std::optional<double> button = markAngle(*child);
    ASSERT_TRUE(button.has_value());
    EXPECT_NEAR(turned(*start, *button), step, 3.0) << "the navigator's button must turn clockwise";
}

TEST_F(ViewRotationTest, AMirroredViewAlsoTurnsClockwiseOnScreen)
{
    WidgetChild* child = markedPage();
    ASSERT_NE(child, nullptr);
    const int step = child->editor().View()->Settings().rotateStep;
    window->ui->action_ViewFlip->trigger();
    ASSERT_TRUE(child->editor().View()->transform->IsMirrored());
    const std::optional<double> start = markAngle(*child);
    ASSERT_TRUE(start.has_value());
    window->ui->action_ViewRight->trigger();
    const std::optional<double> right = markAngle(*child);
    ASSERT_TRUE(right.has_value());
    EXPECT_NEAR(turned(*start, *right), step, 3.0);
    EXPECT_EQ(naviAngleText(), QStringLiteral("%1 Degree").arg(step));
}

} // namespace view_rotation_test
