// The rulers on the real canvas window: shown over the top and left edges
// while the engine settings show them, following the pointer; checked
// through the view's display image, with a screenshot as an artefact.
#include "ui/canvas/widget_child.h"

#include "engine/brush/current_tool.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_overlay.h"
#include "platform/key_state.h"
#include "tests/support/artifacts.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace canvas_rulers_test {

// Moves the pointer over a shown canvas window with the rulers switched on and reads the result
// back from the view's display image. The fixture changes the program-wide engine settings and the
// current tool, so it keeps the old ruler and grid flags and puts them back afterwards, leaving
// the brush selected. The test compares the top strip of the display with the ruler's own image,
// then looks for the pointer's marks on both rulers.
class CanvasRulers : public ::testing::Test {
protected:
    void SetUp() override
    {
        vorn::KeyStateService().Clear();
        vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
        keptRulers = settings.showRulers;
        keptGrid = settings.showGrid;
        settings.showRulers = true;
        // The grid is off so that the rulers are the one overlay these settings add to the
        // picture.
        settings.showGrid = false;
        vorn::GetCurrentTool()->Clear();
        vorn::GetCurrentTool()->SelectHand();
        ASSERT_TRUE(window.newDocument(300, 200, 254, 2));
        window.setReady(true);
        window.resize(360, 280);
        window.show();
        window.updateLayout();
    }
    void TearDown() override
    {
        vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
        settings.showRulers = keptRulers;
        settings.showGrid = keptGrid;
        vorn::GetCurrentTool()->SelectBrush();
    }
    vorn::CMangaView& View() { return *window.editor().View(); }

    bool keptRulers = false;
    bool keptGrid = false;
    WidgetChild window{nullptr};
};

TEST_F(CanvasRulers, TheRulersFollowThePointerOverThePicture)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 120), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    const vorn::CImage32& display = *View().displayImage;
    const vorn::CImage32& top = *View().snapOverlay->horizontalRuler;
    // Equal widths let the loop below use the same x in both images.
    ASSERT_EQ(top.width, display.width);
    // Starts to the right of the corner where the two rulers meet, and takes every third column
    // but every row of the strip.
    for (int x = vorn::kRulerThickness; x < display.width; x += 3)
        for (int y = 0; y < vorn::kRulerThickness; ++y)
            ASSERT_EQ(display.ConstGetPixel(x, y), top.ConstGetPixel(x, y)) << x << "," << y;
    // The pointer's marks: half-strength red on the white rulers.
    EXPECT_EQ(display.ConstGetPixel(150, 4) >> 16 & 0xff, 0xffu);
    // Full red alone would also fit plain white, so the pixel must differ from white as well.
    EXPECT_NE(display.ConstGetPixel(150, 4), 0xffffffffu);
    EXPECT_NE(display.ConstGetPixel(4, 120), 0xffffffffu);
    // The next column is still white, so the mark at 150 does not spread to the right.
    EXPECT_EQ(display.ConstGetPixel(151, 4), 0xffffffffu);
    window.grab().save(test_support::artifactsFolder() + QStringLiteral("/canvas_rulers.png"));
}

} // namespace canvas_rulers_test
