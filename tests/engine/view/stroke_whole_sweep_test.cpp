// Strokes run once with each of their allocations refused in turn: a stroke
// either ends as a command that ran out of memory, with the layer and the
// undo list as they were, or lands whole with one step that undoes it
// exactly. A tile the layer could not make must never stay behind as a
// stroke with a hole under a step that claims it whole.
#include "tests/engine/view/editor_fixture.h"

#include "engine/edit/whole_write.h"
#include "engine/history/undo_redo_step.h"
#include "engine/view/brush_shape_command.h"
#include "support/document_state.h"
#include "support/failing_allocations.h"
#include "support/failing_new.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace stroke_whole_sweep_test {

class StrokeWholeSweep;

struct TStrokeCase {
    const char* name;
    // Readies the editor: its part of the stroke that runs with every
    // allocation granted.
    std::function<void(StrokeWholeSweep&)> prepare;
    // The part run with an allocation refused.
    std::function<void(StrokeWholeSweep&)> run;
    EAllocations refused = EAllocations::kAny;
};

void PrintTo(const TStrokeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StrokeWholeSweep : public EditorTest, public ::testing::WithParamInterface<TStrokeCase> {
public:
    // A fresh editor readied for the case, with one step already in the
    // history (so a command that costs the painter it shows) and the layer
    // painted on one of its two tile columns, the other left to be made.
    void Fresh()
    {
        TearDown();
        SetUp();
        Layer().store32.FillRect(8, 8, 100, 100, 0xff3070b0u);
        Layer().RebuildLevels();
        History().RecordPixels32(Layer().store32, TRect(0, 0, 8, 8), Document().ActiveIndex(), "Seed");
        Document().SnapshotActiveLayer();
        start = DocumentStateOf(Document());
        GetParam().prepare(*this);
    }

    void PressAndDrag()
    {
        Mouse(QEvent::MouseButtonPress, 20, 30);
        Mouse(QEvent::MouseMove, 60, 45);
        Mouse(QEvent::MouseMove, 100, 60);
        Mouse(QEvent::MouseMove, 140, 75);
        Mouse(QEvent::MouseMove, 150, 90);
    }
    void Lift() { Mouse(QEvent::MouseButtonRelease, 150, 90); }
    void Taper() { ToolSettings().taperActive = 1; }
    // The document before the stroke began.
    TDocState start;
    // Across both tile columns of the layer.
    void Shape(bool fade, bool smooth) { DrawBrushShape(Tools(), {{20, 30}, {100, 60}, {150, 90}}, fade, smooth); }
};

const std::vector<TStrokeCase>& Cases()
{
    static const std::vector<TStrokeCase> cases = {
        // Tiles the drag could not make: only the release can tell.
        {"WholeDrag", [](StrokeWholeSweep&) {},
         [](StrokeWholeSweep& t) {
             t.PressAndDrag();
             t.Lift();
         },
         EAllocations::kChecked},
        {"Release", [](StrokeWholeSweep& t) { t.PressAndDrag(); }, [](StrokeWholeSweep& t) { t.Lift(); }},
        // The taper draws the stroke again at the release.
        {"TaperedRelease",
         [](StrokeWholeSweep& t) {
             t.Taper();
             t.PressAndDrag();
         },
         [](StrokeWholeSweep& t) { t.Lift(); }},
        {"BrushShape", [](StrokeWholeSweep&) {},
         [](StrokeWholeSweep& t) { t.Shape(false, false); }},
        {"BrushShapeTiles", [](StrokeWholeSweep&) {},
         [](StrokeWholeSweep& t) { t.Shape(true, true); },
         EAllocations::kChecked},
    };
    return cases;
}

TEST_P(StrokeWholeSweep, EndsOutOfMemoryWithoutChangeOrLandsWhole)
{
    // Tiles are made on the calling thread, where allocations are refused.
    const TMultithreading serial(false);
    const TStrokeCase& c = GetParam();

    Fresh();
    const TDocState before = start;
    const int stepsBefore = History().count;
    const int used = CountAllocations([&] { c.run(*this); }, c.refused);
    const TDocState clean = DocumentStateOf(Document());
    ASSERT_NE(clean, before) << "the stroke must paint for the sweep to mean anything";
    ASSERT_EQ(History().count, stepsBefore + 1);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        Fresh();
        const TRefusedRun refused = RunRefusingOnly(at, [&] { c.run(*this); }, c.refused);
        const TDocState after = DocumentStateOf(Document());
        EXPECT_FALSE(Tools().strokeTool->strokePending) << c.name << ": allocation " << at;
        if (History().count == stepsBefore + 1 && after == clean) {
            // Landed whole (memory may still have run out in what follows:
            // the step and the pixels are in). Its step must undo it.
            int kind = 0;
            bool complete = false;
            EXPECT_NE(UndoRedoStep(0, nullptr, &Document(), nullptr, &History(), &kind, &complete), 0);
            EXPECT_TRUE(complete && DocumentStateOf(Document()) == before)
                << c.name << ": allocation " << at << " of " << used << " refused, a step that cannot undo";
            continue;
        }
        ++failures;
        EXPECT_TRUE(refused.threw) << c.name << ": allocation " << at << " of " << used
                                   << " refused, a stroke not landed whole ended as if it had";
        EXPECT_TRUE(after == before) << c.name << ": allocation " << at << " of " << used
                                     << " refused, the layer changed";
        EXPECT_EQ(History().count, stepsBefore) << c.name << ": allocation " << at << " left a step";
        EXPECT_TRUE(History().CanUndo()) << c.name << ": allocation " << at << " cost the step before";
    }
    EXPECT_GT(failures, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Strokes, StrokeWholeSweep, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TStrokeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace stroke_whole_sweep_test
} // namespace vorn::test
