// The brush docks in the main window, as the user sees them: pictures for
// people to look at, kept in build/artifacts (never committed).
#include "canvas_window_fixture.h"
#include "support/artifacts.h"
#include "support/picture_checks.h"

#include "ui/dialogs/widget_brush_gamma.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/panels/widget_brush_size.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace brush_docks_screenshot_test {

// Saves pictures of the brush docks and the main window as PNG files, then checks that they show
// the chosen brush. The fixture fixes the window size before each test body. The test selects a
// brush, sets its size, refreshes the panels by hand and only then grabs them, and the pixel
// checks read those same grabbed images.
class BrushDocksScreenshotTest : public canvas_window_fixture::CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        window->resize(1200, 900);
        QCoreApplication::processEvents();
    }
};

TEST_F(BrushDocksScreenshotTest, ScreenshotOfTheBrushDocks)
{
    const QString folder = test_support::artifactsFolder();
    WidgetBrush* dock = panelRegistry().brushPanel;
    ASSERT_NE(dock, nullptr);
    WidgetBrushList* list = dock->brushList;
    list->selectBrush(12); // a scatter brush: options and a stroke worth seeing
    // A plain write to the field signals nothing, so the controls, the tip and the stroke are
    // refreshed by the calls below.
    list->brushes[12].size = 90.0;
    panelRegistry().brushControlPanel->updateControl();
    panelRegistry().brushPreviewPanel->renderBrushTip();
    panelRegistry().brushPreviewPanel->updatePreview();
    QCoreApplication::processEvents();
    const struct {
        QWidget* widget;
        const char* file;
    } kShots[] = {
        {dock, "brush_dock.png"},
        {panelRegistry().brushControlPanel, "brush_control.png"},
        {panelRegistry().brushPreviewPanel, "brush_preview.png"},
        {panelRegistry().brushSizePanel, "brush_size.png"},
        {window.get(), "brush_main_window.png"},
    };
    std::map<QWidget*, QImage> pictures;
    for (const auto& shot : kShots) {
        const QImage picture = shot.widget->grab().toImage();
        // A failed expectation here does not end the test, so the remaining pictures are still
        // written.
        EXPECT_FALSE(picture.isNull()) << shot.file;
        EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(shot.file))) << shot.file;
        pictures[shot.widget] = picture;
    }
    // The controls show the size set, and the preview the brush's stroke.
    WidgetBrushControl& control = *panelRegistry().brushControlPanel;
    EXPECT_EQ(control.sizeEdit->text(), QStringLiteral("90"));
    // The text could match in a field that paints nothing; more than three colours in its area
    // show that something was drawn there.
    EXPECT_GT(test_support::coloursIn(pictures[&control], test_support::areaIn(*control.sizeEdit, control)), 3);
    const QImage& preview = pictures[panelRegistry().brushPreviewPanel];
    EXPECT_GT(test_support::darkPixelsNear(preview, preview.rect().center(), preview.width() / 2, 128), 50);
    WidgetBrushGamma curve;
    curve.resize(140, 140);
    // This widget is never shown, and Qt holds back the resize event of a hidden widget, so the
    // view is resized by hand before the click.
    curve.resizeView();
    QTest::mouseClick(&curve, Qt::LeftButton, Qt::NoModifier, QPoint(110, 70));
    EXPECT_TRUE(curve.grab().toImage().save(folder + QStringLiteral("/brush_pressure_curve.png")));
}

} // namespace brush_docks_screenshot_test
