// The editor's undo and redo of a command's step with their allocations
// refused at each point in turn (the test program's failing operator new is
// in stroke_whole_sweep_test.cpp), then pressed again with memory back until
// the call comes back normally, as a painter told that memory ran out
// presses Ctrl+Z (Ctrl+Y) again. The page must then be the one before the
// command (after it), and the history one step further: the step below the
// command is still there to undo, and the other direction gives the page
// after (before) the command. A try that moved past the step it did not put
// back would let the second press undo the stroke below instead.
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"
#include "support/refused_off_gui_thread.h"
#include "tests/engine/view/editor_fixture.h"

#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/layer_structure_commands.h"

#include <new>

namespace vorn::test {
namespace editor_undo_retry_test {

class EditorUndoRetry : public EditorTest {
public:
    using EditorTest::Document;
    using EditorTest::Editor;
    using EditorTest::Tools;
    TDocState State() { return DocumentStateOf(Document(), true, false); }
    void Stroke(int x0, int y0)
    {
        Mouse(QEvent::MouseButtonPress, x0, y0);
        for (int i = 1; i < 8; ++i)
            Mouse(QEvent::MouseMove, x0 + 19 * i, y0 + 12 * i);
        Mouse(QEvent::MouseButtonRelease, x0 + 133, y0 + 84);
    }
    // A layer above the bottom one with pixels on both, the upper active.
    void TwoLayers()
    {
        Layer().store32.FillRect(10, 10, 120, 90, 0xff336699u);
        Layer().RebuildLevels();
        AddLayerByKind(Tools().EditContext(), kAdd32bpp);
        Layer().store32.FillRect(60, 40, 90, 80, 0x80ff2000u);
        Layer().RebuildLevels();
    }
    // One press of Ctrl+Z (0) or Ctrl+Y (1): false when it ended in the
    // bad_alloc that tells the painter.
    bool Press(int direction)
    {
        try {
            (void)(direction == 0 ? Editor().Undo() : Editor().Redo());
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

struct TCommandCase {
    const char* name;
    // What the fresh page holds before the step below the command.
    void (*page)(EditorUndoRetry&);
    void (*command)(EditorUndoRetry&);
};

const TCommandCase kCases[] = {
    {"stroke", [](EditorUndoRetry&) {}, [](EditorUndoRetry& t) { t.Stroke(10, 20); }},
    {"canvas size", [](EditorUndoRetry& t) { t.TwoLayers(); },
     [](EditorUndoRetry& t) {
         ASSERT_TRUE(
             ResizeCanvasCommand(t.Tools().EditContext(), kEditorDocW + 70, kEditorDocH - 30, 4, true, nullptr));
     }},
    {"merge down", [](EditorUndoRetry& t) { t.TwoLayers(); },
     [](EditorUndoRetry& t) { MergeDown(t.Tools().EditContext()); }},
};

// The page before the step below, before the command and after it; the
// step below is a stroke of its own.
void RecordPages(EditorUndoRetry& t, const TCommandCase& c, TDocState (&page)[3])
{
    ASSERT_EQ(t.Editor().NewDocument32(kEditorDocW, kEditorDocH, 600), 600);
    c.page(t);
    // The stroke records from the active layer's backup, which the page's
    // own fills went past.
    t.Document().SnapshotActiveLayer();
    page[0] = t.State();
    t.Stroke(30, 5);
    page[1] = t.State();
    c.command(t);
    page[2] = t.State();
}

TEST_F(EditorUndoRetry, AStepStoppedByMemoryIsFinishedByTheSamePressRunAgain)
{
    const TMultithreading serial(false);
    constexpr int kPresses = 3;
    for (const TCommandCase& c : kCases)
        for (const int direction : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << (direction == 0 ? ", undo" : ", redo"));
            TDocState page[3];
            const auto record = [&] { RecordPages(*this, c, page); };
            record();
            ASSERT_NE(page[0], page[1]);
            ASSERT_NE(page[1], page[2]);
            const auto prepare = [&] {
                record();
                if (direction == 1) {
                    ASSERT_TRUE(Press(0));
                }
            };

            prepare();
            const int used = CountAllocationsOffGuiThread([&] { ASSERT_TRUE(Press(direction)); });
            ASSERT_EQ(State(), page[direction == 0 ? 1 : 2]);
            int wrong = 0;
            for (const TRefusalSweep& sweep : kRefusalSweeps)
                for (const int allowed : RefusalPoints(used, 40)) {
                    prepare();
                    bool whole = false;
                    (void)RunRefusingOffGuiThread(allowed, sweep.refusals, [&] { whole = Press(direction); });
                    for (int press = 0; !whole && press < kPresses; ++press)
                        whole = Press(direction);
                    // Undone: the page before the command, the stroke below
                    // still to undo, and the redo gives the command's page.
                    // Redone: the command's page, and its undo the page
                    // before it.
                    const bool right =
                        direction == 0
                            ? whole && State() == page[1] && Press(1) && State() == page[2] && Press(0) && Press(0)
                                  && State() == page[0]
                            : whole && State() == page[2] && !History().CanRedo() && Press(0) && State() == page[1]
                                  && Press(0) && State() == page[0];
                    if (!right) {
                        ++wrong;
                        ADD_FAILURE() << sweep.what << " " << allowed << " of " << used;
                    }
                }
            EXPECT_EQ(wrong, 0);
        }
}

// A stroke painted after a press stopped by memory, with memory back: it
// must be painted on a page the history knows (the one before the press, or
// the one after the step came back whole), its undo give that page, and the
// history walk from there down to the first page and up to the stroke
// through the pages the painter had. Painted over a page put back in part,
// its undo would give that page, and the step finished later from it would
// lose part of its change.
TEST_F(EditorUndoRetry, AStrokeAfterAStoppedStepPaintsOnAPageTheHistoryKnows)
{
    const TMultithreading serial(false);
    int wrong = 0;
    int runs = 0;
    for (const TCommandCase& c : kCases)
        for (const int direction : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << (direction == 0 ? ", undo" : ", redo"));
            TDocState page[3];
            const auto prepare = [&] {
                RecordPages(*this, c, page);
                if (direction == 1) {
                    ASSERT_TRUE(Press(0));
                }
            };
            prepare();
            const int used = CountAllocationsOffGuiThread([&] { ASSERT_TRUE(Press(direction)); });
            const int before = direction == 0 ? 2 : 1;
            const int after = direction == 0 ? 1 : 2;
            for (const TRefusalSweep& sweep : kRefusalSweeps)
                for (const int allowed : RefusalPoints(used, 20)) {
                    prepare();
                    (void)RunRefusingOffGuiThread(allowed, sweep.refusals, [&] { (void)Press(direction); });
                    Stroke(15, 60);
                    const TDocState stroked = State();
                    ++runs;
                    bool right = Press(0);
                    const TDocState base = State();
                    const int k = base == page[before] ? before : base == page[after] ? after : -1;
                    right = right && k >= 0 && stroked != base;
                    for (int i = k - 1; right && i >= 0; --i)
                        right = Press(0) && State() == page[i];
                    for (int i = 1; right && i <= k; ++i)
                        right = Press(1) && State() == page[i];
                    right = right && Press(1) && State() == stroked && !History().CanRedo();
                    if (!right) {
                        ++wrong;
                        ADD_FAILURE() << sweep.what << " " << allowed << " of " << used;
                    }
                }
        }
    EXPECT_EQ(wrong, 0) << "of " << runs << " runs";
}

} // namespace editor_undo_retry_test
} // namespace vorn::test
