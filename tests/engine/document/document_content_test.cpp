/*
 * Checks what a document reports about its own content: the area to repaint, the scale of its
 * vector preview, the bounds of what a folder holds and whether the active layer has something to
 * edit. The folder tests share one fixture, whose document is built afresh for each test with the
 * folder active. Pixels go straight into the layer stores, and the document is then asked again.
 */
#include "engine/document/manga_document.h"

#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace document_content_test {

using test::BuildLayers;

TEST(DocumentContent, DirtyRectangleGrowsByUnion)
{
    CMangaDocument doc(nullptr, nullptr);
    doc.SetSize(300, 200);
    EXPECT_TRUE(doc.GetDirtyRect().IsNull());
    doc.MarkDirty(10, 10, 5, 5);
    EXPECT_EQ(doc.GetDirtyRect(), TRect(10, 10, 5, 5));
    doc.MarkDirty(0, 0, 1, 1);
    EXPECT_EQ(doc.GetDirtyRect(), TRect(0, 0, 15, 15));
    doc.MarkAllDirty();
    EXPECT_EQ(doc.GetDirtyRect(), TRect(0, 0, 300, 200));
    // The rectangle comes back by reference, so clearing it empties the document's own.
    doc.GetDirtyRect().Clear();
    EXPECT_TRUE(doc.GetDirtyRect().IsNull());
}

TEST(DocumentContent, VectorPreviewScaleFollowsTheView)
{
    // The scale halves while the preview stays at least as wide as the view: 10000 / 16 = 625
    // covers 600, but 10000 / 32 = 312 would not. A canvas narrower than the view stays at 1.
    const struct {
        int canvas;
        int view;
        double scale;
    } cases[] = {{10000, 600, 1.0 / 16}, {500, 600, 1.0}, {10000, 300, 1.0 / 32}, {1000, 500, 0.5}};
    for (const auto& c : cases) {
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{kLayer32bpp, 0}, {kLayerVector, 1}}, c.canvas, 400);
        doc.SetVectorPreviewSize(c.view, 300);
        EXPECT_DOUBLE_EQ(doc.previewScale, c.scale) << c.canvas << " " << c.view;
        EXPECT_EQ(doc.previewImage->width, static_cast<int>(c.canvas * c.scale));
        EXPECT_EQ(doc.previewImage->height, static_cast<int>(400 * c.scale));
        EXPECT_EQ(doc.previewScratch->width, c.view);
        EXPECT_EQ(doc.GetLayer(1)->vectorPreview.width, doc.previewImage->width);
    }
}

class FolderContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ids equal indexes here. The first four layers name folder 4 as their parent; layer 5
        // stands outside it.
        BuildLayers(doc, {{kLayer8bpp, 0, 4}, {kLayer32bpp, 1, 4}, {kLayer1bpp, 2, 4}, {kLayerVector, 3, 4},
                          {kLayerFolder, 4}, {kLayer32bpp, 5}},
                    600, 400);
        doc.SetActiveLayer(4);
    }
    TRect Bounds(bool exact)
    {
        // Starts out non-empty, so a null result shows that the call overwrote it.
        TRect r(1, 2, 3, 4);
        doc.GetFolderContentBounds(r, exact);
        return r;
    }
    CMangaDocument doc{nullptr, nullptr};
};

TEST_F(FolderContent, BoundsOfVisibleUnlockedMembers)
{
    EXPECT_TRUE(Bounds(true).IsNull());
    EXPECT_FALSE(doc.ActiveHasContent());

    CMangaLayer& grey = *doc.GetLayer(0);
    grey.store8.SetPixel(5, 5, 9);
    grey.ofsx = 3;
    grey.ofsy = -2;
    // The exact bounds are the pixel moved by the layer offset, (5 + 3, 5 - 2); the loose ones are
    // its whole 128-pixel tile, moved alike.
    EXPECT_EQ(Bounds(true), TRect(8, 3, 1, 1));
    EXPECT_EQ(Bounds(false), TRect(3, -2, 128, 128));
    EXPECT_TRUE(doc.ActiveHasContent());

    doc.GetLayer(2)->store1.SetPixel(300, 200, 1);
    EXPECT_EQ(Bounds(true), TRect(8, 3, 293, 198));
    // Pixel (300, 200) lies in the tile from (256, 128) to (384, 256), so the union from (3, -2)
    // is 381 by 258.
    EXPECT_EQ(Bounds(false), TRect(3, -2, 381, 258));

    doc.GetLayer(2)->locked = 1;
    EXPECT_EQ(Bounds(true), TRect(8, 3, 1, 1));
    grey.visible = 0;
    EXPECT_TRUE(Bounds(true).IsNull());
    doc.GetLayer(5)->store32.SetPixel(1, 1, 0xff000000u);
    EXPECT_TRUE(Bounds(true).IsNull());
    // With a layer that is no folder active the bounds are null, though it has a pixel.
    doc.SetActiveLayer(5);
    EXPECT_TRUE(Bounds(true).IsNull());
}

TEST_F(FolderContent, ActiveContentNeedsOneSelectedLayer)
{
    doc.GetLayer(1)->store32.SetPixel(10, 10, 0xff0000ffu);
    doc.SetActiveLayer(1);
    EXPECT_TRUE(doc.ActiveHasContent());
    EXPECT_TRUE(doc.ActiveHasEditableContent());
    doc.layers.SetSelected(5, true);
    doc.layers.SyncSelection();
    EXPECT_FALSE(doc.ActiveHasContent());
    EXPECT_FALSE(doc.ActiveHasEditableContent());
    doc.SetActiveLayer(1);
    // Locking the folder bars editing of the member inside it, yet its content still counts.
    doc.GetLayer(4)->locked = 1;
    EXPECT_TRUE(doc.ActiveHasContent());
    EXPECT_FALSE(doc.ActiveHasEditableContent());
    doc.SetActiveLayer(3);
    EXPECT_FALSE(doc.ActiveHasContent());
}

TEST_F(FolderContent, ClearAllLayerLevelsKeepsTheStores)
{
    CMangaLayer& colour = *doc.GetLayer(1);
    colour.store32.SetPixel(10, 10, 0xff0000ffu);
    colour.RebuildLevels();
    // The first level is half size, so pixel (10, 10) shows at (5, 5).
    EXPECT_NE(colour.levels32.levels[0]->GetPixel(5, 5), 0u);
    doc.ClearAllLayerLevels();
    EXPECT_EQ(colour.levels32.levels[0]->GetPixel(5, 5), 0u);
    EXPECT_EQ(colour.store32.GetPixel(10, 10), 0xff0000ffu);
}

}  // namespace document_content_test
} // namespace vorn
