// A material whose reduced levels memory stopped while it was loaded: the
// load holds the picture, its levels marked incomplete. Placed at a reduced
// scale, the preview and the fill read a level; both must show the whole
// pattern, as a material loaded with all its memory does, and not the
// empty or stale level.
#include "engine/view/material_paste.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vorn::test {
namespace material_paste_levels_test {

constexpr int kW = 400;
constexpr int kH = 300;

// A picture of varied colours, large enough that its levels need tiles.
QImage Picture()
{
    QImage image(512, 384, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) & 0xff, (y * 5) & 0xff, (x + y) & 0xff, 255));
    return image;
}

std::vector<TBpp32> PixelsOf(const TiledImage32& store)
{
    std::vector<TBpp32> out;
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            out.push_back(store.GetPixel(x, y));
    return out;
}

class MaterialPasteLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildLayers(doc, {{kLayer32bpp, 1, -1}}, kW, kH);
        doc.SetActiveLayer(0);
        view.SetDocument(&doc);
        view.Resize(kW, kH);
        // The preview reads the pattern's level for the view's zoom: 2.
        view.transform->SetZoom(0.25);
        context.document = &doc;
        context.history = &history;
        context.view = &view;
    }

    // A load of the picture that held it whole but whose levels memory
    // stopped, found by refusing the load's checked allocations from each
    // point on; `whole` holds the picture loaded with all its memory.
    ::testing::AssertionResult LoadWithLevelsStopped(CMangaMaterialPaste& paste, const CMangaMaterialPaste& whole)
    {
        const std::vector<TBpp32> picture32 = PixelsOf(whole.pixels32);
        const QImage picture = Picture();
        const auto load = [&] { return paste.LoadImage(picture, L"tone.png", true); };
        const int used = CountAllocations(load, EAllocations::kChecked);
        // The first such point: the picture held, its levels refused all.
        for (int at = 0; at < used; ++at) {
            bool loaded = false;
            (void)RunRefusing(at, -1, EAllocations::kChecked, [&] { loaded = load(); });
            if (loaded && paste.levels32.incomplete && PixelsOf(paste.pixels32) == picture32)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no load of " << used << " allocations left its levels incomplete";
    }

    // What the paste shows in the preview and fills into the layer, placed
    // at (150, 100) at a third of its size: the fill reads level 1 of the
    // pattern.
    struct TPlaced {
        std::vector<TBpp32> preview;
        std::vector<TBpp32> filled;
    };
    TPlaced Placed(CMangaMaterialPaste& paste)
    {
        TPlaced placed;
        EXPECT_TRUE(paste.Begin(view, 150, 100));
        paste.zoom = 0.3;
        EXPECT_TRUE(paste.UpdatePreview(view, false));
        placed.preview = PixelsOf(view.filterPreview->preview32);
        paste.Apply(context);
        placed.filled = PixelsOf(doc.GetLayer(0)->store32);
        int kind = 0;
        bool complete = false;
        EXPECT_NE(UndoRedoStep(0, nullptr, &doc, nullptr, &history, &kind, &complete), 0);
        return placed;
    }

    const TMultithreading serial{false};
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
    CMangaHistory history;
    TEditContext context;
};

TEST_F(MaterialPasteLevels, AReducedPlacementShowsAndFillsTheWholePattern)
{
    CMangaMaterialPaste whole{&settings};
    ASSERT_TRUE(whole.LoadImage(Picture(), L"tone.png", true));
    ASSERT_FALSE(whole.levels32.incomplete);
    const TPlaced expected = Placed(whole);

    CMangaMaterialPaste stopped{&settings};
    ASSERT_TRUE(LoadWithLevelsStopped(stopped, whole));
    const TPlaced placed = Placed(stopped);
    EXPECT_TRUE(placed.preview == expected.preview) << "the preview drew another pattern";
    EXPECT_TRUE(placed.filled == expected.filled) << "the fill drew another pattern";
}

} // namespace material_paste_levels_test
} // namespace vorn::test
