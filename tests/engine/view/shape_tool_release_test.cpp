// The one-shot editing tools on the canvas: a click or drag of the bucket,
// magic wand and gradient runs its operation with the drag's points and
// key state, and the divide and gradient lines bend onto 45 degrees.
#include "tests/engine/view/editor_fixture.h"

#include "engine/view/shape_tool.h"

#include <string>

namespace vorn::test {
namespace shape_tool_release_test {

struct TReleaseCase {
    const char* label;
    void (*select)(TCurrentTool&);
    int heldKey;
    Qt::MouseButton button;
    int x0, y0, x1, y1;
    int expectedFlags;
    const char* undoName; // nullptr: nothing recorded
    // Everything selected first, so that a subtraction has something to take.
    bool allSelected = false;
};

class ShapeToolReleaseTest : public EditorTest {};

TEST_F(ShapeToolReleaseTest, ReleaseRunsTheToolsOperationWithItsPointsAndKeys)
{
    const TReleaseCase cases[] = {
        {"bucket click", [](TCurrentTool& t) { t.SelectBucket(); }, 0, Qt::LeftButton, 30, 40, 30, 40, 0x21,
         "Fill (Bucket)"},
        {"bucket right click", [](TCurrentTool& t) { t.SelectBucket(); }, 0, Qt::RightButton, 30, 40, 30, 40, 0,
         nullptr},
        {"wand click", [](TCurrentTool& t) { t.SelectWand(); }, 0, Qt::LeftButton, 20, 20, 20, 20, 0x220,
         "Select (Auto)"},
        {"wand with Shift adds", [](TCurrentTool& t) { t.SelectWand(); }, Qt::Key_Shift, Qt::LeftButton, 20, 20, 20,
         20, 0x220, "Select (+Auto)"},
        {"wand with Ctrl subtracts", [](TCurrentTool& t) { t.SelectWand(); }, Qt::Key_Control, Qt::LeftButton, 20,
         20, 20, 20, 0x220, "Select (-Auto)", true},
        {"wand right click", [](TCurrentTool& t) { t.SelectWand(); }, 0, Qt::RightButton, 20, 20, 20, 20, 0,
         nullptr},
        {"gradient drag", [](TCurrentTool& t) { t.SelectGradient(); }, 0, Qt::LeftButton, 10, 10, 120, 10, 0x211,
         "Gradation"},
        {"gradient click", [](TCurrentTool& t) { t.SelectGradient(); }, 0, Qt::LeftButton, 10, 10, 10, 10, 0x211,
         nullptr},
        {"divide click", [](TCurrentTool& t) { t.SelectDivide(); }, 0, Qt::LeftButton, 10, 10, 10, 10, 0x21,
         nullptr},
    };
    for (const TReleaseCase& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        c.select(*GetCurrentTool());
        ToolSettings().SetForeColor(0xff3366ccu);
        if (c.allSelected)
            Document().CurrentSelectionMask()->mask.Fill(255);
        if (c.heldKey != 0)
            Press(c.heldKey);
        Mouse(QEvent::MouseMove, c.x0, c.y0);
        Mouse(QEvent::MouseButtonPress, c.x0, c.y0, c.button);
        Mouse(QEvent::MouseMove, c.x1, c.y1, c.button);
        const int flags = Mouse(QEvent::MouseButtonRelease, c.x1, c.y1, c.button);
        if (c.heldKey != 0)
            Release(c.heldKey);
        EXPECT_EQ(flags & c.expectedFlags, c.expectedFlags) << std::hex << flags;
        if (c.undoName == nullptr) {
            EXPECT_EQ(History().count, 0);
            continue;
        }
        ASSERT_EQ(History().count, 1);
        EXPECT_EQ(LastRecord().name, c.undoName);
    }
}

TEST_F(ShapeToolReleaseTest, BucketPaintsTheForeColourOpaqueAndWandSelects)
{
    GetCurrentTool()->SelectBucket();
    ToolSettings().SetForeColor(0x203366ccu);
    Mouse(QEvent::MouseButtonPress, 30, 40);
    Mouse(QEvent::MouseButtonRelease, 30, 40);
    // The empty layer is one region: the whole of it takes the colour with
    // its alpha forced opaque.
    EXPECT_EQ(Layer().store32.GetPixel(0, 0), 0xff3366ccu);
    EXPECT_EQ(Layer().store32.GetPixel(kEditorDocW - 1, kEditorDocH - 1), 0xff3366ccu);

    ASSERT_FALSE(SelectionInUse(Document().CurrentSelectionMask()));
    GetCurrentTool()->SelectWand();
    Mouse(QEvent::MouseButtonPress, 5, 5);
    Mouse(QEvent::MouseButtonRelease, 5, 5);
    EXPECT_TRUE(SelectionInUse(Document().CurrentSelectionMask()));
}

TEST_F(ShapeToolReleaseTest, GradientDrawsBetweenPressAndReleaseOnly)
{
    GetCurrentTool()->SelectGradient();
    const std::uint64_t before = LayerChecksum();
    Mouse(QEvent::MouseButtonPress, 10, 64);
    Mouse(QEvent::MouseMove, 150, 64);
    EXPECT_EQ(LayerChecksum(), before); // the drag previews, never draws
    Mouse(QEvent::MouseButtonRelease, 150, 64);
    EXPECT_NE(LayerChecksum(), before);
    // A left-to-right ramp: the two ends differ.
    EXPECT_NE(Layer().store32.GetPixel(5, 64), Layer().store32.GetPixel(155, 64));
}

TEST_F(ShapeToolReleaseTest, LinesWithinFiveDegreesOfA45StepSnapKeepingTheirLength)
{
    struct TLine {
        int x1, y1, wantX, wantY;
    };
    const TLine lines[] = {
        {100, 3, 100, 0},    // 1.7 degrees off: horizontal
        {100, 20, 100, 20},  // 11.3 degrees: kept
        {3, 100, 0, 100},    // near vertical
        {-100, -2, -100, 0}, // near 180 degrees
        {70, 72, 71, 71},    // near 45 degrees, length 100.4
        {0, 0, 0, 0},        // no line
    };
    for (const TLine& l : lines) {
        SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1);
        int x = l.x1;
        int y = l.y1;
        ConstrainLineOnScreen(View(), 0, 0, x, y);
        EXPECT_EQ(x, l.wantX);
        EXPECT_EQ(y, l.wantY);
    }
}

TEST_F(ShapeToolReleaseTest, GradientWithShiftIsConstrainedAndWithoutIsNot)
{
    // Same drag twice: only the Shift one bends onto the horizontal, so
    // only it draws a ramp that is constant down each column.
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift" : "plain");
        SetUp();
        GetCurrentTool()->SelectGradient();
        if (shift)
            Press(Qt::Key_Shift);
        Mouse(QEvent::MouseMove, 10, 20);
        Mouse(QEvent::MouseButtonPress, 10, 20);
        Mouse(QEvent::MouseMove, 150, 26);
        Mouse(QEvent::MouseButtonRelease, 150, 26);
        if (shift)
            Release(Qt::Key_Shift);
        const bool columnConstant = Layer().store32.GetPixel(80, 0) == Layer().store32.GetPixel(80, kEditorDocH - 1);
        EXPECT_EQ(columnConstant, shift);
    }
}

} // namespace shape_tool_release_test
} // namespace vorn::test
