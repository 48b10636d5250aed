// The headless engine's commands that record a step and then write, run
// once with each of their allocations refused in turn: each either leaves
// the document and its undo list as they were, or the whole result with a
// step that undoes it exactly.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/session/headless_engine.h"
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/failing_new.h"
#include "support/multithreading_switch.h"
#include "two_layer_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace headless_whole_sweep_test {

constexpr int kWidth = kTwoLayerWidth;
constexpr int kHeight = kTwoLayerHeight;

// The two layers inside a folder, the folder active.
void LayersInFolder(CHeadlessEngine& engine)
{
    // TwoLayers goes first because it creates the document, which AddFolder and the reference
    // below then work on.
    TwoLayers(engine);
    engine.AddFolder();
    CMangaDocument& doc = *engine.document;
    // The active index right after AddFolder is taken as the folder's own, and every layer below
    // it becomes a child, so the folder has to sit above both layers.
    const int folder = doc.ActiveIndex();
    for (int i = 0; i < folder; ++i)
        doc.GetLayer(i)->parentId = doc.GetLayer(folder)->id;
    doc.SetActiveLayer(folder);
}

// prepare builds the starting page with memory available; only the allocations made inside run are
// counted and refused.
struct TSweepCase {
    const char* name;
    std::function<void(CHeadlessEngine&)> prepare;
    // False when the command says it failed.
    std::function<bool(CHeadlessEngine&)> run;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TSweepCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<TSweepCase>& Cases()
{
    static const std::vector<TSweepCase> cases = {
        {"ResizeCanvas", TwoLayers, [](CHeadlessEngine& e) { return e.ResizeCanvas(kWidth + 150, kHeight - 60, 4); }},
        {"ResizeImage", TwoLayers, [](CHeadlessEngine& e) { return e.ResizeImage(kWidth * 2 - 30, kHeight + 70); }},
        {"MergeDown", TwoLayers,
         [](CHeadlessEngine& e) {
             // The call yields no result to pass on, so run reports true and a failure shows only
             // as an exception reaching the sweep. MergeFolder and ApplyExtractLine are wrapped
             // the same way.
             e.MergeDown();
             return true;
         }},
        {"MergeFolder", LayersInFolder,
         [](CHeadlessEngine& e) {
             e.MergeFolder();
             return true;
         }},
        {"AddLayer32Recorded", TwoLayers, [](CHeadlessEngine& e) { return e.AddLayer32Recorded() != nullptr; }},
        {"TurnRight", TwoLayers, [](CHeadlessEngine& e) { return e.RotateOrFlip(0); }},
        {"ExtractLineToEightBit", TwoLayers,
         [](CHeadlessEngine& e) {
             e.ApplyExtractLine(40, 128, 220, true);
             return true;
         }},
    };
    return cases;
}

TDocState StateOf(const CMangaDocument& doc)
{
    return DocumentStateOf(doc, true, false);
}

// One undo step; whether it put the document back whole.
bool UndoWhole(CHeadlessEngine& engine)
{
    // Both signals are required: a nonzero result with complete still false counts as a failed
    // undo.
    int kind = 0;
    bool complete = false;
    return UndoRedoStep(0, nullptr, engine.document, nullptr, engine.history, &kind, &complete) != 0 && complete;
}

class HeadlessWholeSweep : public ::testing::TestWithParam<TSweepCase> {};

TEST_P(HeadlessWholeSweep, FailsWithoutChangeOrSucceedsWhole)
{
    // An allocation is identified by its index, so every run must allocate in the same order. Work
    // spread over several threads could reorder the allocations.
    const TMultithreading serial(false);
    const TSweepCase& c = GetParam();
    for (const EAllocations kind : {EAllocations::kChecked, EAllocations::kAny}) {
        SCOPED_TRACE(kind == EAllocations::kChecked ? "checked allocations" : "any allocation");
        auto engine = std::make_unique<CHeadlessEngine>();
        c.prepare(*engine);
        const TDocState before = StateOf(*engine->document);
        const int stepsBefore = engine->history->count;
        bool cleanReported = false;
        // The unrefused run supplies both the number of allocations to sweep and the result that
        // later successes are compared with.
        const int used = CountAllocations([&] { cleanReported = c.run(*engine); }, kind);
        ASSERT_TRUE(cleanReported);
        const TDocState clean = StateOf(*engine->document);
        const int stepsClean = engine->history->count;
        ASSERT_NE(clean, before) << "the command must change the document for the sweep to mean anything";
        // Undo is proved on the unrefused run first, so a failed undo inside the sweep points to
        // the refused allocation.
        ASSERT_TRUE(UndoWhole(*engine));
        ASSERT_TRUE(StateOf(*engine->document) == before);

        int failures = 0;
        for (int at = 0; at < used; ++at) {
            // A fresh engine for each index keeps changes and history from the previous run out of
            // this one.
            engine = std::make_unique<CHeadlessEngine>();
            c.prepare(*engine);
            bool reported = false;
            const TRefusedRun refused = RunRefusingOnly(at, [&] { reported = c.run(*engine); }, kind);
            const TDocState after = StateOf(*engine->document);
            // A command may survive a refused allocation, but then it owes the whole result, the
            // same step count and a working undo. An exception and a false return both count as
            // failure.
            if (!refused.threw && reported) {
                EXPECT_TRUE(after == clean) << c.name << ": allocation " << at << " of " << used
                                            << " refused, success reported with a result unlike the whole one";
                EXPECT_EQ(engine->history->count, stepsClean) << c.name << ": allocation " << at;
                EXPECT_TRUE(UndoWhole(*engine) && StateOf(*engine->document) == before)
                    << c.name << ": allocation " << at << " refused, success reported with a step that cannot undo it";
                continue;
            }
            ++failures;
            EXPECT_TRUE(after == before) << c.name << ": allocation " << at << " of " << used
                                         << " refused, failure reported with the document changed";
            EXPECT_EQ(engine->history->count, stepsBefore) << c.name << ": allocation " << at << " left a step";
            // The step count alone might not show a step that was recorded and then undone, so the
            // redo side is checked too.
            EXPECT_FALSE(engine->history->CanRedo()) << c.name << ": allocation " << at << " left a step to redo";
        }
        // If no refusal made the command fail, the checks of the failure path above never ran.
        EXPECT_GT(failures, 0) << c.name;
    }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Commands, HeadlessWholeSweep, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TSweepCase>& info) { return info.param.name; });

} // namespace headless_whole_sweep_test
} // namespace vorn::test
