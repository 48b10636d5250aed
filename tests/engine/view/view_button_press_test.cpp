// A press on an on-canvas button runs the button and is no tool press: what
// the button opens (a menu with a grab of its own, which keeps the release
// from the tools) finds no pointer down, and nothing is drawn.
#include "editor_fixture.h"

namespace view_button_press_test {

using namespace vorn;
using vorn::test::EditorTest;

int g_calls = 0;
int g_pointerDownSeen = -1;
CMangaToolController* g_tools = nullptr;

class ViewButtonPress : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        g_calls = 0;
        g_pointerDownSeen = -1;
        g_tools = &Tools();
        View().buttons.emplace_back();
        TViewButton& b = View().buttons.back();
        CImage32 picture(20, 20);
        picture.Fill(0xff000000u);
        b.SetImage(100, 30, picture);
        b.visible = 1;
        b.action.plainCallback = [](int) {
            ++g_calls;
            g_pointerDownSeen = g_tools->shapeTools->pointerDown;
        };
    }
    void TearDown() override
    {
        g_tools = nullptr;
        EditorTest::TearDown();
    }
};

TEST_F(ViewButtonPress, TheButtonRunsWithNoToolPressInProgress)
{
    const std::uint64_t before = LayerChecksum();
    Mouse(QEvent::MouseMove, 100, 30);
    Mouse(QEvent::MouseButtonPress, 100, 30);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_pointerDownSeen, 0);
    EXPECT_EQ(Tools().shapeTools->pointerDown, 0) << "also after the press, when no release follows";
    EXPECT_EQ(LayerChecksum(), before);
    EXPECT_EQ(History().count, 0);

    // A press beside the button is a tool press again, and draws.
    Mouse(QEvent::MouseMove, 40, 90);
    Mouse(QEvent::MouseButtonPress, 40, 90);
    EXPECT_EQ(Tools().shapeTools->pointerDown, 1);
    Mouse(QEvent::MouseMove, 60, 95, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 60, 95);
    EXPECT_EQ(g_calls, 1);
    EXPECT_NE(LayerChecksum(), before);
}

} // namespace view_button_press_test
