// The View menu's onion-skin commands on a real canvas window: the skin and
// its options switched through the menu's actions, the entries the menu
// offers with the skin on and off, and the frame steps that wrap round at
// both ends of the document's frames.
#include "canvas_window_fixture.h"

#include "engine/document/onion_skin.h"

#include <gtest/gtest.h>

namespace onion_skin_commands_test {

using canvas_window_fixture::CanvasWindowTest;

class OnionSkinCommandsTest : public CanvasWindowTest {
protected:
    // A document of `frames` top-level layers.
    WidgetChild* framedCanvas(int frames)
    {
        WidgetChild* child = addCanvas(160, 120, 72, L"frames");
        for (int i = 1; i < frames; ++i)
            window->ui->action_LayerAdd32->trigger();
        EXPECT_EQ(child->document()->LayerCount(), frames);
        return child;
    }

    // The View menu's handler, as opening the menu or a key press runs it.
    void trigger(QAction* action)
    {
        window->onViewMenu();
        action->trigger();
    }
};

TEST_F(OnionSkinCommandsTest, TheMenuSwitchesTheSkinAndItsOptionsAndOffersThemOnlyWhileItIsOn)
{
    WidgetChild* child = framedCanvas(3);
    window->onViewMenu();
    QAction* const options[] = {window->ui->action_ViewOnionBase, window->ui->action_ViewOnionNextPrev,
                                window->ui->action_ViewOnionPlay};
    for (QAction* action : options)
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();

    trigger(window->ui->action_ViewOnion);
    ASSERT_NE(child->document()->onionSkin, nullptr);
    const vorn::COnionSkin& onion = *child->document()->onionSkin;
    EXPECT_TRUE(onion.enabled);
    window->onViewMenu();
    for (QAction* action : options)
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(window->ui->action_ViewOnion->isChecked());

    const bool base = onion.baseFrame;
    const bool neighbours = onion.showNeighbours;
    trigger(window->ui->action_ViewOnionBase);
    EXPECT_EQ(onion.baseFrame, !base);
    trigger(window->ui->action_ViewOnionNextPrev);
    EXPECT_EQ(onion.showNeighbours, !neighbours);
    window->onViewMenu();
    EXPECT_EQ(window->ui->action_ViewOnionBase->isChecked(), !base);
    EXPECT_EQ(window->ui->action_ViewOnionNextPrev->isChecked(), !neighbours);

    trigger(window->ui->action_ViewOnion);
    EXPECT_FALSE(onion.enabled);
    window->onViewMenu();
    for (QAction* action : options)
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
}

TEST_F(OnionSkinCommandsTest, FrameStepsWrapRoundAtBothEnds)
{
    WidgetChild* child = framedCanvas(3);
    vorn::CMangaDocument& document = *child->document();
    trigger(window->ui->action_ViewOnion);
    const struct {
        int from;
        bool upper;
        int to;
    } kSteps[] = {{0, true, 1}, {1, true, 2}, {2, true, 0}, {2, false, 1}, {1, false, 0}, {0, false, 2}};
    for (const auto& s : kSteps) {
        SCOPED_TRACE(::testing::Message() << s.from << (s.upper ? " up" : " down"));
        document.SetActiveLayer(s.from);
        trigger(s.upper ? window->ui->action_ViewOnionUpper : window->ui->action_ViewOnionLower);
        EXPECT_EQ(document.ActiveIndex(), s.to);
    }

    // With the skin off the steps are not offered and change nothing.
    trigger(window->ui->action_ViewOnion);
    document.SetActiveLayer(1);
    trigger(window->ui->action_ViewOnionUpper);
    EXPECT_FALSE(window->ui->action_ViewOnionUpper->isEnabled());
    EXPECT_EQ(document.ActiveIndex(), 1);
    window->onViewOnionLower(); // the slot itself, past the menu
    EXPECT_EQ(document.ActiveIndex(), 1);
}

TEST_F(OnionSkinCommandsTest, ASingleFrameHasNothingToStepTo)
{
    WidgetChild* child = framedCanvas(1);
    trigger(window->ui->action_ViewOnion);
    ASSERT_TRUE(child->document()->onionSkin && child->document()->onionSkin->enabled);
    window->onViewOnionUpper();
    window->onViewOnionLower();
    EXPECT_EQ(child->document()->ActiveIndex(), 0);
}

} // namespace onion_skin_commands_test
