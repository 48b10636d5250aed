// The undo and the redo of a whole-document turn, run with each of their
// allocations refused in turn: a step that could not turn every layer says
// it did not restore the document whole, and leaves the page as it was
// rather than some layers turned and some not.
#include "edit_fixture.h"

#include "engine/edit/document_commands.h"
#include "engine/edit/edit_frame.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <ostream>
#include <utility>

namespace vorn::test {
namespace document_turn_undo_test {

struct TTurnStepCase {
    const char* what;
    int code;
    int direction;
};

void PrintTo(const TTurnStepCase& c, std::ostream* os)
{
    *os << c.what;
}

class DocumentTurnStep : public EditFixture, public ::testing::WithParamInterface<TTurnStepCase> {
public:
    // A fresh document turned, and undone first when the case redoes; the
    // states before and after the step under test.
    void Ready(TDocState& from, TDocState& to)
    {
        SetUp();
        SelectRect(5, 5, kDocW - 10, kDocH - 10, 200);
        const TDocState unturned = StateOf(*doc);
        ASSERT_EQ(RotateOrFlipDocument(context, GetParam().code), kUpdateFlattened);
        const TDocState turned = StateOf(*doc);
        ASSERT_NE(turned, unturned);
        from = turned;
        to = unturned;
        if (GetParam().direction == 1) {
            UndoRedoWhole(*doc, history, 0);
            std::swap(from, to);
        }
    }

    bool Step()
    {
        int kind = 0;
        bool complete = false;
        (void)UndoRedoStep(GetParam().direction, nullptr, doc.get(), nullptr, &history, &kind, &complete);
        return complete;
    }
};

TEST_P(DocumentTurnStep, TurnsWholeOrSaysItDidNot)
{
    const TMultithreading serial(false);
    TDocState from, to;
    Ready(from, to);
    const int used = CountAllocations([&] { EXPECT_TRUE(Step()); }, EAllocations::kChecked);
    EXPECT_EQ(StateOf(*doc), to);
    ASSERT_GT(used, 0);

    int incomplete = 0;
    for (int at = 0; at < used; ++at) {
        Ready(from, to);
        bool complete = false;
        (void)RunRefusingOnly(at, [&] { complete = Step(); }, EAllocations::kChecked);
        if (complete) {
            EXPECT_EQ(StateOf(*doc), to) << "allocation " << at << " refused, whole step claimed";
        } else {
            ++incomplete;
            EXPECT_EQ(StateOf(*doc), from) << "allocation " << at << " refused, page left part turned";
        }
    }
    EXPECT_GT(incomplete, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, DocumentTurnStep,
                         ::testing::Values(TTurnStepCase{"UndoTurnRight", 0, 0}, TTurnStepCase{"RedoTurnRight", 0, 1},
                                           TTurnStepCase{"UndoMirror", 2, 0}, TTurnStepCase{"RedoMirror", 2, 1}),
                         CaseName<TTurnStepCase>);

} // namespace document_turn_undo_test
} // namespace vorn::test
