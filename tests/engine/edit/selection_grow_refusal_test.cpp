// The round grow, shrink and border band of the selection: a painter who
// stops the disc stage through the progress callback gets the document as it
// was and no message, while memory running out in the same passes must be
// told as memory running out, never pass for a stop. The border fill is run
// once with each of its checked allocations refused in turn. (The program's
// failing operator new comes from whole_write_sweep_test.cpp.)
#include "edit_fixture.h"

#include "engine/edit/edit_frame.h"
#include "engine/edit/selection_grow_commands.h"
#include "support/failing_allocations.h"
#include "support/fake_progress_clock.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <ostream>

namespace vorn::test {
namespace selection_grow_refusal_test {

int KeepGoing(TNumberVariant)
{
    return 1;
}

// Answers stop at its first report; the throttle window is passed at each
// call, so the next report reaches it too.
int StopAtOnce(TNumberVariant)
{
    TFakeProgressClock::PassWindow();
    return 0;
}

void SelectSoftDiscOnTheFolderLayer(EditFixture& f)
{
    f.SelectSoftDisc(9);
    f.Mask().shape = kSelectionOther;
}

struct TBorderCase {
    const char* what;
    int position;
    TProgressCallback progress;
};

void PrintTo(const TBorderCase& c, std::ostream* os)
{
    *os << c.what;
}

class BorderRefusal : public EditFixture, public ::testing::WithParamInterface<TBorderCase> {
public:
    int Border() { return FillBorder(context, 0xff2060a0u, GetParam().position, 5, true, GetParam().progress); }
};

TEST_P(BorderRefusal, RunsOutOfMemoryToldWithNothingChangedOrPaintsTheWholeBand)
{
    const TMultithreading serial(false);
    const TBorderCase& c = GetParam();
    SelectSoftDiscOnTheFolderLayer(*this);
    const TDocState before = StateOf(*doc);
    int result = kUpdateNone;
    const int used = CountAllocations([&] { result = Border(); }, EAllocations::kChecked);
    const TDocState whole = StateOf(*doc);
    ASSERT_EQ(result, kUpdateLayerNewNaviLayout);
    ASSERT_NE(whole, before) << "the band painted nothing";
    ASSERT_EQ(history.count, 1);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        SetUp();
        SelectSoftDiscOnTheFolderLayer(*this);
        result = kUpdateNone;
        const TRefusedRun run = RunRefusingOnly(at, [&] { result = Border(); }, EAllocations::kChecked);
        const TDocState after = StateOf(*doc);
        if (run.threw) {
            ++failures;
            EXPECT_TRUE(after == before && history.count == 0)
                << c.what << ": allocation " << at << " of " << used
                << " refused, out of memory reported with the document or the undo list changed";
            continue;
        }
        EXPECT_EQ(result, kUpdateLayerNewNaviLayout)
            << c.what << ": allocation " << at << " of " << used << " refused, the fill ended as if stopped";
        EXPECT_TRUE(after == whole && history.count == 1)
            << c.what << ": allocation " << at << " of " << used
            << " refused, no failure reported and the result is not the whole one";
    }
    EXPECT_GT(failures, 0) << c.what << ": no refusal reached the command";
}

INSTANTIATE_TEST_SUITE_P(Positions, BorderRefusal,
                         ::testing::Values(TBorderCase{"inside told", kBorderInside, KeepGoing},
                                           TBorderCase{"outside untold", kBorderOutside, nullptr},
                                           TBorderCase{"on the edge told", kBorderOnEdge, KeepGoing}),
                         CaseName<TBorderCase>);

TEST_F(EditFixture, RoundPassesStoppedByThePainterLeaveEverythingAsItWasUntold)
{
    const TMultithreading serial(false);
    const TFakeProgressClock clock;
    const std::function<void()> commands[] = {
        [&] { SelectExtend(context, 6, true, StopAtOnce); },
        [&] { SelectShrink(context, 6, true, StopAtOnce); },
        [&] { EXPECT_EQ(FillBorder(context, 0xff2060a0u, kBorderOnEdge, 5, true, StopAtOnce), kUpdateNone); },
    };
    for (const auto& command : commands) {
        SetUp();
        SelectSoftDiscOnTheFolderLayer(*this);
        const TDocState before = StateOf(*doc);
        TFakeProgressClock::PassWindow();
        EXPECT_NO_THROW(command());
        EXPECT_TRUE(StateOf(*doc) == before);
        EXPECT_EQ(history.count, 0);
    }
}

} // namespace selection_grow_refusal_test
} // namespace vorn::test
