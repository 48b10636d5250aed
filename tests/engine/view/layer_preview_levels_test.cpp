// A layer's card shown over the view after memory stopped the update of the
// layer's levels: the levels keep the pixels from before the change and are
// marked incomplete. The card must show the layer as it is now, as levels
// rebuilt with all their memory show it.
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/image/image_view.h"
#include "engine/view/canvas_view.h"
#include "engine/view/document_render.h"
#include "engine/view/view_commands.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace layer_preview_levels_test {

TEST(LayerPreviewLevels, CardOfIncompleteLevelsShowsThePixelsOfNow)
{
    const TMultithreading serial(false);
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    ASSERT_TRUE(doc.Reset(500, 700));
    int index = -1;
    CMangaLayer* layer = doc.AddLayer32(&index, false);
    ASSERT_NE(layer, nullptr);
    CMangaView view;
    view.SetDocument(&doc);
    ASSERT_TRUE(layer->store32.FillRect(0, 0, 250, 350, 0xffff0000u));
    layer->RebuildLevels();
    // Painted where nothing was: level 2, which the card shows, needs tiles
    // for it, which memory refuses.
    ASSERT_TRUE(layer->store32.FillRect(300, 400, 150, 200, 0xff0000ffu));
    {
        const TFailingAllocations refused(0, -1, EAllocations::kChecked);
        layer->UpdateLevelsInRect(300, 400, 150, 200);
    }
    ASSERT_TRUE(layer->levels32.incomplete) << "the refused update must leave the levels marked";

    const auto show = [&](CImage32& out) {
        view.commands->Resize(300, 200);
        view.displayImage->Fill(0xff000000u);
        ShowLayerPreview(view, index);
        ASSERT_TRUE(out.Assign(*view.cleanCopy));
    };
    CImage32 shown;
    show(shown);
    layer->RebuildLevels();
    ASSERT_FALSE(layer->levels32.incomplete);
    CImage32 expected;
    show(expected);
    ASSERT_EQ(shown.width, expected.width);
    int differ = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            differ += shown.GetPixel(x, y) != expected.GetPixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels of the card differ from one drawn from whole levels";
}

} // namespace layer_preview_levels_test
} // namespace vorn::test
