// Merging the whole layer stack into its composite.
#include "engine/edit/merge_all_layers.h"

#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace merge_all_layers_test {

using test::BuildLayers;

// Bottom to top: A, folder F holding B and C, hidden H, draft D, text T,
// folder E holding only the hidden G.
class MergeAll : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    void SetUp() override
    {
        // Each entry is kind, id and parent id, with -1 for the top level; a folder follows its
        // members. The size of 150 x 140 goes past one 128-pixel tile both ways.
        BuildLayers(doc,
                    {{kLayer32bpp, 1, -1},
                     {kLayer32bpp, 2, 10},
                     {kLayer8bpp, 3, 10},
                     {kLayerFolder, 10, -1},
                     {kLayer32bpp, 4, -1},
                     {kLayer32bpp, 5, -1},
                     {kLayer32bpp, 6, -1},
                     {kLayer32bpp, 7, 11},
                     {kLayerFolder, 11, -1}},
                    150, 140);
        doc.GetLayer(0)->store32.FillRect(0, 0, 100, 100, 0xff0000ffu);
        doc.GetLayer(1)->store32.FillRect(50, 50, 100, 80, 0x8000ff00u);
        // This blend mode and the folder's own below make the result depend on how the layers are
        // combined, not just on which ones are taken.
        doc.GetLayer(1)->mode = 2;
        doc.GetLayer(2)->store8.FillRect(10, 60, 30, 30, 200);
        doc.GetLayer(3)->mode = 7;
        // Opaque white over the whole store, so a hidden layer merged by mistake would show at
        // once.
        doc.GetLayer(4)->store32.Fill(0xffffffffu);
        doc.GetLayer(4)->visible = 0;
        doc.GetLayer(5)->store32.Fill(0xffff0000u);
        doc.GetLayer(5)->draft = 1;
        // Turned into a text layer after the build; its one pixel at (5, 5) lies over the blue of
        // the bottom layer, where it tells whether text was merged.
        doc.GetLayer(6)->kind = kLayerText;
        doc.GetLayer(6)->store32.SetPixel(5, 5, 0xff00ffffu);
        doc.GetLayer(7)->visible = 0;
    }
    // Compares within the size of the wanted image and stops after five differences, so that a
    // wrong merge does not flood the log.
    void ExpectStoreEquals(const TiledImage32& store, const TiledImage32& want)
    {
        int bad = 0;
        for (int y = 0; y < want.height && bad < 5; ++y)
            for (int x = 0; x < want.width && bad < 5; ++x)
                if (store.GetPixel(x, y) != want.GetPixel(x, y))
                    ADD_FAILURE() << "at " << x << "," << y << " " << ++bad;
    }
};

TEST_F(MergeAll, OneLayerEqualToTheComposite)
{
    TFlattenOptions options;
    options.composite.background = 0;
    TiledImage32 want;
    ASSERT_TRUE(want.Resize(150, 140));
    // Composited before the merge, which replaces the layers this picture is made from.
    doc.compositor->CompositeToTiled(want, options.composite);
    ASSERT_TRUE(MergeAllLayers(doc, nullptr, options));
    ASSERT_EQ(doc.LayerCount(), 1) << "hidden layers are dropped too";
    EXPECT_EQ(doc.GetLayer(0)->kind, kLayer32bpp);
    ExpectStoreEquals(doc.GetLayer(0)->store32, want);
}

TEST_F(MergeAll, PreservingKeepsWhatWasNotMerged)
{
    TFlattenOptions options;
    options.composite.background = 0;
    // The same options drive the expected picture and the merge, so text is missing from both and
    // its layer has to be kept.
    options.composite.excludeText = true;
    options.preserveUnmerged = true;
    TiledImage32 want;
    ASSERT_TRUE(want.Resize(150, 140));
    doc.compositor->CompositeToTiled(want, options.composite);
    ASSERT_TRUE(MergeAllLayers(doc, nullptr, options));
    // The new bottom layer, then H, D, T, and E with its hidden G; F went
    // with its members, and so did the old bottom layer.
    ASSERT_EQ(doc.LayerCount(), 6);
    // The new layer's id is read from the document because the test does not fix its value; the
    // kept layers must retain their ids and order.
    EXPECT_EQ(test::Ids(doc), (std::vector<int>{doc.GetLayer(0)->id, 4, 5, 6, 7, 11}));
    // The hidden G still names folder 11 as its parent, so the folder structure survives the
    // merge.
    EXPECT_EQ(test::Parents(doc), (std::vector<int>{-1, -1, -1, -1, 11, -1}));
    EXPECT_EQ(doc.ActiveIndex(), 0);
    ExpectStoreEquals(doc.GetLayer(0)->store32, want);
}

TEST_F(MergeAll, FullTableWithPreservingChangesNothing)
{
    // Fills the table to its limit, giving the added layers ids from 109 up, clear of those built
    // above.
    for (int i = doc.LayerCount(); i < kMaxLayerCount; ++i) {
        CMangaLayer* layer = doc.layers.AppendNew();
        ASSERT_NE(layer, nullptr);
        layer->document = &doc;
        layer->id = 100 + i;
    }
    TFlattenOptions options;
    options.preserveUnmerged = true;
    // Preserving needs a place for the new layer beside those it keeps, so a full table makes the
    // merge refuse.
    EXPECT_FALSE(MergeAllLayers(doc, nullptr, options));
    EXPECT_EQ(doc.LayerCount(), kMaxLayerCount);
}

} // namespace merge_all_layers_test
} // namespace vorn
