// The saved copy of the selection mask, which a select-pen stroke draws
// beside and records its undo step from, when the copy taken after a change
// of the mask ran out of memory: once memory is back the next stroke must
// land with a step that puts the mask back exactly.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/selection.h"
#include "support/failing_allocations.h"
#include "support/same_store.h"

namespace vorn::test {
namespace saved_selection_refusal_test {

class SavedSelectionRefusal : public EditorTest {
protected:
    void Fresh()
    {
        TearDown();
        SetUp();
        GetCurrentTool()->SelectSelectPen();
        CEngineSettings& settings = *GetEngineContext()->settings;
        settings.selectPenMode = true;
        // Erasing from a selection that covers the drag: what the stroke
        // takes away is what its step must give back.
        settings.selectPenErase = 1;
        TiledImage8& mask = Document().CurrentSelectionMask()->mask;
        ASSERT_TRUE(mask.FillRect(0, 0, kEditorDocW, kEditorDocH, 255));
        for (int y = 0; y < kEditorDocH; y += 7)
            for (int x = 0; x < kEditorDocW; x += 3)
                mask.SetPixel(x, y, static_cast<std::uint8_t>(x * 5 + y));
    }
    void Drag()
    {
        Mouse(QEvent::MouseButtonPress, 20, 30);
        Mouse(QEvent::MouseMove, 60, 45);
        Mouse(QEvent::MouseMove, 100, 60);
        Mouse(QEvent::MouseButtonRelease, 100, 60);
    }
    TiledImage8& Mask() { return Document().CurrentSelectionMask()->mask; }
};

TEST_F(SavedSelectionRefusal, AStrokeAfterACopyThatRanOutUndoesExactly)
{
    const auto save = [&] { Document().SaveSelectionCopyAll(); };
    Fresh();
    const int used = CountAllocations(save);
    ASSERT_GT(used, 0);
    int wrong = 0;
    int tried = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int at : RefusalPoints(used, 30)) {
            SCOPED_TRACE(testing::Message() << sweep.what << " " << at);
            Fresh();
            (void)RunRefusing(at, sweep.refusals, EAllocations::kAny, save);
            TiledImage8 before;
            ASSERT_TRUE(before.Assign(Mask()));
            const int steps = History().count;
            // With memory back the stroke lands; its step undoes it.
            Drag();
            ++tried;
            ASSERT_EQ(History().count, steps + 1);
            EXPECT_GT(StoreDifferences(Mask(), before), 0) << "the stroke erased nothing";
            Editor().Undo();
            const int differences = StoreDifferences(Mask(), before);
            wrong += differences != 0 ? 1 : 0;
            EXPECT_EQ(differences, 0) << "the undo step does not put the mask back";
        }
    EXPECT_GT(tried, 0);
    EXPECT_EQ(wrong, 0);
}

} // namespace saved_selection_refusal_test
} // namespace vorn::test
