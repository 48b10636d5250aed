// A filter program run over the active layer: through the selection at the
// layer's exact offset, as one undo step, and refused for layer kinds it
// cannot filter.
#include "edit_fixture.h"

#include "engine/edit/filter_program_run.h"
#include "engine/filter/filter_program.h"
#include "engine/history/undo_redo_step.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/filter_program_preview.h"
#include "engine/view/view_transform.h"
#include "support/fake_progress_clock.h"

namespace vorn::test {
namespace filter_program_layer_test {

class FilterProgramLayerTest : public EditFixture {
public:
    bool Run(const char* text)
    {
        program.SetLimits(TLuaLimits{16u << 20, 200});
        if (!program.Load(text))
            return false;
        const TBpp32 fore = 0xff000000u, back = 0xffffffffu;
        return RunFilterProgramOnCurrentLayer(program, doc.get(), &context, &fore, &back);
    }
    CMangaFilterProgram program;
};

TEST_F(FilterProgramLayerTest, InvertsThroughTheSelectionAtTheLayerOffsetAndUndoesExactly)
{
    for (int index : {0, 1}) {
        SetUp();
        doc->SetActiveLayer(index);
        CMangaLayer& layer = *doc->GetLayer(index);
        layer.ofsx = 20;
        layer.ofsy = 10;
        SelectRect(60, 30, 20, 20);
        const auto before = StateOf(*doc);
        const auto pixel = [&](int x, int y) {
            return index == 0 ? layer.store32.GetPixel(x, y) : TBpp32(layer.store8.GetPixel(x, y));
        };
        const TBpp32 inside = pixel(45, 25), outside = pixel(75, 45);

        ASSERT_TRUE(Run("function main() fs_inverse() end")) << program.GetErrorText();
        EXPECT_EQ(history.count, 1);
        // Canvas (65, 35) is layer (45, 25): selected; layer (75, 45) is
        // canvas (95, 55): outside the selection.
        EXPECT_NE(pixel(45, 25), inside) << index;
        EXPECT_EQ(pixel(75, 45), outside) << index;
        Undo();
        EXPECT_TRUE(StateOf(*doc) == before) << index;
    }
}

TEST_F(FilterProgramLayerTest, FailuresTellWhyAndRecordOnlyWhatTheyMustRecord)
{
    struct TCase {
        int layer;
        const char* text;
        const char* error;
        int steps;
    };
    const TCase cases[] = {
        {2, "function main() fs_inverse() end", "Unsupported Layer Type: 0", 0},
        {3, "function main() fs_inverse() end", "Unsupported Layer Type: 5", 0},
        // A loaded program without main still makes its step, so a later
        // undo finds what the run announced.
        {0, "x = 1", "function 'main' is not defined", 1},
    };
    for (const TCase& c : cases) {
        SetUp();
        doc->SetActiveLayer(c.layer);
        const auto before = StateOf(*doc);
        EXPECT_FALSE(Run(c.text)) << c.text;
        EXPECT_EQ(program.GetErrorText(), c.error);
        EXPECT_EQ(history.count, c.steps) << c.error;
        EXPECT_TRUE(StateOf(*doc) == before) << c.error;
    }

    SetUp();
    program.Close();
    const auto before = StateOf(*doc);
    const TBpp32 fore = 0xff000000u;
    EXPECT_FALSE(RunFilterProgramOnCurrentLayer(program, doc.get(), &context, &fore, &fore)) << "nothing loaded";
    EXPECT_EQ(history.count, 0);
    EXPECT_TRUE(StateOf(*doc) == before);
}

// Answers of a stand-in for the progress window: counts the reports and
// asks to stop from the report numbered stopAt on (0: never).
int g_reports = 0;
int g_stopAt = 0;
int CountingProgress(TNumberVariant)
{
    ++g_reports;
    return g_stopAt != 0 && g_reports >= g_stopAt ? 0 : 1;
}

// A run the user cancels (the progress answer 0) in its load or in main
// stops there, leaves every layer exactly as it was, tile for tile, and
// records nothing; a run whose reports are answered 1 goes on to the end.
TEST_F(FilterProgramLayerTest, CancelledRunLeavesTheLayerAsItWasAndRecordsNothing)
{
    const struct {
        const char* text;
        int stopAt;
        bool loads;
        bool cancelled;
    } cases[] = {
        {"function main() fs_inverse() fs_create() fs_blend(1, 0) while true do end end", 1, true, true},
        {"function main() fs_inverse() while true do pcall(function() while true do end end) end end", 2, true,
         true},
        {"while true do end", 1, false, true},
        {"function main() for i = 1, 4e7 do end fs_inverse() end", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        doc->SetActiveLayer(0);
        CMangaLayer& layer = *doc->GetLayer(0);
        layer.store32.CompactAll();
        const auto before = StateOf(*doc);
        std::vector<bool> tilesBefore;
        for (int i = 0; i < layer.store32.tileCount; ++i)
            tilesBefore.push_back(layer.store32.tiles[i] != nullptr);
        g_reports = 0;
        g_stopAt = c.stopAt;
        program.SetLimits(TLuaLimits{16u << 20, 20000, 20000});
        program.SetProgress(&CountingProgress);
        const TBpp32 fore = 0xff000000u, back = 0xffffffffu;
        const bool loaded = program.Load(c.text);
        EXPECT_EQ(loaded, c.loads) << program.GetErrorText();
        const bool ran = loaded && RunFilterProgramOnCurrentLayer(program, doc.get(), &context, &fore, &back);
        EXPECT_EQ(program.WasCancelled(), c.cancelled);
        EXPECT_GT(g_reports, 0) << "a run of more than a report's interval reports";
        if (!c.cancelled) {
            EXPECT_TRUE(ran) << program.GetErrorText();
            EXPECT_EQ(history.count, 1);
            EXPECT_FALSE(StateOf(*doc) == before);
            continue;
        }
        EXPECT_FALSE(ran);
        EXPECT_NE(program.GetErrorText().find("cancelled"), std::string::npos) << program.GetErrorText();
        EXPECT_EQ(history.count, 0);
        EXPECT_TRUE(StateOf(*doc) == before);
        for (int i = 0; i < layer.store32.tileCount; ++i)
            EXPECT_EQ(layer.store32.tiles[i] != nullptr, tilesBefore[static_cast<std::size_t>(i)]) << "tile " << i;
    }
}

// Answers 1 to the first report, which the program makes as its filter
// call starts, and 0 to the second, which comes from inside the filter;
// moves the throttle's clock on, so that every report is passed on.
int StopInsideTheFilter(TNumberVariant)
{
    ++g_reports;
    TFakeProgressClock::PassWindow();
    return g_reports >= 2 ? 0 : 1;
}

// A Cancel while one long filter call runs stops that call partway, and the
// run ends as any cancelled run does: the layer as it was, nothing recorded.
TEST_F(FilterProgramLayerTest, ACancelInsideAFilterCallStopsTheRunThere)
{
    for (int index : {0, 1}) {
        SetUp();
        doc->SetActiveLayer(index);
        const auto before = StateOf(*doc);
        const TFakeProgressClock clock;
        g_reports = 0;
        program.SetLimits(TLuaLimits{16u << 20, 20000, 20000});
        program.SetProgress(&StopInsideTheFilter);
        // Nothing after the filter call would look at the clock again.
        ASSERT_TRUE(program.Load("function main() fs_bilateral(2, 4, 16) end"));
        const TBpp32 fore = 0xff000000u, back = 0xffffffffu;
        EXPECT_FALSE(RunFilterProgramOnCurrentLayer(program, doc.get(), &context, &fore, &back));
        EXPECT_TRUE(program.WasCancelled()) << index;
        EXPECT_NE(program.GetErrorText().find("cancelled"), std::string::npos) << program.GetErrorText();
        EXPECT_EQ(g_reports, 2);
        EXPECT_EQ(history.count, 0);
        EXPECT_TRUE(StateOf(*doc) == before) << index;
    }
}

// The preview run filters the preview's copy and never the layer, and makes
// no undo step.
TEST_F(FilterProgramLayerTest, PreviewRunLeavesTheLayerAlone)
{
    CMangaView view;
    view.SetDocument(doc.get());
    view.Resize(kDocW, kDocH);
    view.transform->SetZoom(1.0);
    doc->SetActiveLayer(0);
    const auto before = StateOf(*doc);
    ASSERT_TRUE(program.Load("function main() fs_inverse() end"));
    const TBpp32 fore = 0xff000000u;
    ASSERT_TRUE(RunFilterProgramOnPreview(program, &view, &fore, &fore)) << program.GetErrorText();
    const TBpp32 shown = view.filterPreview->preview32.GetPixel(50, 50);
    EXPECT_EQ(shown & 0x00ffffffu, ~0xff336699u & 0x00ffffffu) << "the preview shows the inverted colour";
    EXPECT_EQ(history.count, 0);
    EXPECT_TRUE(StateOf(*doc) == before);

    doc->SetActiveLayer(2);
    EXPECT_FALSE(RunFilterProgramOnPreview(program, &view, &fore, &fore));
    EXPECT_EQ(program.GetErrorText(), "Unsupported Layer Type: 0");
}

} // namespace filter_program_layer_test
} // namespace vorn::test
