// A filter stopped partway takes its step back and costs the painter no
// history: with all 128 steps in use, every one of them is still undone to
// exactly the pixels it recorded, the oldest included, and the steps left to
// redo are still redone.
#include "edit_fixture.h"

#include "engine/edit/filter_command.h"
#include "support/fake_progress_clock.h"

namespace vorn::test {
namespace filter_take_back_test {

class FilterTakeBackTest : public EditFixture {
public:
    // The active layer's pixels as row hashes.
    TDocState Pixels() const
    {
        TDocState s;
        AddStorePixels(s, doc->ActiveLayer()->store32);
        return s;
    }

    // Fills the ring with steps of distinct pixels on the active 32-bit
    // layer; states[k] is the layer before step k, states[n] after the last.
    void FillRing(int n)
    {
        CMangaLayer& layer = *doc->ActiveLayer();
        for (int i = 0; i < n; ++i) {
            states.push_back(Pixels());
            const TRect r((i % 25) * 12, (i / 25) * 12, 8, 8);
            history.RecordPixels32(layer.store32, r, doc->ActiveIndex(), "");
            ASSERT_TRUE(layer.store32.FillRect(r.x, r.y, r.width, r.height, 0xff000000u | (0x010307u * (i + 1))));
        }
        states.push_back(Pixels());
        ASSERT_EQ(history.count, CMangaHistory::kSlotCount);
    }

    // Undoes every step the ring holds, each to exactly the pixels it
    // recorded, the oldest last.
    void UndoAllAndCompare()
    {
        for (int k = static_cast<int>(states.size()) - 1; k > 0; --k) {
            ASSERT_TRUE(history.CanUndo()) << "step " << k - 1 << " of " << states.size() - 1 << " was lost";
            UndoRedoWhole(*doc, history, 0);
            ASSERT_EQ(Pixels(), states[static_cast<std::size_t>(k - 1)]) << "after undoing step " << k - 1;
        }
        EXPECT_FALSE(history.CanUndo());
    }

    std::vector<TDocState> states;
};

// Every report passes the throttle and answers stop.
int Stop(TNumberVariant)
{
    TFakeProgressClock::PassWindow();
    return 0;
}

struct TCase {
    const char* what;
    // Steps recorded past the ring's size, so that the oldest held is not
    // the first recorded.
    int extra;
    bool holdTiles;
    // Steps undone before the filter runs.
    int undone;
    TFilterValue filter;
};

const TCase kCases[] = {
    {"held tiles", 0, true, 0, TLensBlurFilter{8, 2.0}},
    {"streams", 0, false, 0, TLensBlurFilter{8, 2.0}},
    {"a ring that went round", 37, true, 0, TLensBlurFilter{8, 2.0}},
    {"steps to redo, held", 5, true, 3, TLensBlurFilter{8, 2.0}},
    {"steps to redo, streamed", 5, false, 3, TLensBlurFilter{8, 2.0}},
};

TEST_F(FilterTakeBackTest, AStoppedFilterLeavesEveryStepOfAFullHistory)
{
    const TFakeProgressClock clock;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        states.clear();
        history.holdTiles = c.holdTiles;
        doc->SetActiveLayer(0);
        // The steps before the ring's last 128 are gone in any case.
        ASSERT_NO_FATAL_FAILURE(FillRing(c.extra + CMangaHistory::kSlotCount));
        states.erase(states.begin(), states.begin() + c.extra);
        for (int i = 0; i < c.undone; ++i)
            UndoRedoWhole(*doc, history, 0);
        const TDocState before = Pixels();
        const std::int32_t count = history.count, writeIndex = history.writeIndex, offset = history.undoOffset,
                           changes = history.changeCounter;

        TFakeProgressClock::PassWindow();
        EXPECT_FALSE(ApplyLayerFilter(context, c.filter, &Stop));

        EXPECT_EQ(Pixels(), before);
        EXPECT_EQ(history.count, count);
        EXPECT_EQ(history.writeIndex, writeIndex);
        EXPECT_EQ(history.undoOffset, offset);
        EXPECT_EQ(history.changeCounter, changes);
        for (int i = 0; i < c.undone; ++i) {
            ASSERT_TRUE(history.CanRedo()) << "the steps to redo were lost";
            UndoRedoWhole(*doc, history, 1);
        }
        EXPECT_EQ(Pixels(), states.back());
        UndoAllAndCompare();
    }
}

// The filter run to its end after a stopped one is one step like any other:
// undone, then the whole ring behind it.
TEST_F(FilterTakeBackTest, AFilterRunAfterAStoppedOneIsAnOrdinaryStep)
{
    const TFakeProgressClock clock;
    doc->SetActiveLayer(0);
    ASSERT_NO_FATAL_FAILURE(FillRing(CMangaHistory::kSlotCount));
    TFakeProgressClock::PassWindow();
    ASSERT_FALSE(ApplyLayerFilter(context, TLensBlurFilter{8, 2.0}, &Stop));
    ASSERT_TRUE(ApplyLayerFilter(context, TLensBlurFilter{8, 2.0}));
    EXPECT_NE(Pixels(), states.back());
    UndoRedoWhole(*doc, history, 0);
    EXPECT_EQ(Pixels(), states.back());
    // The blur's step pushed the oldest out, as any new step does.
    states.erase(states.begin());
    UndoAllAndCompare();
}

} // namespace filter_take_back_test
} // namespace vorn::test
