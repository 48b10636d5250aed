// Every record kind's step undone, and taken back while still tentative,
// with allocations refused from each point on. An undo either puts the
// document back whole or leaves it as it was; a take-back either withdraws
// the step with the document as before it, or keeps the step, whose undo
// then puts the document back exactly. Never the document part way.
#include "edit_fixture.h"
#include "record_kind_cases.h"

#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <string>
#include <vector>

namespace vorn::test {
namespace record_kind_refusal_test {

using namespace record_kind_cases;

class RecordKindRefusal : public EditFixture {
public:
    // A new document and history at each point, the case's own preparation
    // done; the state before the change.
    void Fresh(const TKindCase& c)
    {
        TearDown();
        SetUp();
        SelectRect(5, 5, kDocW - 10, kDocH - 10, 200);
        c.prepare(*doc);
        before = StateOf(*doc);
        stepsBefore = history.count;
    }

    void RecordAndChange(const TKindCase& c)
    {
        if (c.recordedAfter) {
            c.change(*doc);
            c.record(history, *doc);
        } else {
            c.record(history, *doc);
            c.change(*doc);
        }
    }

    TDocState before;
    int stepsBefore = 0;
};

// Refusal points of a run over the case, a fresh document at each; how
// many left the document and the history disagreeing.
int Sweep(RecordKindRefusal& f, const TKindCase& c, const std::function<void()>& open,
          const std::function<void()>& run, const std::function<bool()>& right)
{
    f.Fresh(c);
    open();
    int used = 0;
    OffGuiThread([&] { used = CountAllocations(run); });
    int wrong = 0;
    for (const int at : RefusalPoints(used, 40)) {
        f.Fresh(c);
        open();
        OffGuiThread([&] { (void)RunRefusingFrom(at, run); });
        if (!right()) {
            ++wrong;
            ADD_FAILURE() << c.what << ": allocation " << at << " of " << used << " refused";
        }
    }
    return wrong;
}

// The case taken back once with nothing refused must give the document
// back, or the sweep would count nothing.
void TakeBackKind(RecordKindRefusal& f, const TKindCase& c)
{
    CMangaHistory& history = f.history;
    const auto open = [&] {
        history.BeginTentative();
        f.RecordAndChange(c);
    };
    const auto takeBack = [&] { (void)TakeBackStep(f.doc.get(), nullptr, &history); };
    f.Fresh(c);
    open();
    ASSERT_FALSE(StateOf(*f.doc) == f.before);
    takeBack();
    history.Settle();
    ASSERT_TRUE(StateOf(*f.doc) == f.before);
    ASSERT_EQ(history.count, f.stepsBefore);

    const int wrong = Sweep(f, c, open, takeBack, [&] {
        const bool withdrawn = history.TentativeRecordCount() == 0;
        // What the command's guard does when it goes.
        history.Settle();
        if (withdrawn)
            return SettledStateOf(*f.doc) == f.before && history.count == f.stepsBefore;
        int kind = 0;
        bool complete = false;
        (void)UndoRedoStep(0, nullptr, f.doc.get(), nullptr, &history, &kind, &complete);
        return SettledStateOf(*f.doc) == f.before;
    });
    EXPECT_EQ(wrong, 0) << c.what;
}

void UndoKind(RecordKindRefusal& f, const TKindCase& c)
{
    TDocState changed;
    const auto open = [&] {
        f.RecordAndChange(c);
        changed = StateOf(*f.doc);
    };
    const auto undo = [&] {
        int kind = 0;
        bool complete = false;
        (void)UndoRedoStep(0, nullptr, f.doc.get(), nullptr, &f.history, &kind, &complete);
    };
    f.Fresh(c);
    open();
    undo();
    ASSERT_TRUE(StateOf(*f.doc) == f.before);

    const int wrong = Sweep(f, c, open, undo, [&] {
        const TDocState after = SettledStateOf(*f.doc);
        return after == f.before || after == changed;
    });
    EXPECT_EQ(wrong, 0) << c.what;
}

TEST_F(RecordKindRefusal, TakeBackWithdrawsTheStepWholeOrKeepsItToUndo)
{
    const TMultithreading serial(false);
    for (const TKindCase& c : Kinds()) {
        SCOPED_TRACE(c.what);
        TakeBackKind(*this, c);
    }
}

TEST_F(RecordKindRefusal, UndoPutsTheDocumentBackWholeOrLeavesItAsItWas)
{
    const TMultithreading serial(false);
    for (const TKindCase& c : Kinds()) {
        if (c.copiedBackInPlace)
            continue;
        SCOPED_TRACE(c.what);
        UndoKind(*this, c);
    }
}

} // namespace record_kind_refusal_test
} // namespace vorn::test
