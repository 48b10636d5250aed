// A filter whose settings are not a known no-op, run over pixels it gives
// back exactly (greyscale of grey, a sharpening over flat colour, a hue
// turned all the way round), makes no step: a full history keeps its oldest
// step. The same filter where it does change a pixel is one step that undo
// takes back, whether the step holds tiles or a stream.
#include "edit_fixture.h"

#include "engine/edit/filter_command.h"

namespace vorn::test {
namespace filter_unchanged_run_test {

using FilterUnchangedRunTest = EditFixture;

// Layer 0 in tiles at every position, grey 0x80 with a block of grey 0x40:
// greyscale keeps it, and a sharpening keeps the flat parts.
void GreyLayer(CMangaDocument& doc)
{
    TiledImage32& store = doc.GetLayer(0)->store32;
    ASSERT_TRUE(store.FillRect(0, 0, kDocW, kDocH, 0xff808080u));
    ASSERT_TRUE(store.FillRect(30, 30, 60, 50, 0xff404040u));
}

// The same with a colour block, which greyscale and a hue turn change.
void ColourLayer(CMangaDocument& doc)
{
    GreyLayer(doc);
    ASSERT_TRUE(doc.GetLayer(0)->store32.FillRect(100, 100, 40, 40, 0xff2060c0u));
}

struct TCase {
    const char* what;
    void (*layer)(CMangaDocument&);
    TFilterValue filter;
    bool changes;
    // A selection the filter keeps to; none when empty.
    TRect selection;
};

const TCase kCases[] = {
    {"greyscale of grey", GreyLayer, TGrayscaleFilter{}, false, TRect()},
    {"greyscale of colour", ColourLayer, TGrayscaleFilter{}, true, TRect()},
    {"a sharpening inside a flat selection", GreyLayer, TUnsharpMaskFilter{3.0, 100}, false, TRect(150, 20, 100, 100)},
    {"a sharpening over an edge", GreyLayer, TUnsharpMaskFilter{3.0, 100}, true, TRect()},
    {"a hue turned round of grey", GreyLayer, THsvFilter{360.0, 1.0, 1.0}, false, TRect()},
    {"saturation of colour", ColourLayer, THsvFilter{0.0, 0.5, 1.0}, true, TRect()},
};

TEST_F(FilterUnchangedRunTest, ARunThatChangesNoPixelMakesNoStep)
{
    for (const bool hold : {true, false}) {
        for (const TCase& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (hold ? ", held" : ", streamed"));
            SetUp();
            history.holdTiles = hold;
            ASSERT_NO_FATAL_FAILURE(c.layer(*doc));
            doc->SetActiveLayer(0);
            if (!c.selection.IsNull())
                SelectRect(c.selection.x, c.selection.y, c.selection.width, c.selection.height);
            for (int i = 0; i < CMangaHistory::kSlotCount; ++i)
                history.RecordLayerProperties(1, PropsOfLayer(*doc->GetLayer(1)), L"", "s" + std::to_string(i));
            const TDocState before = StateOf(*doc);
            const std::int32_t writeIndex = history.writeIndex;

            const bool applied = ApplyLayerFilter(context, c.filter);

            const bool changed = StateOf(*doc) != before;
            ASSERT_EQ(changed, c.changes) << "the case does not test what it says";
            EXPECT_EQ(applied, c.changes);
            EXPECT_EQ(history.count, CMangaHistory::kSlotCount);
            const THistoryRecord& newest = history.undo[CMangaHistory::Slot(history.writeIndex - 1)];
            const THistoryRecord& oldest = history.undo[CMangaHistory::Slot(history.writeIndex)];
            if (!c.changes) {
                EXPECT_EQ(history.writeIndex, writeIndex);
                EXPECT_EQ(newest.name, "s127");
                EXPECT_EQ(oldest.name, "s0") << "the oldest step was lost";
                continue;
            }
            EXPECT_EQ(newest.kind, kHistoryPixels32);
            EXPECT_EQ(oldest.name, "s1");
            UndoRedoWhole(*doc, history, 0);
            EXPECT_EQ(StateOf(*doc), before);
        }
    }
}

} // namespace filter_unchanged_run_test
} // namespace vorn::test
