// The headless engine's undo and redo with their allocations refused at each
// point in turn (the test program's failing operator new is in
// headless_whole_sweep_test.cpp), then called again with memory back until
// the call comes back normally. The page must then be the one before the
// command (after it, for a redo), and the history exactly one step further:
// the next undo takes back the layer added below the command, and the other
// direction gives the command's page back.
#include "engine/document/manga_document.h"
#include "engine/session/headless_engine.h"
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"
#include "support/refused_off_gui_thread.h"
#include "two_layer_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>

namespace vorn::test {
namespace headless_undo_retry_test {

struct TStepCase {
    const char* name;
    std::function<void(CHeadlessEngine&)> command;
};

TDocState StateOf(const CMangaDocument& doc)
{
    return DocumentStateOf(doc, true, false);
}

// One call of Undo (0) or Redo (1): false when it ended in a bad_alloc.
bool Press(CHeadlessEngine& e, int direction)
{
    try {
        (void)(direction == 0 ? e.Undo(nullptr) : e.Redo(nullptr));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Runs of the sweep after which the step, called again, did not come back
// or left the page or the history wrong.
int WrongRetries(const TStepCase& c, int direction)
{
    // page[0] before the layer added below the command, page[1] before the
    // command, page[2] after it.
    TDocState page[3];
    auto engine = std::make_unique<CHeadlessEngine>();
    TwoLayers(*engine);
    page[1] = StateOf(*engine->document);
    c.command(*engine);
    page[2] = StateOf(*engine->document);
    EXPECT_TRUE(Press(*engine, 0) && Press(*engine, 0));
    page[0] = StateOf(*engine->document);
    EXPECT_NE(page[1], page[2]);

    const auto prepare = [&] {
        engine = std::make_unique<CHeadlessEngine>();
        TwoLayers(*engine);
        c.command(*engine);
        if (direction == 1) {
            ASSERT_TRUE(Press(*engine, 0));
        }
    };
    prepare();
    const int used = CountAllocationsOffGuiThread([&] { EXPECT_TRUE(Press(*engine, direction)); });
    constexpr int kPresses = 3;
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int allowed : RefusalPoints(used, 40)) {
            prepare();
            bool whole = false;
            (void)RunRefusingOffGuiThread(allowed, sweep.refusals, [&] { whole = Press(*engine, direction); });
            for (int press = 0; !whole && press < kPresses; ++press)
                whole = Press(*engine, direction);
            CHeadlessEngine& e = *engine;
            const bool right =
                direction == 0
                    ? whole && StateOf(*e.document) == page[1] && Press(e, 1) && StateOf(*e.document) == page[2]
                          && Press(e, 0) && Press(e, 0) && StateOf(*e.document) == page[0]
                    : whole && StateOf(*e.document) == page[2] && !e.CanRedo() && Press(e, 0)
                          && StateOf(*e.document) == page[1] && Press(e, 0) && StateOf(*e.document) == page[0];
            if (!right) {
                ++wrong;
                ADD_FAILURE() << c.name << ", " << sweep.what << " " << allowed << " of " << used;
            }
        }
    return wrong;
}

const TStepCase kCases[] = {
    {"ResizeCanvas",
     [](CHeadlessEngine& e) { ASSERT_TRUE(e.ResizeCanvas(kTwoLayerWidth + 150, kTwoLayerHeight - 60, 4)); }},
    {"MergeDown", [](CHeadlessEngine& e) { e.MergeDown(); }},
    {"Grayscale", [](CHeadlessEngine& e) { e.ApplyGrayscale(); }},
};

TEST(HeadlessUndoRetry, AStepStoppedByMemoryIsFinishedByTheSameCallRunAgain)
{
    const TMultithreading serial(false);
    for (const TStepCase& c : kCases)
        for (const int direction : {0, 1}) {
            SCOPED_TRACE(direction == 0 ? "undo" : "redo");
            EXPECT_EQ(WrongRetries(c, direction), 0) << c.name;
        }
}

// The engine's own commands after a call stopped by memory, with memory
// back: each must work on a page the history knows (the one before the
// call, or the one after the step came back whole), its undo give that
// page, and the history walk from there down to the first page and up to
// the command's page through the pages the caller had.
int WrongAfterStop(const TStepCase& c, int direction, const TStepCase& next, int& runs)
{
    TDocState page[3];
    std::unique_ptr<CHeadlessEngine> engine;
    const auto prepare = [&] {
        engine = std::make_unique<CHeadlessEngine>();
        TwoLayers(*engine);
        page[1] = StateOf(*engine->document);
        c.command(*engine);
        page[2] = StateOf(*engine->document);
        if (direction == 1) {
            ASSERT_TRUE(Press(*engine, 0));
        }
    };
    prepare();
    // page[0] before the layer added below the command.
    EXPECT_TRUE(Press(*engine, 0) && (direction == 1 || Press(*engine, 0)));
    page[0] = StateOf(*engine->document);
    prepare();
    const int used = CountAllocationsOffGuiThread([&] { EXPECT_TRUE(Press(*engine, direction)); });
    const int before = direction == 0 ? 2 : 1;
    const int after = direction == 0 ? 1 : 2;
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int allowed : RefusalPoints(used, 20)) {
            prepare();
            ++runs;
            (void)RunRefusingOffGuiThread(allowed, sweep.refusals, [&] { (void)Press(*engine, direction); });
            CHeadlessEngine& e = *engine;
            bool right = true;
            try {
                next.command(e);
            } catch (const std::bad_alloc&) {
                right = false;
            }
            const TDocState done = StateOf(*e.document);
            right = right && Press(e, 0);
            const TDocState base = StateOf(*e.document);
            const int k = base == page[before] ? before : base == page[after] ? after : -1;
            right = right && k >= 0 && done != base;
            for (int i = k - 1; right && i >= 0; --i)
                right = Press(e, 0) && StateOf(*e.document) == page[i];
            for (int i = 1; right && i <= k; ++i)
                right = Press(e, 1) && StateOf(*e.document) == page[i];
            right = right && Press(e, 1) && StateOf(*e.document) == done && !e.CanRedo();
            if (!right) {
                ++wrong;
                ADD_FAILURE() << c.name << ", then " << next.name << ", " << sweep.what << " " << allowed << " of "
                              << used;
            }
        }
    return wrong;
}

TEST(HeadlessUndoRetry, ACommandAfterAStoppedStepWorksOnAPageTheHistoryKnows)
{
    const TMultithreading serial(false);
    const TStepCase next[] = {
        {"RotateOrFlip", [](CHeadlessEngine& e) { ASSERT_TRUE(e.RotateOrFlip(2)); }},
        {"AddLayer32", [](CHeadlessEngine& e) { e.AddLayer32(); }},
    };
    int wrong = 0;
    int runs = 0;
    for (const TStepCase& c : kCases)
        for (const TStepCase& n : next)
            for (const int direction : {0, 1}) {
                SCOPED_TRACE(direction == 0 ? "undo" : "redo");
                wrong += WrongAfterStop(c, direction, n, runs);
            }
    EXPECT_EQ(wrong, 0) << "of " << runs << " runs";
}

} // namespace headless_undo_retry_test
} // namespace vorn::test
