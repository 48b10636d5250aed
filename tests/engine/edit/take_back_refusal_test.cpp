// The take-back of a tentative step run with allocations refused from each
// point on: either the step is withdrawn with the document as before it,
// or the step stays and one undo of it puts the document back exactly.
// Never the document part way with a step that undoes something else.
#include "edit_fixture.h"

#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>

namespace vorn::test {
namespace take_back_refusal_test {

class TakeBackRefusal : public EditFixture {
public:
    void Fresh()
    {
        TearDown();
        SetUp();
        ASSERT_TRUE(history.RecordPixels32(doc->GetLayer(0)->store32, TRect(0, 0, 8, 8), 0, "Seed"));
        doc->GetLayer(0)->store32.FillRect(0, 0, 5, 5, 0xff00ff00u);
        // Longer than a string keeps without allocating.
        doc->GetLayer(4)->name = L"The inked figures of the second panel";
        before = StateOf(*doc);
        stepsBefore = history.count;
    }
    TDocState before;
    int stepsBefore = 0;
};

// The look of the active layer and its name changed under a record.
void ChangeLook(CMangaHistory& history, CMangaDocument& doc)
{
    CMangaLayer& layer = *doc.GetLayer(4);
    ASSERT_TRUE(history.RecordLayerProperties(4, PropsOfLayer(layer), layer.name, "Look"));
    layer.mode = 7;
    layer.alpha = 90;
    layer.name = L"Another name, long enough to be allocated";
}

// Pixels of the active layer changed under a record that holds its tiles.
void ChangePixels(CMangaHistory& history, CMangaDocument& doc)
{
    CMangaLayer& layer = *doc.GetLayer(4);
    ASSERT_TRUE(history.RecordPixels32(layer.store32, TRect(0, 0, 128, 128), 4, "Pixels"));
    layer.store32.FillRect(10, 10, 100, 100, 0xff0000ffu);
}

struct TTakeBackCase {
    const char* name;
    bool span;
    std::function<void(CMangaHistory&, CMangaDocument&)> change;
};

TEST_F(TakeBackRefusal, TheStepIsWithdrawnWholeOrStaysToUndoWhatChanged)
{
    const TMultithreading serial(false);
    const TTakeBackCase cases[] = {
        {"Look", false, ChangeLook},
        {"Pixels", false, ChangePixels},
        {"LookThenPixelsInASpan", true,
         [](CMangaHistory& h, CMangaDocument& d) {
             ChangeLook(h, d);
             ChangePixels(h, d);
         }},
    };
    for (const TTakeBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto open = [&] {
            if (c.span)
                history.BeginTentativeSpan();
            else
                history.BeginTentative();
            c.change(history, *doc);
        };
        const auto close = [&] {
            if (c.span)
                history.EndTentativeSpan();
            else
                history.Settle();
        };
        Fresh();
        open();
        const int used = CountAllocations([&] { (void)TakeBackStep(doc.get(), nullptr, &history); });
        close();
        ASSERT_TRUE(StateOf(*doc) == before);
        ASSERT_EQ(history.count, stepsBefore);

        int wrong = 0;
        for (const int at : RefusalPoints(used, 60)) {
            Fresh();
            open();
            (void)RunRefusingFrom(at, [&] { (void)TakeBackStep(doc.get(), nullptr, &history); });
            const bool withdrawn = history.TentativeRecordCount() == 0;
            // What the command's guard does when it goes.
            close();
            bool right = false;
            if (withdrawn) {
                right = StateOf(*doc) == before && history.count == stepsBefore;
            } else {
                UndoRedoWhole(*doc, history, 0);
                right = StateOf(*doc) == before;
            }
            wrong += right ? 0 : 1;
            EXPECT_TRUE(right) << "allocation " << at << " of " << used << " refused, "
                               << (withdrawn ? "withdrawn with the document part way"
                                             : "the step stayed and its undo left the document part way");
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace take_back_refusal_test
} // namespace vorn::test
