// Display-only pieces of the view's compositor: the complete composite
// cache with colour management, the selection overlay, the filter preview in
// place of the current layer and the top images.
#include "engine/document/top_image_list.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/view_fixture.h"
#include "tests/support/icc_profiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace display_compositor_test {

using test::kViewDocH;
using test::kViewDocW;

class DisplayCompositorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::BuildViewDocument(doc);
        view.SetDocument(&doc);
        view.Resize(kViewDocW, kViewDocH);
    }
    CImage32 Compose(unsigned level = 0, double scale = 1.0)
    {
        CImage32 image(static_cast<int>(kViewDocW * scale), static_cast<int>(kViewDocH * scale));
        view.compositor->Compose(image, TRect(0, 0, 0, 0), level, scale, false, -1, 0);
        return image;
    }
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
};

// The complete composite cache replaces the layer walk; its picture must be
// converted for the display exactly like the walked one.
TEST_F(DisplayCompositorTest, CompleteCacheIsColourManagedLikeTheLayers)
{
    const std::vector<std::uint8_t> profile = test::LinearRgbProfileBytes();
    ASSERT_FALSE(profile.empty());
    ASSERT_TRUE(doc.colorManager->SetRgbProfileData(profile.data(), static_cast<int>(profile.size())));
    const CImage32 plain = Compose();
    doc.colorManager->SetEnabled(true);
    doc.colorManager->PrepareTransforms();
    ASSERT_TRUE(doc.colorManager->HasDisplayTransform());
    const CImage32 walked = Compose();
    EXPECT_FALSE(walked.Equals(plain));

    // The cache: the layers composited over a transparent ground.
    ASSERT_TRUE(doc.compositeCache.Resize(kViewDocW, kViewDocH));
    CImage32 composite(kViewDocW, kViewDocH);
    TCompositeOptions options;
    options.background = 0;
    doc.compositor->Composite(composite, options, 0, 0, -1);
    for (int y = 0; y < kViewDocH; ++y)
        for (int x = 0; x < kViewDocW; ++x)
            doc.compositeCache.SetPixel(x, y, composite.GetPixel(x, y));
    doc.compositeCacheEnabled = 1;
    doc.compositeValid.assign(4, true);
    const CImage32 cached = Compose();
    EXPECT_TRUE(cached.Equals(walked));
}

TEST_F(DisplayCompositorTest, SelectionOverlayByDisplayMode)
{
    CMangaSelection* selection = doc.CurrentSelectionMask();
    ASSERT_NE(selection, nullptr);
    const CImage32 without = Compose();

    // An empty mask draws nothing in any mode.
    for (int mode : {1, 2, 3}) {
        settings.highlightMode = mode;
        EXPECT_TRUE(Compose().Equals(without)) << mode;
    }
    selection->mask.SetPixel(10, 12, 255);
    settings.highlightMode = 1;
    EXPECT_TRUE(Compose().Equals(without));

    // Mode 27 paints where the mask's coverage is low: the selected pixel
    // keeps its colour, the rest is tinted blue.
    settings.highlightMode = 3;
    const CImage32 highlighted = Compose();
    EXPECT_EQ(highlighted.GetPixel(10, 12), without.GetPixel(10, 12));
    EXPECT_NE(highlighted.GetPixel(40, 40), without.GetPixel(40, 40));

    // The selection pen shows the selected pixel in red whatever the mode.
    settings.selectPenMode = true;
    const CImage32 painted = Compose();
    EXPECT_NE(painted.GetPixel(10, 12), without.GetPixel(10, 12));
    EXPECT_EQ(painted.GetPixel(40, 40), without.GetPixel(40, 40));
}

