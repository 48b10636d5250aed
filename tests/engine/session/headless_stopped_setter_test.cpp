// The headless engine's layer property setters after an undo or a redo
// that memory stopped part way (the test program's failing operator new is
// in headless_whole_sweep_test.cpp). The caller took the layer's index from
// the page the stopped try left; the setter finishes the try first and sets
// the layer at that index on the finished page, or, when the finished page
// has no layer there, changes nothing. A setter that wrote the half page
// would see its change undone or kept at random by the rest of the try.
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

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace vorn::test {
namespace headless_stopped_setter_test {

constexpr int kUndo = 0;
constexpr int kRedo = 1;

TDocState StateOf(const CMangaDocument& doc)
{
    return DocumentStateOf(doc, true, false);
}

// The undo (redo) that the engine's own call, run again, finishes.
void Step(CHeadlessEngine& e, int direction)
{
    try {
        (void)(direction == kUndo ? e.Undo(nullptr) : e.Redo(nullptr));
    } catch (const std::bad_alloc&) {
    }
}

struct TCommand {
    const char* name;
    std::function<void(CHeadlessEngine&)> run;
};

const TCommand kCommands[] = {
    {"ResizeCanvas", [](CHeadlessEngine& e) { (void)e.ResizeCanvas(kTwoLayerWidth + 150, kTwoLayerHeight - 60, 4); }},
    {"MergeDown", [](CHeadlessEngine& e) { e.MergeDown(); }},
};

// An engine whose command is undone (redone) part way: the step's
// allocations refused from each point of a sweep in turn, the step taken
// whole back again, until a try stops after it began changing the page.
// `finished` gets the page the finished try leaves. Null when no point did.
std::unique_ptr<CHeadlessEngine> StoppedStep(const TCommand& command, int direction, TDocState& finished,
                                             std::vector<std::int64_t>& finishedValues,
                                             const std::function<std::int64_t(CHeadlessEngine&, int)>& get)
{
    auto engine = std::make_unique<CHeadlessEngine>();
    CHeadlessEngine& e = *engine;
    TwoLayers(e);
    const auto keep = [&] {
        finished = StateOf(*e.document);
        finishedValues.clear();
        for (int i = 0; i < e.document->LayerCount(); ++i)
            finishedValues.push_back(get(e, i));
    };
    if (direction == kUndo)
        keep();
    command.run(e);
    if (direction == kRedo) {
        keep();
        (void)e.Undo(nullptr);
    }
    const auto stepBack = [&] {
        if (direction == kUndo ? e.CanRedo() : !e.CanRedo())
            (void)(direction == kUndo ? e.Redo(nullptr) : e.Undo(nullptr));
    };
    const int used = CountAllocationsOffGuiThread([&] { Step(e, direction); });
    stepBack();
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int allowed : RefusalPoints(used, 60)) {
            (void)RunRefusingOffGuiThread(allowed, sweep.refusals, [&] { Step(e, direction); });
            if (e.history->PendingStepDirection() == direction)
                return engine;
            stepBack();
        }
    return nullptr;
}

// A setter, the getter of what it sets, and a plain write of the field that
// records nothing, to put the finished page's value back.
struct TSetter {
    const char* name;
    std::int64_t value;
    std::function<void(CHeadlessEngine&, int, std::int64_t)> set;
    std::function<std::int64_t(CHeadlessEngine&, int)> get;
    std::function<void(CMangaLayer&, std::int64_t)> put;
};

const TSetter kSetters[] = {
    {"SetLayerVisible", 0, [](CHeadlessEngine& e, int i, std::int64_t v) { e.SetLayerVisible(i, v != 0); },
     [](CHeadlessEngine& e, int i) -> std::int64_t { return e.IsLayerVisible(i) ? 1 : 0; },
     [](CMangaLayer& l, std::int64_t v) { l.visible = static_cast<decltype(l.visible)>(v); }},
    {"SetLayerOpacity", 77, [](CHeadlessEngine& e, int i, std::int64_t v) { e.SetLayerOpacity(i, static_cast<int>(v)); },
     [](CHeadlessEngine& e, int i) -> std::int64_t { return e.GetLayerOpacity(i); },
     [](CMangaLayer& l, std::int64_t v) { l.alpha = static_cast<decltype(l.alpha)>(v); }},
    {"SetLayerBlendMode", 5, [](CHeadlessEngine& e, int i, std::int64_t v) { e.SetLayerBlendMode(i, static_cast<int>(v)); },
     [](CHeadlessEngine& e, int i) -> std::int64_t { return e.GetLayerBlendMode(i); },
     [](CMangaLayer& l, std::int64_t v) { l.mode = static_cast<decltype(l.mode)>(v); }},
    {"SetLayerColor", 0xff123456, [](CHeadlessEngine& e, int i, std::int64_t v) { e.SetLayerColor(i, static_cast<TBpp32>(v)); },
     [](CHeadlessEngine& e, int i) -> std::int64_t { return e.GetLayerColor(i); },
     [](CMangaLayer& l, std::int64_t v) { l.color = static_cast<TBpp32>(v); }},
    {"SetLayerProtectAlpha", 1, [](CHeadlessEngine& e, int i, std::int64_t v) { e.SetLayerProtectAlpha(i, v != 0); },
     [](CHeadlessEngine& e, int i) -> std::int64_t { return e.GetLayerProtectAlpha(i) ? 1 : 0; },
     [](CMangaLayer& l, std::int64_t v) { l.protectAlpha = static_cast<decltype(l.protectAlpha)>(v); }},
};

// The index given is the top layer of the half page, as a caller walking
// its layers would give it.
TEST(HeadlessStoppedSetter, ASetterFinishesTheStoppedStepAndSetsTheLayerOfTheFinishedPage)
{
    const TMultithreading serial(false);
    int wrong = 0;
    int runs = 0;
    for (const int direction : {kUndo, kRedo})
        for (const TCommand& command : kCommands)
            for (const TSetter& setter : kSetters) {
                SCOPED_TRACE(testing::Message() << command.name << (direction == kUndo ? " undone" : " redone")
                                                << " part way, then " << setter.name);
                TDocState finished;
                std::vector<std::int64_t> values;
                const std::unique_ptr<CHeadlessEngine> engine =
                    StoppedStep(command, direction, finished, values, setter.get);
                ASSERT_NE(engine, nullptr) << "no refusal left the step pending";
                CHeadlessEngine& e = *engine;
                ASSERT_NE(StateOf(*e.document), finished);
                ++runs;
                const int index = e.document->LayerCount() - 1;
                setter.set(e, index, setter.value);
                // What a setter left pending, the next step finishes.
                const bool leftPending = e.history->PendingStepDirection() >= 0;
                if (leftPending)
                    Step(e, direction);
                bool right = !leftPending && e.history->PendingStepDirection() < 0;
                if (index < static_cast<int>(values.size())) {
                    right = right && setter.get(e, index) == setter.value;
                    setter.put(*e.document->GetLayer(index), values[index]);
                }
                right = right && StateOf(*e.document) == finished;
                if (!right) {
                    ++wrong;
                    ADD_FAILURE() << (leftPending ? "the setter wrote the half page" : "the set page is not the finished one");
                }
            }
    EXPECT_EQ(wrong, 0) << "of " << runs << " runs";
}

} // namespace headless_stopped_setter_test
} // namespace vorn::test
