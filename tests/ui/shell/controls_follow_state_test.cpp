// Controls that mirror the state of a view or a dialog show that state after
// every command, through the real main window: the navigator's flip button,
// its clear-rotation button and its angle bar after View > Flip, rotating
// and View > Release Rotate/Flip; the text dialog's colour swatch on screen
// once a colour is chosen.
#include "canvas_window_fixture.h"
#include "screen_picture.h"

#include "engine/brush/current_tool.h"
#include "engine/view/view_transform.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/widget_text_color.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_navi.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <ostream>

namespace controls_follow_state_test {

using canvas_window_fixture::CanvasWindowTest;

class ControlsFollowStateTest : public CanvasWindowTest {
public:
    // What the navigator's controls say about the view.
    struct NaviState {
        bool flipChecked = false;       // the action
        bool flipButtonDown = false;    // the button the painter sees
        bool clearRotationEnabled = false;
        int angle = 0;                  // the angle bar's slider
        bool operator==(const NaviState& o) const
        {
            return flipChecked == o.flipChecked && flipButtonDown == o.flipButtonDown &&
                   clearRotationEnabled == o.clearRotationEnabled && angle == o.angle;
        }
    };

protected:
    static NaviState naviState()
    {
        WidgetNavi& navi = *panelRegistry().naviPanel;
        const auto* button = qobject_cast<QToolButton*>(navi.panel->toolBar->widgetForAction(navi.panel->actionFlip));
        return {navi.panel->actionFlip->isChecked(), button && button->isChecked(),
                navi.panel->actionNorot->isEnabled(), navi.rotation->slider->value()};
    }

    // What the navigator should show for a view.
    static NaviState stateOf(const vorn::CViewTransform& view)
    {
        const int degrees = static_cast<int>(std::lround(view.angle * 180.0 / 3.14159265358979323846)) % 360;
        const int signedDegrees = degrees > 180 ? degrees - 360 : degrees;
        return {view.IsMirrored(), view.IsMirrored(), view.IsTransformed(),
                view.IsMirrored() ? signedDegrees : -signedDegrees};
    }
};

std::ostream& operator<<(std::ostream& out, const ControlsFollowStateTest::NaviState& s)
{
    return out << "{flip " << s.flipChecked << ", flip button " << s.flipButtonDown << ", clear rotation "
               << s.clearRotationEnabled << ", angle " << s.angle << "}";
}

TEST_F(ControlsFollowStateTest, NavigatorButtonsFollowTheViewAfterEveryViewCommand)
{
    WidgetChild* child = addCanvas(400, 300, 72, L"turned");
    ASSERT_NE(child, nullptr);
    const vorn::CViewTransform& view = *child->editor().View()->transform;
    WidgetNavi& navi = *panelRegistry().naviPanel;
    const struct {
        const char* name;
        QAction* command;
        bool mirrored;
        bool turned;
    } steps[] = {
        {"View > Flip", window->ui->action_ViewFlip, true, false},
        {"View > Rotate Right", window->ui->action_ViewRight, true, true},
        {"View > Release Rotate/Flip", window->ui->action_ViewFlipInit, false, false},
        {"View > Rotate Left", window->ui->action_ViewLeft, false, true},
        {"View > Flip again", window->ui->action_ViewFlip, true, true},
        {"View > Release Rotate/Flip again", window->ui->action_ViewFlipInit, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.command->trigger();
        ASSERT_EQ(view.IsMirrored(), step.mirrored);
        ASSERT_EQ(view.angle != 0.0, step.turned);
        EXPECT_EQ(naviState(), stateOf(view));
    }

    // From the state it shows, the flip button flips once and clear rotation
    // is not offered.
    EXPECT_FALSE(navi.panel->actionNorot->isEnabled());
    QTest::mouseClick(navi.panel->toolBar->widgetForAction(navi.panel->actionFlip), Qt::LeftButton);
    EXPECT_TRUE(view.IsMirrored());
    EXPECT_EQ(naviState(), stateOf(view));
    QTest::mouseClick(navi.panel->toolBar->widgetForAction(navi.panel->actionNorot), Qt::LeftButton);
    EXPECT_FALSE(view.IsMirrored());
    EXPECT_EQ(naviState(), stateOf(view));
}

// Edit Text: a colour chosen through the swatch renders the text in it, and
// the swatch on screen shows it too.
TEST_F(ControlsFollowStateTest, TextColourSwatchShowsTheChosenColour)
{
    WidgetChild* child = addCanvas(300, 200, 72, L"text");
    ASSERT_NE(child, nullptr);
    window->ui->action_ToolText->trigger();
    ASSERT_TRUE(vorn::GetCurrentTool()->IsText());
    constexpr QRgb kChosen = 0xff1f7ad0u;
    bool (*const keptChooser)(QColor&) = WidgetTextColor::chooseColour;
    WidgetTextColor::chooseColour = [](QColor& colour) {
        colour = QColor::fromRgba(kChosen);
        return true;
    };
    QRgb before = 0;
    QRgb shown = 0;
    test::answerNextModal<DialogText>([&](DialogText* dialog) {
        if (!QTest::qWaitForWindowExposed(dialog))
            return dialog->reject();
        QTest::keyClicks(dialog->textEdit, QStringLiteral("Ink"));
        WidgetTextColor& swatch = *dialog->colorWidget;
        const QPoint middle(swatch.width() / 2, swatch.height() / 2);
        const auto onScreen = [&] { return screen_picture::onScreen(swatch).pixel(middle); };
        (void)QTest::qWaitFor([&] { return onScreen() != 0u; });
        before = onScreen();
        QTest::mouseClick(&swatch, Qt::LeftButton, Qt::NoModifier, middle);
        (void)QTest::qWaitFor([&] { return onScreen() == kChosen; });
        shown = onScreen();
        dialog->accept();
    });
    QTest::mouseClick(child, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    WidgetTextColor::chooseColour = keptChooser;

    EXPECT_NE(before, kChosen) << "the swatch began with the fore colour";
    EXPECT_EQ(shown, kChosen) << "the swatch still shows the colour it had";
    const vorn::CMangaLayer* layer = child->document()->ActiveLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->kind, vorn::kLayerText) << "the click added a text layer";
    EXPECT_EQ(layer->textStyle.color, kChosen);
    int inked = 0;
    for (int y = 0; y < layer->store32.height; ++y)
        for (int x = 0; x < layer->store32.width; ++x) {
            const vorn::TBpp32 c = layer->store32.GetPixel(x, y);
            inked += (c >> 24) != 0 && (c & 0xffffffu) == (kChosen & 0xffffffu) ? 1 : 0;
        }
    EXPECT_GT(inked, 10) << "the text is drawn in the chosen colour";
    vorn::GetCurrentTool()->Clear();
}

} // namespace controls_follow_state_test
