// The headless engine's turn of the page, run with each of its allocations
// refused in turn: it turns the page whole with a step that turns it back,
// or says it failed and leaves the page and the undo list as they were (a
// step left behind would turn the unturned page when undone).
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/history/manga_history.h"
#include "engine/session/headless_engine.h"
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/failing_new.h"
#include "support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn {
namespace headless_turn_refusal_test {

using test::EAllocations;

// A fresh engine whose page holds a drawn rectangle across tile edges, so
// the turn has tiles to make.
std::unique_ptr<CHeadlessEngine> DrawnEngine()
{
    auto engine = std::make_unique<CHeadlessEngine>();
    EXPECT_TRUE(engine->document->GetLayer(0)->store32.FillRect(10, 20, 300, 150, 0xff336699u));
    return engine;
}

class HeadlessTurnRefusal : public ::testing::TestWithParam<EAllocations> {};

TEST_P(HeadlessTurnRefusal, TurnsWholeOrLeavesPageAndStepsAsTheyWere)
{
    // Tile making runs on the calling thread, where allocations are refused.
    const test::TMultithreading serial(false);
    auto engine = DrawnEngine();
    const test::TDocState before = test::DocumentStateOf(*engine->document);
    const int stepsBefore = engine->history->count;
    bool turned = false;
    const int used = test::CountAllocations([&] { turned = engine->RotateOrFlip(1); }, GetParam());
    ASSERT_TRUE(turned);
    const test::TDocState clean = test::DocumentStateOf(*engine->document);
    ASSERT_NE(clean, before);
    ASSERT_EQ(engine->history->count, stepsBefore + 1);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        engine = DrawnEngine();
        turned = false;
        const test::TRefusedRun run = test::RunRefusingOnly(at, [&] { turned = engine->RotateOrFlip(1); }, GetParam());
        const test::TDocState after = test::DocumentStateOf(*engine->document);
        if (turned || (run.threw && after == clean)) {
            // Memory may still run out once the page has turned, in moving
            // the view: the turn and its step stand.
            EXPECT_TRUE(after == clean) << "allocation " << at << " of " << used << " refused, part of a turn";
            EXPECT_EQ(engine->history->count, stepsBefore + 1) << "allocation " << at;
            continue;
        }
        ++failures;
        EXPECT_TRUE(after == before) << "allocation " << at << " of " << used
                                     << " refused, failure with the page changed";
        EXPECT_EQ(engine->history->count, stepsBefore) << "allocation " << at << " left a step";
        EXPECT_FALSE(engine->history->CanRedo()) << "allocation " << at;
    }
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, HeadlessTurnRefusal, ::testing::Values(EAllocations::kChecked, EAllocations::kAny),
                         [](const ::testing::TestParamInfo<EAllocations>& info) {
                             return info.param == EAllocations::kChecked ? "CheckedAllocations" : "AnyAllocation";
                         });

} // namespace headless_turn_refusal_test
} // namespace vorn
