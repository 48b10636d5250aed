// The canvas window's size commands: what each changes, one undo step that
// gives the document back, the modified flag, and refusals that record
// nothing.
#include "edit_fixture.h"

#include "engine/edit/canvas_size_commands.h"

#include <functional>

namespace vorn::test {
namespace canvas_size_commands_test {

class CanvasSizeCommandsTest : public EditFixture {};

TEST_F(CanvasSizeCommandsTest, EachChangeIsOneStepThatUndoRestores)
{
    // Each row gives the command and the document expected after it. A dpi of 0 means that the
    // resolution must stay as it was. The trim row selects 100 by 50 pixels, and that becomes the
    // canvas size.
    struct {
        const char* what;
        std::function<void(CanvasSizeCommandsTest&)> prepare;
        std::function<bool(const TEditContext&)> run;
        int width, height, dpi;
        std::int32_t kind;
    } const cases[] = {
        {"canvas", [](auto&) {},
         [](auto& c) { return ResizeCanvasCommand(c, 400, 120, 0, true, nullptr); }, 400, 120, 0, kHistoryDocument},
        {"image", [](auto&) {},
         [](auto& c) { return ResampleImageCommand(c, 150, 100, 600, nullptr); }, 150, 100, 600, kHistoryDocument},
        {"resolution", [](auto&) {}, [](auto& c) { return ChangeResolutionCommand(c, 144); }, kDocW, kDocH, 144,
         kHistoryResolution},
        {"trim", [](auto& t) { t.SelectRect(20, 30, 100, 50); },
         [](auto& c) { return TrimCanvasCommand(c, true, nullptr) != 0; }, 100, 50, 0, kHistoryDocument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare(*this);
        // Cleared so that the 1 expected below can only come from the command.
        doc->modified = 0;
        const int dpi = doc->GetResolution();
        const TDocState before = StateOf(*doc);
        ASSERT_TRUE(c.run(context));
        EXPECT_EQ(doc->width, c.width);
        EXPECT_EQ(doc->height, c.height);
        EXPECT_EQ(doc->GetResolution(), c.dpi ? c.dpi : dpi);
        EXPECT_EQ(doc->modified, 1);
        EXPECT_EQ(history.count, 1);
        EXPECT_EQ(Newest().kind, c.kind);
        EXPECT_EQ(Newest().name, "");
        // One undo has to bring back size, pixels and resolution; the resolution is compared
        // separately from the state, so that a step which forgets it shows up by name.
        Undo();
        EXPECT_EQ(doc->GetResolution(), dpi);
        EXPECT_EQ(StateOf(*doc), before);
    }
}

// Refusals come in two sorts: impossible sizes, such as a width of 0 or a height of -1, and
// requests that ask for what the document already has. Both must return false before a step is
// recorded or the modified flag is raised, or the user would get an undo step that does nothing.
TEST_F(CanvasSizeCommandsTest, RefusalsChangeAndRecordNothing)
{
    const TDocState before = StateOf(*doc);
    EXPECT_FALSE(ResizeCanvasCommand(context, 0, 100, 0, false, nullptr));
    EXPECT_FALSE(ResizeCanvasCommand(context, kDocW, kDocH, 0, false, nullptr));
    // Nothing lies outside: deleting it changes nothing either.
    EXPECT_FALSE(ResizeCanvasCommand(context, kDocW, kDocH, 0, true, nullptr));
    EXPECT_FALSE(ResampleImageCommand(context, 100, -1, 72, nullptr));
    EXPECT_FALSE(ChangeResolutionCommand(context, doc->GetResolution()));
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(StateOf(*doc), before);
}

} // namespace canvas_size_commands_test
} // namespace vorn::test
