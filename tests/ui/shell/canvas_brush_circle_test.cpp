// The brush circle that follows the pointer leaves nothing behind. A fast
// scribble on an A4 page seen at 13 % (samples far apart), then the pointer
// goes off the canvas: out over an edge, onto a scroll bar (a child of the
// canvas window, so the window itself sees no leave), or dragged out and
// released outside. Every mouse event goes through the window system, as a
// user's would; afterwards the canvas on screen equals what a full render
// of the view then puts there.
#include "canvas_window_fixture.h"
#include "screen_picture.h"

#include "engine/brush/brush_info.h"
#include "engine/document/engine_settings.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "tests/support/artifacts.h"

#include <QTest>

#include <cmath>
#include <functional>

namespace canvas_brush_circle_test {

using canvas_window_fixture::CanvasWindowTest;
using screen_picture::differingPixels;
using screen_picture::onScreen;

class BrushCircleTest : public CanvasWindowTest {
protected:
    void TearDown() override
    {
        vorn::GetEngineContext()->settings->showBrushSize = showBrushSize;
        CanvasWindowTest::TearDown();
    }

    bool showBrushSize = vorn::GetEngineContext()->settings->showBrushSize;
};

TEST_F(BrushCircleTest, NoCircleStaysWhenThePointerLeavesTheCanvas)
{
    // Wholly on the screen, whose picture is compared.
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    WidgetChild* child = addCanvas(2894, 4093, 350, L"A4");
    ASSERT_NE(child, nullptr);
    window->setBrushTool();
    vorn::GetEngineContext()->settings->showBrushSize = true;
    vorn::CBrushInfo& brush = *vorn::GetEngineContext()->tools->CurrentBrush();
    brush.SetSizeParams(200.0, true, false, 0.0); // a circle of 27 pixels at 13 %
    child->editor().View()->commands->SetZoom(0.13);
    child->updateLayout();
    ASSERT_NEAR(child->editor().View()->transform->zoom, 0.13, 1e-9);

    QWindow* screenWindow = window->windowHandle();
    const auto at = [&](QPointF p) { return child->mapTo(window.get(), p.toPoint()); };
    const double w = child->width();
    const double h = child->height();
    const double bar = 20.0; // the canvas window's scroll bars
    struct Exit {
        const char* what;
        QPointF lastInside; // the last sample over the view
        QPointF out;        // where the pointer goes next
        bool dragged;       // still pressed while it goes out
    };
    const Exit exits[] = {
        {"over the top edge", {w * 0.5, 4}, {w * 0.5, -40}, false},
        {"over the left edge", {4, h * 0.5}, {-40, h * 0.5}, false},
        {"onto the vertical scroll bar", {w - bar - 3, h * 0.5}, {w - bar / 2, h * 0.5}, false},
        {"onto the horizontal scroll bar", {w * 0.5, h - bar - 3}, {w * 0.5, h - bar / 2}, false},
        {"dragged out over the top edge", {w * 0.4, 6}, {w * 0.4, -3}, true},
    };
    for (const Exit& exit : exits) {
        QPointF p(w * 0.5, h * 0.5);
        QTest::mouseMove(screenWindow, at(p));
        QTest::mousePress(screenWindow, Qt::LeftButton, Qt::NoModifier, at(p));
        for (int i = 0; i < 40; ++i) {
            p = QPointF(w * (0.15 + 0.7 * std::fabs(std::sin(i * 1.7))), h * (0.1 + 0.8 * std::fabs(std::cos(i * 1.3))));
            QTest::mouseMove(screenWindow, at(p));
        }
        if (!exit.dragged)
            QTest::mouseRelease(screenWindow, Qt::LeftButton, Qt::NoModifier, at(p));
        QTest::mouseMove(screenWindow, at(exit.lastInside));
        QTest::mouseMove(screenWindow, at(exit.out));
        if (exit.dragged) {
            // Samples beyond the window's edge, then the release out there.
            for (int i = 1; i <= 3; ++i)
                QTest::mouseMove(screenWindow, at(exit.out - QPointF(0, 10.0 * i)));
            QTest::mouseRelease(screenWindow, Qt::LeftButton, Qt::NoModifier, at(exit.out - QPointF(0, 30)));
            QTest::mouseMove(screenWindow, at(QPointF(w * 0.4, -60)));
        }

        const QImage shown = onScreen(*child);
        // The fresh render: the whole view rendered again and put on screen.
        child->requestFullRepaint();
        const QImage fresh = onScreen(*child);
        ASSERT_EQ(shown.size(), fresh.size());
        const int stale = differingPixels(shown, fresh);
        if (stale != 0) {
            const QString name = QString::fromLatin1(exit.what).replace(QLatin1Char(' '), QLatin1Char('_'));
            shown.save(test_support::artifactsFolder() + QStringLiteral("/brush_circle_left_%1.png").arg(name));
        }
        EXPECT_EQ(stale, 0) << exit.what << ": pixels on screen that a fresh render does not have";
        // Back over the canvas for the next round.
        QTest::mouseMove(screenWindow, at(QPointF(w * 0.5, h * 0.5)));
    }
}

// The circle stops belonging on screen while the pointer stays over the
// view: another tool without a brush size, or a brush grown beyond what the
// view draws a circle for. The next move takes the last one away.
TEST_F(BrushCircleTest, TheLastCircleGoesWhenItNoLongerBelongsOnScreen)
{
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    WidgetChild* child = addCanvas(800, 600, 72, L"hover");
    ASSERT_NE(child, nullptr);
    vorn::GetEngineContext()->settings->showBrushSize = true;
    // At 100 % a brush of 900 pixels is beyond the largest circle drawn.
    child->editor().View()->commands->SetZoom(1.0);
    child->updateLayout();
    QWindow* screenWindow = window->windowHandle();
    const auto at = [&](QPointF p) { return child->mapTo(window.get(), p.toPoint()); };
    const QPointF p(child->width() * 0.4, child->height() * 0.4);
    const QPointF q = p + QPointF(3, 2);

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    vorn::CBrushInfo& brush = *vorn::GetEngineContext()->tools->CurrentBrush();
    const Change changes[] = {
        {"the move tool", [&] { window->ui->action_ToolMove->trigger(); }, [&] { window->setBrushTool(); }},
        {"a brush too large for a circle", [&] { brush.SetSizeParams(900.0, true, false, 0.0); },
         [&] { brush.SetSizeParams(40.0, true, false, 0.0); }},
    };
    for (const Change& change : changes) {
        window->setBrushTool();
        brush.SetSizeParams(40.0, true, false, 0.0);
        QTest::mouseMove(screenWindow, at(q));
        QTest::mouseMove(screenWindow, at(p));
        const QImage withCircle = onScreen(*child);
        change.apply();
        QTest::mouseMove(screenWindow, at(q));
        const QImage shown = onScreen(*child);
        child->requestFullRepaint();
        const QImage fresh = onScreen(*child);
        EXPECT_GT(differingPixels(withCircle, fresh), 0) << change.what << ": no circle was shown to begin with";
        EXPECT_EQ(differingPixels(shown, fresh), 0) << change.what << ": the last circle stayed";

        change.undo();
    }
}

} // namespace canvas_brush_circle_test
