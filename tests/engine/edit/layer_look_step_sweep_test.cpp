// A dialog's live look change committed with its filter, run once with each
// allocation refused in turn: either the look and the pixels land with one
// undo step that takes both back, or the command ends out of memory with
// the layer's look, its pixels and the undo list as before the dialog
// opened. Never the look without the pixels under a step that claims both.
#include "edit_fixture.h"

#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/filter_command.h"
#include "engine/edit/layer_look_step.h"
#include "engine/filter/filter_value.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <new>
#include <ostream>

namespace vorn::test {
namespace layer_look_step_sweep_test {

// What the dialog's pixel edit does after the look is recorded.
enum class EPixels {
    kNone,   // the look stands alone
    kFilter, // the filter records and runs
    // The filter, then a fill of the selection as a second command inside
    // the same step: memory running out in the fill's record must take the
    // filter's pixels back too.
    kFilterThenFill,
    // The same inside a dialog that reports the failure itself and returns.
    kFilterThenFillCaught,
};

struct TLookCase {
    const char* name;
    EPixels pixels;
    EAllocations refused;
};

void PrintTo(const TLookCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayerLookStepSweep : public EditFixture, public ::testing::WithParamInterface<TLookCase> {
public:
    // A fresh document with one step before the dialog, and one undone step
    // the dialog's step must not cost either when it fails.
    void Fresh()
    {
        TearDown();
        SetUp();
        RecordPixels(0, "Seed");
        doc->GetLayer(0)->store32.FillRect(0, 0, 5, 5, 0xff00ff00u);
        RecordPixels(1, "Undone");
        doc->GetLayer(1)->store8.FillRect(0, 0, 5, 5, 9);
        Undo();
        // Longer than a string keeps without allocating: the record of the
        // look allocates for it.
        doc->ActiveLayer()->name = L"The inked figures of the second panel";
        if (GetParam().pixels == EPixels::kFilterThenFill || GetParam().pixels == EPixels::kFilterThenFillCaught)
            SelectRect(20, 30, 80, 50);
        before = StateOf(*doc);
        stepsBefore = history.count;
    }
    void RecordPixels(int index, const char* name)
    {
        CMangaLayer& layer = *doc->GetLayer(index);
        if (layer.kind == kLayer8bpp)
            ASSERT_TRUE(history.RecordPixels8(layer.store8, TRect(0, 0, 8, 8), index, name));
        else
            ASSERT_TRUE(history.RecordPixels32(layer.store32, TRect(0, 0, 8, 8), index, name));
    }
    // The dialog: the look changed live, then OK.
    void Commit()
    {
        CMangaLayer& layer = *doc->ActiveLayer();
        const TLayerLook initial = LookOfLayer(layer);
        layer.mode = 7;
        layer.alpha = 90;
        layer.color = 0xff102030u;
        const EPixels pixels = GetParam().pixels;
        CommitLayerLookWith(context, initial, pixels != EPixels::kNone, "Look", [&] {
            const auto edits = [&] {
                if (pixels != EPixels::kNone)
                    (void)ApplyLayerFilter(context, TGrayscaleFilter{});
                if (pixels == EPixels::kFilterThenFill || pixels == EPixels::kFilterThenFillCaught)
                    (void)FillSelection(context, 0xff2040c0u);
            };
            if (pixels != EPixels::kFilterThenFillCaught) {
                edits();
                return;
            }
            try {
                edits();
            } catch (const std::bad_alloc&) {
                // Reported to the painter; the dialog closes.
            }
        });
    }
    // The step an undo would take next.
    const THistoryRecord& Current() const
    {
        return history.undo[CMangaHistory::Slot(history.writeIndex + history.undoOffset - 1)];
    }
    TDocState before;
    int stepsBefore = 0;
};

TEST_P(LayerLookStepSweep, LandsAsOneStepOrChangesNothing)
{
    const TMultithreading serial(false);
    const TLookCase& c = GetParam();

    Fresh();
    const int used = CountAllocations([&] { Commit(); }, c.refused);
    const TDocState clean = StateOf(*doc);
    const int stepsAfter = history.count;
    ASSERT_NE(clean, before);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (const int at : RefusalPoints(used, 80)) {
        Fresh();
        const TRefusedRun run = RunRefusingOnly(at, [&] { Commit(); }, c.refused);
        const TDocState after = StateOf(*doc);
        // A dialog that reports a failure of its edit itself may close with
        // the part of the edit made before memory ran out, a fill that could
        // not start after the filter: its one step takes back what was made.
        const bool reported = c.pixels == EPixels::kFilterThenFillCaught;
        if (!run.threw && (after == clean || reported)) {
            if (after == clean) {
                EXPECT_EQ(history.count, stepsAfter) << c.name << ": allocation " << at;
            }
            // One undo takes the look and the pixels back; the step before
            // is the seed.
            UndoRedoWhole(*doc, history, 0);
            EXPECT_TRUE(StateOf(*doc) == before)
                << c.name << ": allocation " << at << " of " << used << " refused, one undo left part of the change";
            EXPECT_EQ(Current().name, "Seed") << c.name << ": allocation " << at;
            continue;
        }
        ++failures;
        EXPECT_TRUE(run.threw) << c.name << ": allocation " << at << " of " << used
                               << " refused, a change not made whole ended as if it had";
        EXPECT_TRUE(after == before) << c.name << ": allocation " << at << " of " << used
                                     << " refused, the layer is left half changed";
        EXPECT_EQ(history.count, stepsBefore) << c.name << ": allocation " << at << " left a record";
        EXPECT_EQ(Current().name, "Seed") << c.name << ": allocation " << at << " cost the step before";
        EXPECT_TRUE(history.CanRedo()) << c.name << ": allocation " << at << " cost the undone step";
    }
    EXPECT_GT(failures, 0) << c.name << ": the sweep never met a refusal";
}

INSTANTIATE_TEST_SUITE_P(Looks, LayerLookStepSweep,
                         ::testing::Values(TLookCase{"LookAndFilter", EPixels::kFilter, EAllocations::kAny},
                                           TLookCase{"LookAlone", EPixels::kNone, EAllocations::kAny},
                                           TLookCase{"LookFilterAndFill", EPixels::kFilterThenFill,
                                                     EAllocations::kAny},
                                           TLookCase{"LookFilterAndFillCaught", EPixels::kFilterThenFillCaught,
                                                     EAllocations::kAny}),
                         [](const ::testing::TestParamInfo<TLookCase>& info) { return info.param.name; });

} // namespace layer_look_step_sweep_test
} // namespace vorn::test
