// A dock shown for the first time leaves no stale picture over the docks
// around it. On a fresh start the Palette dock is laid out once with the
// others and hidden at the first show; the window then grows (as a window
// manager maximises it) and the Colour dock takes the room. Window >
// Palette brings the Palette dock back: the Colour dock on screen must then
// equal a fresh rendering of it, not show the Palette dock's title and list
// over its B field and colour field.
#include "canvas_window_fixture.h"
#include "screen_picture.h"

#include "tests/support/artifacts.h"

#include <QDockWidget>
#include <QMenu>
#include <QTest>

namespace dock_stale_picture_test {

using canvas_window_fixture::CanvasWindowTest;
using screen_picture::differingPixels;
using screen_picture::onScreen;

class DockStalePictureTest : public CanvasWindowTest {};

TEST_F(DockStalePictureTest, ShowingThePaletteLeavesNoPictureOverTheColourDock)
{
    window.reset();
    window = std::make_unique<MainWindow>();
    window->showNormal();
    window->resize(780, 430);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QDockWidget* colour = window->findChild<QDockWidget*>(QStringLiteral("DockColor"));
    QDockWidget* palette = window->findChild<QDockWidget*>(QStringLiteral("DockPalette"));
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(palette, nullptr);
    ASSERT_FALSE(palette->isVisible()) << "a fresh start shows no Palette dock";
    const int smallHeight = colour->height();
    // Grown from the height it took, which its docks' least heights may
    // have made more than asked.
    window->resize(1200, window->height() + 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return colour->height() > smallHeight; }, 5000))
        << smallHeight << " " << colour->height();

    // Through the menu, as a painter chooses it.
    QMenu* menu = window->ui->menu_Window;
    menu->popup(window->mapToGlobal(QPoint(300, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(window->ui->action_WindowPalette).center());
    ASSERT_TRUE(palette->isVisible());
    ASSERT_FALSE(palette->geometry().intersects(colour->geometry()));
    // A fresh grab renders every widget of the dock where it now is.
    const QImage fresh = colour->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage shown;
    const bool same = QTest::qWaitFor([&] {
        shown = onScreen(*colour);
        return differingPixels(shown, fresh) == 0;
    }, 2000);
    if (!same) {
        shown.save(test_support::artifactsFolder() + QStringLiteral("/dock_colour_stale_shown.png"));
        fresh.save(test_support::artifactsFolder() + QStringLiteral("/dock_colour_stale_fresh.png"));
    }
    EXPECT_TRUE(same) << differingPixels(shown, fresh) << " pixels of the Colour dock differ from a fresh grab";
    // Grabbed once more after a full repaint, the dock still shows the same.
    window->repaint();
    EXPECT_EQ(differingPixels(onScreen(*colour), colour->grab().toImage().convertToFormat(QImage::Format_RGB32)), 0);
}

} // namespace dock_stale_picture_test
