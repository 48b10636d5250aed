// The editor's undo and redo of a command's step with their allocations
// refused at each point in turn (the test program's failing operator new is in
// stroke_whole_sweep_test.cpp): a step either puts the page where it goes
// whole, or the call ends in a bad_alloc, which the canvas window's event
// delivery reports. One that came back normally with tiles not put back
// left the painter looking at a page the undo list no longer matches.
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"
#include "support/refused_off_gui_thread.h"
#include "tests/engine/view/editor_fixture.h"

#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/layer_structure_commands.h"

namespace vorn::test {
namespace editor_undo_refusal_test {

class EditorUndoRefusal : public EditorTest {
public:
    using EditorTest::Tools;
    TDocState State() { return DocumentStateOf(Document(), true, false); }
    void Stroke()
    {
        Mouse(QEvent::MouseButtonPress, 10, 20);
        for (int i = 1; i < 8; ++i)
            Mouse(QEvent::MouseMove, 10 + 19 * i, 20 + 12 * i);
        Mouse(QEvent::MouseButtonRelease, 143, 104);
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
};

struct TCommandCase {
    const char* name;
    // What the fresh page holds before the command.
    void (*page)(EditorUndoRefusal&);
    void (*command)(EditorUndoRefusal&);
};

TEST_F(EditorUndoRefusal, AStepIsWholeOrEndsInBadAlloc)
{
    const TMultithreading serial(false);
    const TCommandCase cases[] = {
        {"stroke", [](EditorUndoRefusal&) {}, [](EditorUndoRefusal& t) { t.Stroke(); }},
        {"canvas size", [](EditorUndoRefusal& t) { t.TwoLayers(); },
         [](EditorUndoRefusal& t) {
             ASSERT_TRUE(ResizeCanvasCommand(t.Tools().EditContext(), kEditorDocW + 70, kEditorDocH - 30, 4, true,
                                             nullptr));
         }},
        {"merge down", [](EditorUndoRefusal& t) { t.TwoLayers(); },
         [](EditorUndoRefusal& t) { MergeDown(t.Tools().EditContext()); }},
    };
    for (const TCommandCase& c : cases)
        for (const int direction : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << (direction == 0 ? ", undo" : ", redo"));
            const auto fresh = [&] {
                ASSERT_EQ(Editor().NewDocument32(kEditorDocW, kEditorDocH, 600), 600);
                c.page(*this);
            };
            fresh();
            const TDocState before = State();
            c.command(*this);
            const TDocState after = State();
            ASSERT_NE(before, after);
            const TDocState& wanted = direction == 0 ? before : after;
            // The command's step on a fresh page; for a redo, undone.
            const auto prepare = [&] {
                fresh();
                c.command(*this);
                ASSERT_GT(History().count, 0);
                if (direction == 1) {
                    ASSERT_NE(Editor().Undo(), 0);
                }
            };
            const auto step = [&] { return direction == 0 ? Editor().Undo() : Editor().Redo(); };

            prepare();
            const int used = CountAllocationsOffGuiThread([&] { ASSERT_NE(step(), 0); });
            ASSERT_EQ(State(), wanted);
            int wrong = 0;
            for (const TRefusalSweep& sweep : kRefusalSweeps)
                for (const int allowed : RefusalPoints(used, 40)) {
                    prepare();
                    const TRefusedRun run = RunRefusingOffGuiThread(allowed, sweep.refusals, [&] { (void)step(); });
                    if (run.threw)
                        continue;
                    // An undo that came back normally also kept what its
                    // redo needs: with memory enough the redo gives the
                    // command's page back.
                    const bool whole =
                        State() == wanted && (direction == 1 || (Editor().Redo() != 0 && State() == after));
                    if (!whole) {
                        ++wrong;
                        ADD_FAILURE() << sweep.what << " " << allowed << " of " << used
                                      << ": the step came back without a word and did not go whole";
                    }
                }
            EXPECT_EQ(wrong, 0);
        }
}

} // namespace editor_undo_refusal_test
} // namespace vorn::test
