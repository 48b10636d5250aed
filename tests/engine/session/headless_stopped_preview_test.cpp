// The headless engine's filter previews after an undo that memory stopped
// part way (the test program's failing operator new is in
// headless_whole_sweep_test.cpp). The stopped try left a page that is
// neither before nor after the step; a preview drawn over it would show a
// page the filter's application, which finishes the undo first, never
// works on. Each preview must finish the undo first: the page is then the
// one before the command, the command there to redo.
#include "engine/document/manga_document.h"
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
#include <new>

namespace vorn::test {
namespace headless_stopped_preview_test {

struct TCase {
    const char* name;
    std::function<void(CHeadlessEngine&)> run;
};

TDocState StateOf(const CMangaDocument& doc)
{
    return DocumentStateOf(doc, true, false);
}

void Undo(CHeadlessEngine& e)
{
    try {
        (void)e.Undo(nullptr);
    } catch (const std::bad_alloc&) {
    }
}

// An engine whose last step, the command, is undone part way: the undo's
// allocations refused from each point of a sweep in turn (a whole undo
// redone again) until a try stops after it began putting the page back.
// `before` gets the page before the command. Null when no point did.
std::unique_ptr<CHeadlessEngine> StoppedUndo(const TCase& command, TDocState& before)
{
    auto engine = std::make_unique<CHeadlessEngine>();
    CHeadlessEngine& e = *engine;
    TwoLayers(e);
    before = StateOf(*e.document);
    command.run(e);
    const int used = CountAllocationsOffGuiThread([&] { Undo(e); });
    (void)e.Redo(nullptr);
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int allowed : RefusalPoints(used, 60)) {
            (void)RunRefusingOffGuiThread(allowed, sweep.refusals, [&] { Undo(e); });
            if (e.history->PendingStepDirection() == 0)
                return engine;
            if (e.CanRedo())
                (void)e.Redo(nullptr);
        }
    return nullptr;
}

const TCase kCommands[] = {
    {"ResizeCanvas", [](CHeadlessEngine& e) { (void)e.ResizeCanvas(kTwoLayerWidth + 150, kTwoLayerHeight - 60, 4); }},
    {"MergeDown", [](CHeadlessEngine& e) { e.MergeDown(); }},
};

const TCase kPreviews[] = {
    {"PreviewHsv", [](CHeadlessEngine& e) { e.PreviewHsv(40, 80, 110); }},
    {"PreviewExtractLine", [](CHeadlessEngine& e) { e.PreviewExtractLine(20, 128, 230); }},
    {"PreviewMosaic", [](CHeadlessEngine& e) { e.PreviewMosaic(6); }},
    {"PreviewPattern", [](CHeadlessEngine& e) { e.PreviewPattern(0, 16, 30, 1, 0xff204060u, 0xffffffffu, 50); }},
};

TEST(HeadlessStoppedPreview, APreviewFinishesAnUndoStoppedPartWayFirst)
{
    const TMultithreading serial(false);
    int wrong = 0;
    int runs = 0;
    for (const TCase& command : kCommands)
        for (const TCase& preview : kPreviews) {
            SCOPED_TRACE(testing::Message() << command.name << ", then " << preview.name);
            TDocState before;
            const std::unique_ptr<CHeadlessEngine> engine = StoppedUndo(command, before);
            ASSERT_NE(engine, nullptr) << "no refusal left the undo pending";
            CHeadlessEngine& e = *engine;
            ASSERT_NE(StateOf(*e.document), before);
            ++runs;
            preview.run(e);
            const bool right = e.history->PendingStepDirection() < 0 && StateOf(*e.document) == before
                               && e.CanRedo();
            if (!right) {
                ++wrong;
                ADD_FAILURE() << "the preview was drawn over the page the stopped undo left";
            }
        }
    EXPECT_EQ(wrong, 0) << "of " << runs << " runs";
}

} // namespace headless_stopped_preview_test
} // namespace vorn::test
