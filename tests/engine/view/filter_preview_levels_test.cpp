// A filter preview opened at a reduced zoom after memory stopped the
// update of the layer's levels (or the selection's): the levels keep the
// pixels from before the change and are marked incomplete. The preview
// must show the layer as it is now, as a level rebuilt with all its memory
// does; one copied from the stale level filtered the old picture.
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"
#include "tests/support/varied_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace vorn::test {
namespace filter_preview_levels_test {

constexpr int kDocW = 1024;
constexpr int kDocH = 512;
// Painted before the levels are built, then where nothing was: the levels
// need new tiles for the change, which memory refuses.
const TRect kBefore(0, 0, 300, 200);
const TRect kChange(600, 250, 300, 200);

// Whether a and b agree over r clipped to both.
template <class T>
::testing::AssertionResult SameOver(const TiledImage<T>& a, const TiledImage<T>& b, TRect r)
{
    r.SetIntersection(r, TRect(0, 0, std::min(a.width, b.width), std::min(a.height, b.height)));
    if (r.width <= 0 || r.height <= 0)
        return ::testing::AssertionFailure() << "nothing to compare";
    int differ = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            differ += a.GetPixel(x, y) != b.GetPixel(x, y);
    if (differ == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ";
}

class FilterPreviewFixture : public ::testing::Test {
protected:
    explicit FilterPreviewFixture(std::uint32_t layerKind) : kind(layerKind) {}

    void SetUp() override
    {
        BuildLayers(doc, {{kind, 1, -1}}, kDocW, kDocH);
        doc.SetActiveLayer(0);
        PaintVaried(Layer(), kBefore, 1);
        Layer().RebuildLevels();
        view.SetDocument(&doc);
        view.Resize(400, 300);
        // Level 2: the whole page shows.
        view.transform->SetZoom(0.25);
    }

    CMangaLayer& Layer() { return *doc.GetLayer(0); }

    // The change painted, its level update refused every checked
    // allocation, as when memory runs out.
    void ChangeWithLevelsRefused()
    {
        PaintVaried(Layer(), kChange, 2);
        {
            const TFailingAllocations refused(0, -1, EAllocations::kChecked);
            Layer().UpdateLevelsInRect(kChange.x, kChange.y, kChange.width, kChange.height);
        }
    }

    // The preview's copy against the layer's level 2 once rebuilt with all
    // its memory, over the rectangle the preview copies.
    ::testing::AssertionResult PreviewShowsTheLayerNow(int margin)
    {
        CFilterPreview& preview = *view.filterPreview;
        TRect rect = preview.ComputeVisibleRect();
        rect.Inflate(margin, margin);
        Layer().RebuildLevels();
        if (LevelsIncomplete(Layer()))
            return ::testing::AssertionFailure() << "the levels could not be rebuilt";
        switch (kind) {
        case kLayer32bpp:
            return SameOver(preview.preview32, *Layer().levels32.levels[1], rect);
        case kLayer8bpp:
            return SameOver(preview.preview8, *Layer().levels8.levels[1], rect);
        default:
            return SameOver(preview.preview8, *Layer().levels1.levels[1], rect);
        }
    }

    const std::uint32_t kind;
    const TMultithreading serial{false};
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
};

class FilterPreviewLevels : public FilterPreviewFixture, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    FilterPreviewLevels() : FilterPreviewFixture(GetParam()) {}
};

class FilterPreviewMask : public FilterPreviewFixture {
protected:
    FilterPreviewMask() : FilterPreviewFixture(kLayer32bpp) {}
};

TEST_P(FilterPreviewLevels, PreviewOfIncompleteLevelsShowsTheCurrentPixels)
{
    ChangeWithLevelsRefused();
    ASSERT_TRUE(LevelsIncomplete(Layer())) << "the refused update must leave the levels marked";
    CFilterPreview& preview = *view.filterPreview;
    preview.Refresh(32);
    ASSERT_TRUE(preview.IsActive());
    ASSERT_EQ(preview.scale, 0.25);
    EXPECT_TRUE(PreviewShowsTheLayerNow(32));
}

// The selection's mask level the preview filters through, after memory
// stopped its update: the new part of the selection must count.
TEST_F(FilterPreviewMask, MaskLevelOfAnIncompleteSelectionIsTheCurrentOne)
{
    CMangaSelection& selection = *doc.CurrentSelectionMask();
    selection.mask.FillRect(kBefore.x, kBefore.y, kBefore.width, kBefore.height, 255);
    selection.RebuildLevels();
    selection.mask.FillRect(kChange.x, kChange.y, kChange.width, kChange.height, 255);
    {
        const TFailingAllocations refused(0, -1, EAllocations::kChecked);
        selection.UpdateLevelsInRect(kChange.x, kChange.y, kChange.width, kChange.height);
    }
    ASSERT_TRUE(selection.levels.incomplete);
    CFilterPreview& preview = *view.filterPreview;
    (void)preview.ComputeVisibleRect();
    ASSERT_EQ(preview.maskLevel, selection.levels.levels[1]);
    // What the level holds now, against a pyramid made whole from the mask.
    TTilePyramid8 whole;
    CreateLevels(whole, &selection.mask);
    ASSERT_TRUE(RebuildLevels8(whole));
    EXPECT_TRUE(SameOver(*preview.maskLevel, *whole.levels[1], TRect(0, 0, kDocW / 4, kDocH / 4)));
    DeleteLevels8(whole);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilterPreviewLevels, ::testing::Values(kLayer32bpp, kLayer8bpp, kLayer1bpp),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return info.param == kLayer32bpp ? "Bits32" : info.param == kLayer8bpp ? "Bits8" : "Bits1";
                         });

} // namespace filter_preview_levels_test
} // namespace vorn::test
