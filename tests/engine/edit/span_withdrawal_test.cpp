// Commands that put back their own change when memory runs out and then
// withdraw their step, run inside a tentative span that recorded and changed
// the document before them, as a dialog's live change committed with its
// edit is: with allocations refused from each point on in the command, the
// span's owner must be able to take the whole span back, the document,
// the step before and the step to redo as they were. A withdrawal that took
// the span's earlier records with it would leave their change in the
// document with no step to undo it.
#include "edit_fixture.h"

#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/text_layer_commands.h"
#include "engine/text/gdi/text_engine_win.h"
#include "engine/text/text_style.h"
#include "platform/wait_cursor.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <new>

namespace vorn::test {
namespace span_withdrawal_test {

class SpanWithdrawal : public EditFixture {
public:
    // One step before the span and one undone step.
    void Fresh(int active)
    {
        TearDown();
        SetUp();
        ASSERT_TRUE(history.RecordPixels32(doc->GetLayer(0)->store32, TRect(0, 0, 8, 8), 0, "Seed"));
        doc->GetLayer(0)->store32.FillRect(0, 0, 5, 5, 0xff00ff00u);
        ASSERT_TRUE(history.RecordPixels8(doc->GetLayer(1)->store8, TRect(0, 0, 8, 8), 1, "Undone"));
        doc->GetLayer(1)->store8.FillRect(0, 0, 5, 5, 9);
        UndoRedoWhole(*doc, history, 0);
        doc->SetActiveLayer(active);
        before = StateOf(*doc);
        stepsBefore = history.count;
    }
    // The owner's own change, recorded first in the span.
    void OpenSpan()
    {
        history.BeginTentativeSpan();
        ASSERT_TRUE(history.RecordPixels32(doc->GetLayer(0)->store32, TRect(64, 64, 64, 64), 0, "Owner"));
        doc->GetLayer(0)->store32.FillRect(64, 64, 64, 64, 0xff102030u);
    }
    // The owner when the command ended out of memory: what the span still
    // holds is taken back, with memory to spare.
    void TakeBackSpan()
    {
        if (history.TentativeSpanOpen())
            (void)TakeBackStep(doc.get(), nullptr, &history);
        history.EndTentativeSpan();
    }
    // The step an undo would take next.
    const THistoryRecord& Current() const
    {
        return history.undo[CMangaHistory::Slot(history.writeIndex + history.undoOffset - 1)];
    }
    TDocState before;
    int stepsBefore = 0;
};

struct TCommandCase {
    const char* name;
    int active;
    // Qt's painting of text and its wait cursor do not survive an
    // allocation refused: checked allocations only there, or refusals only
    // once the wait cursor is set (as memory running out in the record's
    // name, not in Qt).
    EAllocations counted;
    bool afterCursor;
    std::function<void(const TEditContext&)> run;
};

TEST_F(SpanWithdrawal, ACommandThatPutItsChangeBackLeavesTheSpanToItsOwner)
{
    const TMultithreading serial(false);
    const TCommandCase cases[] = {
        {"MergeDown8Onto32", 1, EAllocations::kChecked, false, [](const TEditContext& c) { MergeDown(c); }},
        {"AddLayer", 0, EAllocations::kAny, true, [](const TEditContext& c) { AddLayerByKind(c, kAdd32bpp); }},
        {"AddTextLayer", 0, EAllocations::kChecked, false,
         [](const TEditContext& c) {
             TTextStyle style;
             style.engine = GetGdiTextEngine();
             style.lines = {L"Balloon", L"text"};
             int index = -1;
             if (c.document->AddTextLayer(&index, true))
                 (void)CommitNewTextLayer(*c.document, *c.history, index, style);
         }},
        {"AddMaterialKoma", 0, EAllocations::kAny, false,
         [](const TEditContext& c) { (void)AddMaterialKoma(c, 40, 50, 200, 120, 4, false); }},
    };
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.active);
        OpenSpan();
        const int used = CountAllocations([&] { c.run(context); }, c.counted);
        history.EndTentativeSpan();
        ASSERT_GT(used, 0);
        ASSERT_NE(StateOf(*doc), before);

        int refused = 0;
        int wrong = 0;
        const int cursor = c.afterCursor ? CountAllocations([] { const CWaitCursorScope wait; }) : 0;
        for (const int at : RefusalPoints(used, 60)) {
            if (at < cursor)
                continue;
            Fresh(c.active);
            OpenSpan();
            const TRefusedRun run = RunRefusing(at, -1, c.counted, [&] { c.run(context); });
            if (!run.threw) {
                history.EndTentativeSpan();
                continue;
            }
            ++refused;
            TakeBackSpan();
            const bool same = StateOf(*doc) == before;
            wrong += same ? 0 : 1;
            EXPECT_TRUE(same) << "allocation " << at << " of " << used
                              << " refused: the owner's change stays with no step to undo it";
            EXPECT_EQ(history.count, stepsBefore) << "allocation " << at;
            EXPECT_EQ(Current().name, "Seed") << "allocation " << at;
            EXPECT_TRUE(history.CanRedo()) << "allocation " << at;
        }
        EXPECT_GT(refused, 0) << "the sweep never met a refusal";
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace span_withdrawal_test
} // namespace vorn::test
