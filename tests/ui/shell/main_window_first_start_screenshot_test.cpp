// A picture of the whole main window as a painter first sees it, kept in
// build/artifacts (never committed): maximised, the tool bar of tools, the
// undo and brush bars, the docks, and a new canvas with one stroke. Run under
// xvfb-run with a window manager it shows the title bar as well; under the
// offscreen platform the widgets' own drawing.
#include "support/artifacts.h"
#include "support/picture_checks.h"
#include "support/timer_steps.h"
#include "canvas_window_fixture.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace main_window_first_start_screenshot_test {

using test_support::artifactsFolder;

using canvas_window_fixture::CanvasWindowTest;

TEST_F(CanvasWindowTest, Screenshot_FirstStartWithACanvasAndAStroke)
{
    window->setWindowTitle(QStringLiteral("Tobrelunix (32bit)"));
    window->showMaximized();
    (void)QTest::qWaitForWindowExposed(window.get());
    WidgetChild* child = newCanvas(5, QStringLiteral("150"));
    ASSERT_NE(child, nullptr);
    QCoreApplication::processEvents();
    const QRect area = child->rect();
    const QPointF from(area.width() * 0.3, area.height() * 0.35);
    const QPointF to(area.width() * 0.7, area.height() * 0.6);
    drag(child, from, to);
    // A few steps of the status timer: bars, status line and navigator follow.
    EXPECT_TRUE(test_support::waitForTimerSteps(*window, 3, window->statusTimerId));

    // What the picture must show, checked here so that a broken start fails
    // the test and not only the picture.
    QStringList bars;
    for (QToolBar* bar : window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->isVisible())
            bars << bar->objectName();
    EXPECT_EQ(bars, QStringList({"ToolBar", "UndoBar", "BrushBar"}));
    QStringList docks;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dock->isVisible())
            docks << dock->objectName();
    EXPECT_EQ(docks, QStringList({"DockColor", "DockBrushPreview", "DockBrushControl", "DockBrush", "DockNavi",
                                  "DockLayer", "DockBrushSize"}));

    EXPECT_TRUE(window->statusBar()->isVisible());
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(QStringLiteral("%1 * %2 pixel   (")
                                                                      .arg(child->document()->width)
                                                                      .arg(child->document()->height)))
        << window->statusBar()->currentMessage().toStdString();
    // The maximised window fits its screen: nothing, the status line
    // included, is pushed below the screen's edge by the docks' sizes.
    if (QScreen* screen = window->screen()) {
        EXPECT_LE(window->geometry().bottom(), screen->availableGeometry().bottom())
            << window->geometry().height() << " " << screen->availableGeometry().height();
    }

    QImage picture;
    // Under a real X server the screen holds the decorated window.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && QGuiApplication::primaryScreen())
        picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QImage drawn = window->grab().toImage();
    if (picture.isNull())
        picture = drawn;
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(artifactsFolder() + QStringLiteral("/main_window_first_start.png")));
    // The window's picture shows the black stroke at the middle of the drag.
    const QPoint middle = child->mapTo(window.get(), ((from + to) / 2).toPoint());
    EXPECT_GT(test_support::darkPixelsNear(drawn, middle), 0)
        << "no stroke in the picture at (" << middle.x() << ", " << middle.y() << ")";
}

// Every option bar as its tool shows it, one under the other, for people to
// look over the controls and their texts.
TEST_F(CanvasWindowTest, Screenshot_EveryOptionBar)
{
    window->showMaximized();
    (void)QTest::qWaitForWindowExposed(window.get());
    QList<QImage> rows;
    QStringList seen;
    for (int tool = 0; tool < MainWindow::kToolCount; ++tool) {
        window->setTool(tool);
        QCoreApplication::processEvents();
        for (QToolBar* bar : window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible() && bar != window->toolBar && bar != window->undoBar &&
                !seen.contains(bar->objectName())) {
                seen << bar->objectName();
                rows << bar->grab().toImage();
            }
    }
    EXPECT_EQ(seen.size(), MainWindow::kOptionBarCount);
    // Every bar is drawn with its controls.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_GT(test_support::coloursIn(rows[i]), 4) << seen[i].toStdString();
    int width = 0;
    int height = 0;
    for (const QImage& row : rows) {
        width = std::max(width, row.width());
        height += row.height() + 4;
    }
    QImage sheet(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& row : rows) {
        painter.drawImage(0, y, row);
        y += row.height() + 4;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(artifactsFolder() + QStringLiteral("/option_bars.png")));
    window->setBrushTool();
}

} // namespace main_window_first_start_screenshot_test