// While active, the preview's copy is drawn in place of the current layer's
// pixels; cleared, the layer shows again.
TEST_F(DisplayCompositorTest, FilterPreviewReplacesTheCurrentLayer)
{
    doc.SetActiveLayer(0);
    const CImage32 before = Compose();
    CFilterPreview& preview = *view.filterPreview;
    preview.Refresh(32);
    ASSERT_TRUE(preview.IsActive());
    EXPECT_TRUE(Compose().Equals(before));

    ASSERT_TRUE(preview.preview32.FillRect(0, 0, 20, 20, 0xff00ff00u));
    const CImage32 filtered = Compose();
    EXPECT_NE(filtered.GetPixel(5, 5), before.GetPixel(5, 5));
    EXPECT_EQ(filtered.GetPixel(100, 100), before.GetPixel(100, 100));

    // The layer's own store is untouched.
    preview.Clear();
    EXPECT_FALSE(preview.IsActive());
    EXPECT_TRUE(Compose().Equals(before));
}

TEST_F(DisplayCompositorTest, FilterPreviewRectangleAndLevel)
{
    view.Resize(100, 80);
    doc.SetActiveLayer(5);  // the 1-bit layer, offset (8, -16)
    CFilterPreview& preview = *view.filterPreview;
    view.transform->SetZoom(1.0);
    const TRect visible = GetVisibleDocRect(view);
    const TRect r = preview.ComputeVisibleRect();
    EXPECT_EQ(r, TRect(visible.x - 8, visible.y + 16, visible.width + 128, visible.height + 128));
    EXPECT_EQ(preview.scale, 1.0);
    // An empty selection selects nothing: no mask, the whole rectangle.
    EXPECT_EQ(preview.maskLevel, nullptr);
    EXPECT_EQ(preview.ComputeSelectionRect(), r);
    doc.CurrentSelectionMask()->mask.SetPixel(130, 20, 255);
    (void)preview.ComputeVisibleRect();
    EXPECT_EQ(preview.maskLevel, &doc.CurrentSelectionMask()->mask);
    preview.Refresh(32);
    EXPECT_TRUE(preview.preview1.HasTiles());
    EXPECT_FALSE(preview.preview8.HasTiles());

    view.transform->SetZoom(0.3);
    const TRect half = preview.ComputeVisibleRect();
    EXPECT_EQ(preview.scale, 0.5);
    EXPECT_EQ(preview.maskLevel, doc.CurrentSelectionMask()->levels.levels[0]);
    const TRect v = GetVisibleDocRect(view);
    EXPECT_EQ(half.width, static_cast<int>(0.5 * (v.width + 128)));
    preview.Refresh(32);
    EXPECT_TRUE(preview.preview8.HasTiles());
    int x = 0;
    int y = 0;
    preview.GetLayerOffset(x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, -8);

    // Limited to the selection's tiles, in the layer's coordinates.
    view.transform->SetZoom(1.0);
    const TRect all = preview.ComputeVisibleRect();
    TRect expected(128 - 8, 0 + 16, 128, 128);
    expected.SetIntersection(expected, all);
    EXPECT_EQ(preview.ComputeSelectionRect(), expected);
}

// Top images are drawn after the composition, at the area's level and
// position.
TEST_F(DisplayCompositorTest, FinishDrawsTopImagesAtTheLevel)
{
    CImage32 mark(8, 8);
    ASSERT_TRUE(mark.FillRect(0, 0, 8, 8, 0xff0000ffu));
    TTopImage* entry = doc.topImages->AddImage(mark);
    ASSERT_NE(entry, nullptr);
    entry->SetPosition(40, 20);

    CImage32 full(64, 64);
    full.Fill(0);
    EXPECT_EQ(view.compositor->Finish(full, TRect(32, 16, 0, 0), 0, 1.0), 1);
    EXPECT_EQ(full.GetPixel(8, 4), 0xff0000ffu);
    EXPECT_EQ(full.GetPixel(15, 11), 0xff0000ffu);
    EXPECT_EQ(full.GetPixel(16, 4), 0u);

    CImage32 half(64, 64);
    half.Fill(0);
    (void)view.compositor->Finish(half, TRect(32, 16, 0, 0), 1, 0.5);
    EXPECT_EQ(half.GetPixel(4, 2), 0xff0000ffu);
    EXPECT_EQ(half.GetPixel(7, 5), 0xff0000ffu);
    EXPECT_EQ(half.GetPixel(8, 2), 0u);
}

}  // namespace display_compositor_test
} // namespace vorn

