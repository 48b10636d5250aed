// The headless engine's undo and redo with their allocations refused at each
// point in turn (the test program's failing operator new is in
// headless_whole_sweep_test.cpp): a step either puts the document where it
// goes whole, or the call ends in a bad_alloc. An undo that came back
// normally with part of the document not put back would let the caller go
// on as if the page were the one before the command.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/history/manga_history.h"
#include "engine/session/headless_engine.h"
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"
#include "support/refused_off_gui_thread.h"
#include "two_layer_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace vorn::test {
namespace headless_undo_refusal_test {

constexpr int kWidth = kTwoLayerWidth;
constexpr int kHeight = kTwoLayerHeight;

struct TStepCase {
    const char* name;
    // The command whose step is undone and redone.
    std::function<void(CHeadlessEngine&)> command;
    // 0 undo only, 1 undo and redo.
    int lastDirection;
};

void PrintTo(const TStepCase& c, std::ostream* os)
{
    *os << c.name;
}

const TStepCase kMergeDown = {"MergeDown", [](CHeadlessEngine& e) { e.MergeDown(); }, 0};

const std::vector<TStepCase>& Cases()
{
    static const std::vector<TStepCase> cases = {
        {"ResizeCanvas", [](CHeadlessEngine& e) { ASSERT_TRUE(e.ResizeCanvas(kWidth + 150, kHeight - 60, 4)); }, 1},
        kMergeDown,
        {"Grayscale", [](CHeadlessEngine& e) { e.ApplyGrayscale(); }, 1},
    };
    return cases;
}

TDocState StateOf(const CMangaDocument& doc)
{
    return DocumentStateOf(doc, true, false);
}

// Runs of the sweep of the command's undo (direction 0) or of its redo after
// a whole undo (1) that came back normally without going whole. A step that
// ended in a bad_alloc may leave any state: the caller was told.
int StepsNotWhole(const TStepCase& c, int direction)
{
    const auto prepare = [&](CHeadlessEngine& e) {
        TwoLayers(e);
        c.command(e);
        if (direction == 1) {
            ASSERT_NE(e.Undo(nullptr), 0);
        }
    };
    const auto step = [&](CHeadlessEngine& e) { return direction == 0 ? e.Undo(nullptr) : e.Redo(nullptr); };
    auto engine = std::make_unique<CHeadlessEngine>();
    TwoLayers(*engine);
    const TDocState before = StateOf(*engine->document);
    c.command(*engine);
    const TDocState after = StateOf(*engine->document);
    EXPECT_NE(before, after) << c.name << " must change the page for the sweep to mean anything";
    const TDocState& wanted = direction == 0 ? before : after;

    engine = std::make_unique<CHeadlessEngine>();
    prepare(*engine);
    const int used = CountAllocationsOffGuiThread([&] { EXPECT_NE(step(*engine), 0); });
    EXPECT_EQ(StateOf(*engine->document), wanted);

    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int allowed : RefusalPoints(used, 40)) {
            engine = std::make_unique<CHeadlessEngine>();
            prepare(*engine);
            const TRefusedRun run = RunRefusingOffGuiThread(allowed, sweep.refusals, [&] { (void)step(*engine); });
            if (run.threw)
                continue;
            // An undo that came back normally also kept what its redo
            // needs: with memory enough the redo gives the command's page.
            const bool whole =
                StateOf(*engine->document) == wanted
                && (direction == 1 || (engine->Redo(nullptr) != 0 && StateOf(*engine->document) == after));
            if (!whole) {
                ++wrong;
                ADD_FAILURE() << c.name << ", " << sweep.what << " " << allowed << " of " << used
                              << ": the step came back without a word and did not go whole";
            }
        }
    return wrong;
}

class HeadlessUndoRefusal : public ::testing::TestWithParam<TStepCase> {};

TEST_P(HeadlessUndoRefusal, AStepIsWholeOrEndsInBadAlloc)
{
    const TMultithreading serial(false);
    const TStepCase& c = GetParam();
    for (int direction = 0; direction <= c.lastDirection; ++direction) {
        SCOPED_TRACE(direction == 0 ? "undo" : "redo");
        EXPECT_EQ(StepsNotWhole(c, direction), 0) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, HeadlessUndoRefusal, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TStepCase>& info) { return info.param.name; });

// The redo of a merge down merges again; a lower layer that could not have
// a tile of the merge made must not come back short without a word.
TEST(HeadlessUndoRefusal_Redo, AMergeDownRedoIsWholeOrEndsInBadAlloc)
{
    const TMultithreading serial(false);
    EXPECT_EQ(StepsNotWhole(kMergeDown, 1), 0);
}

} // namespace headless_undo_refusal_test
} // namespace vorn::test
