// The chromatic-aberration dialog previews from the layer's own reduced
// level. Opened at a reduced zoom after memory stopped the update of that
// level, it must fringe the layer as it is now, as it does once the level
// is rebuilt with all its memory; fringing the stale level showed the
// picture from before the change.
#include "filter_dialog_test_support.h"

#include "engine/document/manga_document.h"
#include "engine/filter/colour_adjust.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"
#include "ui/dialogs/dialog_chromatic_abe.h"

#include <vector>

namespace chromatic_preview_levels_test {

using filter_dialog_test_support::FilterMenuDialogTest;

constexpr int kOffsetX = 9;
constexpr int kOffsetY = -4;

std::vector<vorn::TBpp32> pixelsOf(const vorn::TiledImage32& image)
{
    std::vector<vorn::TBpp32> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.push_back(image.GetPixel(x, y));
    return out;
}

using ChromaticPreviewLevels = FilterMenuDialogTest;

TEST_F(ChromaticPreviewLevels, PreviewOfIncompleteLevelsFringesTheCurrentPixels)
{
    const vorn::test::TMultithreading serial(false);
    WidgetChild* child = addCanvas(600, 400, 72, L"fringes");
    ASSERT_NE(child, nullptr);
    vorn::CMangaView& view = *child->editor().View();
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    // Level 2, the whole page in sight.
    view.transform->SetZoom(0.25);
    DialogChromaticAbe::lastOffsetX = 0;
    DialogChromaticAbe::lastOffsetY = 0;

    std::vector<vorn::TBpp32> previewed;
    bool marked = false;
    filter_dialog_test_support::runDialog(
        *window, &Ui_MainWindow::action_FilterChromaticAberration, "DialogChromaticAbe", [&](QDialog& d) {
            // Painted while the dialog is open, with no paint of the canvas
            // (which mends the levels it shows) before the preview: the
            // layer is empty, its levels fills without tiles, and the
            // picture needs level tiles that memory refuses.
            for (int y = 0; y < layer.store32.height; ++y)
                for (int x = 0; x < layer.store32.width; ++x)
                    layer.store32.SetPixel(x, y, (x / 6 + y / 5) % 3 ? 0xFF000000u | (x * 2654435761u >> 8) : 0u);
            {
                const vorn::test::TFailingAllocations refused(0, -1, vorn::test::EAllocations::kChecked);
                layer.UpdateLevelsInRect(0, 0, layer.store32.width, layer.store32.height);
            }
            marked = layer.levels32.incomplete;
            auto& dialog = static_cast<DialogChromaticAbe&>(d);
            dialog.offsetXSlider->setValue(kOffsetX);
            dialog.offsetYSlider->setValue(kOffsetY);
            dialog.updatePreview();
            previewed = pixelsOf(view.filterPreview->preview32);
            d.reject();
        });
    ASSERT_TRUE(marked) << "the refused update must leave the levels marked";

    // The same preview made by hand from the level rebuilt whole.
    layer.RebuildLevels();
    ASSERT_FALSE(layer.levels32.incomplete);
    filter_dialog::PreviewTarget target;
    ASSERT_TRUE(filter_dialog::beginPreview(*child, target));
    ASSERT_EQ(target.scale, 0.25);
    vorn::ChromaticAberration32(target.context, view.filterPreview->preview32, *layer.levels32.levels[1],
                                static_cast<int>(0.25 * kOffsetX), static_cast<int>(0.25 * kOffsetY));
    const std::vector<vorn::TBpp32> expected = pixelsOf(view.filterPreview->preview32);
    view.filterPreview->Clear();
    ASSERT_EQ(previewed.size(), expected.size());
    int differ = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        differ += previewed[i] != expected[i];
    EXPECT_EQ(differ, 0) << "of " << expected.size() << " preview pixels";
}

} // namespace chromatic_preview_levels_test