namespace vorn {
namespace display_compositor_test {

// The view's layer walk against the document compositor on two small
// structures whose rules both must share: a pass-through folder carrying the
// clipping flag inside a clipping group, and a composited folder with a
// material overlay.
class DisplayRulesTest : public ::testing::Test {
protected:
    CImage32 Display()
    {
        CMangaView view;
        view.SetDocument(&doc);
        view.Resize(doc.width, doc.height);
        CImage32 image(doc.width, doc.height);
        view.compositor->Compose(image, TRect(0, 0, 0, 0), 0, 1.0, false, -1, 0);
        return image;
    }
    CImage32 Document()
    {
        CImage32 image(doc.width, doc.height);
        TCompositeOptions options;
        options.background = 0xffffffffu;
        doc.compositor->Composite(image, options, 0, 0, -1);
        return image;
    }
    void SetUpGround()
    {
        doc.checkerBG = 0;
        doc.bgColor = 0xffffffffu;
    }
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
};

TEST_F(DisplayRulesTest, PassThroughFolderWithTheClippingFlagEndsTheGroupBelowIt)
{
    test::BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}, {kLayer32bpp, 3, 10},
                            {kLayerFolder, 10, -1}, {kLayer32bpp, 4, -1}},
                      4, 4);
    SetUpGround();
    doc.GetLayer(0)->store32.Fill(0xff2040c0u);
    ASSERT_TRUE(doc.GetLayer(1)->store32.FillRect(0, 0, 2, 4, 0xffff0000u));
    doc.GetLayer(1)->clipping = 1;
    ASSERT_TRUE(doc.GetLayer(2)->store32.FillRect(1, 0, 2, 4, 0xff00ff00u));
    doc.GetLayer(3)->clipping = 1;
    doc.GetLayer(4)->store32.Fill(0xffffff00u);
    doc.GetLayer(4)->clipping = 1;
    const CImage32 shown = Display();
    const TBpp32 want[4] = {0xffff0000u, 0xff00ff00u, 0xff00ff00u, 0xff2040c0u};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(shown.ConstGetPixel(x, 2), want[x]) << x;
    EXPECT_TRUE(shown.Equals(Document()));
}

TEST_F(DisplayRulesTest, FolderBufferIsDrawnOverTheFoldersMaterialOverlay)
{
    ASSERT_NO_FATAL_FAILURE(test::BuildFolderOverRedOverlay(doc, kBlendNormal));
    SetUpGround();
    const CImage32 shown = Display();
    EXPECT_EQ(shown.ConstGetPixel(1, 1), 0xff00ff00u);
    EXPECT_EQ(shown.ConstGetPixel(3, 1), 0xffff0000u);
    EXPECT_TRUE(shown.Equals(Document()));
}

// A display tile past the 320 x 224 document's edges: what lies beyond them
// is the surround grey, what lies inside is the document's composition.
TEST_F(DisplayCompositorTest, TilesPastTheEdgesShowTheSurroundThere)
{
    struct TTileCase {
        const char* name;
        TRect area;
        double scale;
        unsigned level;
        int insideW;
        int insideH;
    };
    // Level 1: the document is 160 x 112 level pixels, so the second
    // column of tiles keeps 32 columns and the first row keeps 112 rows.
    for (const TTileCase& c : {TTileCase{"right and bottom at level 0", TRect(256, 128, 128, 128), 1.0, 0, 64, 96},
                               TTileCase{"right at level 1", TRect(256, 0, 256, 256), 0.5, 1, 32, 112},
                               TTileCase{"inside", TRect(0, 0, 128, 128), 1.0, 0, 128, 128}}) {
        SCOPED_TRACE(c.name);
        CImage32 plain(128, 128);
        CImage32 filled(128, 128);
        view.compositor->Compose(plain, c.area, c.level, c.scale, false, -1, 0);
        view.compositor->ComposeWithEdgeFill(filled, c.area, c.level, c.scale, false, -1, 0);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const bool inside = x < c.insideW && y < c.insideH;
                ASSERT_EQ(filled.GetPixel(x, y), inside ? plain.GetPixel(x, y) : kViewSurroundColour)
                    << x << "," << y;
            }
    }
}

}  // namespace display_compositor_test
} // namespace vorn
