// Commands whose undo record copies lists, names or geometry, run with an
// undone step waiting to be redone and each of their allocations refused in
// turn: a command that runs out of memory leaves the document and the undo
// list as they were, the step to redo included; one that goes on leaves a
// step that undoes it exactly. (Allocations are refused through the
// operator new of whole_write_sweep_test.cpp, in this test program.)
#include "edit_fixture.h"

#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_property_commands.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace record_refusal_redo_test {

struct TRedoCase {
    const char* what;
    std::function<void(EditFixture&)> prepare;
    std::function<void(const TEditContext&)> run;
};

void PrintTo(const TRedoCase& c, std::ostream* os)
{
    *os << c.what;
}

const std::vector<TRedoCase>& Cases()
{
    static const std::vector<TRedoCase> cases = {
        {"MoveActiveLayerUp", [](EditFixture& f) { f.doc->SetActiveLayer(1); }, MoveActiveLayerUp},
        // A name past the short-string buffer, so that keeping it asks for
        // memory.
        {"OpacityOfOneLayer",
         [](EditFixture& f) {
             f.doc->GetLayer(0)->name = L"A layer named past the short-string buffer";
             f.doc->SetActiveLayer(0);
         },
         [](const TEditContext& c) { SetLayerOpacityOp(c, 90); }},
        {"OpacityOfSelectedLayers",
         [](EditFixture& f) {
             f.doc->SetActiveLayer(0);
             f.SelectLayers({0, 2});
         },
         [](const TEditContext& c) { SetLayerOpacityOp(c, 90); }},
    };
    return cases;
}

class RecordRefusalRedo : public EditFixture, public ::testing::WithParamInterface<TRedoCase> {
public:
    // The case's document, with one step undone and waiting to be redone,
    // in a new history: records keep their lists' memory through Clear, so
    // a reused one would not ask for what a first record does.
    void Fresh()
    {
        SetUp();
        GetParam().prepare(*this);
        steps = std::make_unique<CMangaHistory>();
        context.history = steps.get();
        steps->RecordResolution(doc->dpi, doc->dpi, "Resolution");
        int kind = 0;
        ASSERT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, steps.get(), &kind), 0);
        ASSERT_TRUE(steps->CanRedo());
    }

    std::unique_ptr<CMangaHistory> steps;
};

TEST_P(RecordRefusalRedo, FailsWithTheUndoListAsItWasOrSucceedsWhole)
{
    const TMultithreading serial(false);
    const TRedoCase& c = GetParam();
    Fresh();
    const TDocState before = StateOf(*doc);
    const int used = CountAllocations([&] { c.run(context); });
    const TDocState clean = StateOf(*doc);
    const int stepsClean = steps->count;
    ASSERT_NE(clean, before) << "the command must change the document for the sweep to mean anything";
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        Fresh();
        const TRefusedRun run = RunRefusingOnly(at, [&] { c.run(context); });
        const bool whole = StateOf(*doc) == clean;
        if (run.threw && whole && steps->count == stepsClean && !steps->CanRedo()) {
            // Memory ran out only once the whole result and its step were
            // in (in the notifications that follow): told, and sound.
            ++failures;
            continue;
        }
        if (run.threw) {
            ++failures;
            EXPECT_TRUE(StateOf(*doc) == before)
                << c.what << ": allocation " << at << " of " << used << " refused, the document changed";
            EXPECT_EQ(steps->count, 1) << c.what << ": allocation " << at;
            EXPECT_EQ(steps->undoOffset, -1)
                << c.what << ": allocation " << at << " of " << used << " refused, the step to redo was lost";
            continue;
        }
        EXPECT_TRUE(whole) << c.what << ": allocation " << at;
        int kind = 0;
        bool complete = false;
        EXPECT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, steps.get(), &kind, &complete), 0)
            << c.what << ": allocation " << at;
        EXPECT_TRUE(complete && StateOf(*doc) == before)
            << c.what << ": allocation " << at << " of " << used
            << " refused, the command went on with a step that cannot undo it";
    }
    EXPECT_GT(failures, 0) << c.what << ": no refusal made the command fail";
}

INSTANTIATE_TEST_SUITE_P(Commands, RecordRefusalRedo, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TRedoCase>& info) { return std::string(info.param.what); });

} // namespace record_refusal_redo_test
} // namespace vorn::test
