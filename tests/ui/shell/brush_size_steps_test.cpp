// The two brush-size step commands of the main window: a step up and a step
// down of the current brush's size, by the size's own step, within
// 0.1 .. 1000, and nothing without a current brush.
#include "canvas_window_fixture.h"

#include "engine/brush/brush_info.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/panel_registry.h"

#include <QLineEdit>

namespace brush_size_steps_test {

using canvas_window_fixture::CanvasWindowTest;

TEST_F(CanvasWindowTest, BrushSizeSteps_WidenAndShrinkTheCurrentBrush)
{
    WidgetBrushControl* control = panelRegistry().brushControlPanel;
    ASSERT_NE(control, nullptr);
    vorn::CBrushInfo* brush = WidgetBrushControl::currentBrush();
    ASSERT_NE(brush, nullptr);
    const struct {
        double from;
        bool wider;
        double to;
    } kSteps[] = {{1.0, true, 1.5}, {1.0, false, 0.9}, {15.0, true, 16.0}, {15.0, false, 14.5},
                  {1000.0, true, 1000.0}, {0.1, false, 0.1}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.from);
        brush->size = step.from;
        control->updateControl();
        (step.wider ? window->ui->action_HelpOtherBrushWiden : window->ui->action_HelpOtherBrushShrink)->trigger();
        EXPECT_DOUBLE_EQ(brush->size, step.to);
        EXPECT_DOUBLE_EQ(control->sizeEdit->text().toDouble(), step.to);
    }
}

} // namespace brush_size_steps_test
