/*
 * Checks what a document reports about its layer tree, which is a flat list from bottom to top
 * where members name their folder by id. The fixture builds the same six layers anew for its
 * tests; these change layer fields directly and then ask the document again. Walks up the parent
 * ids must end on missing ids and on cycles as well as on sound trees. Later cases build their own
 * tables for id repair, compositing through folders, clipping runs and link groups.
 */
#include "engine/document/manga_document.h"

#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace layer_tree_test {

using test::BuildLayers;

// 5 top-level layer (id 5)
// 4 folder F (id 9)
// 3   layer (id 3)
// 2   folder G (id 7)
// 1     layer (id 1)
// 0 top-level layer (id 0)
class LayerTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each row gives kind, id and parent id, with -1 for top level, and its place in the list
        // is its index. Ids and indexes differ: folder 9 is at index 4 and folder 7 at index 2, so
        // code that mixes the two up gives wrong answers here.
        BuildLayers(doc, {{kLayer32bpp, 0, -1},
                          {kLayer8bpp, 1, 7},
                          {kLayerFolder, 7, 9},
                          {kLayer1bpp, 3, 9},
                          {kLayerFolder, 9, -1},
                          {kLayer32bpp, 5, -1}});
    }
    CMangaLayer& L(int i) { return *doc.GetLayer(i); }
    CMangaDocument doc{nullptr, nullptr};
};

TEST_F(LayerTree, FolderWalksFollowParentIds)
{
    EXPECT_TRUE(test::TreeIsSound(doc));
    // The argument is an index. Nested members are included and the folder itself is not, so index
    // 4 yields 1, 2 and 3, with 1 reached through the inner folder.
    EXPECT_EQ(doc.ListFolderMembers(4), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(doc.ListFolderMembers(2), (std::vector<int>{1}));
    EXPECT_TRUE(doc.ListFolderMembers(3).empty());
    // The value -5 is no valid index, so a span that was never written would show. Unlike the
    // member list, the span ends on the folder's own row: 1 to 4.
    int first = -5;
    int last = -5;
    EXPECT_TRUE(doc.GetFolderSpan(4, &first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    EXPECT_FALSE(doc.GetFolderSpan(3, &first, &last));

    // A top-level layer has parent -1 and is its own root. Index 1 climbs two steps, to 2 and then
    // to 4, which gives depth 2 and root 4.
    const struct {
        int index;
        int depth;
        int parent;
        int root;
    } cases[] = {{0, 0, -1, 0}, {1, 2, 2, 4}, {2, 1, 4, 4}, {3, 1, 4, 4}, {4, 0, -1, 4}, {5, 0, -1, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(doc.GetLayerDepth(c.index), c.depth) << c.index;
        EXPECT_EQ(doc.GetParentIndex(c.index), c.parent) << c.index;
        EXPECT_EQ(doc.GetRootAncestorIndex(c.index), c.root) << c.index;
    }
    // The second argument is a folder id, not an index. The value -1 stands for the top level and
    // holds for nested layers too, but an index outside the list is false even then. Id 3 belongs
    // to a raster layer, so nothing is inside it.
    EXPECT_TRUE(doc.IsInsideFolder(1, 9));
    EXPECT_TRUE(doc.IsInsideFolder(1, 7));
    EXPECT_FALSE(doc.IsInsideFolder(3, 7));
    EXPECT_TRUE(doc.IsInsideFolder(0, -1));
    EXPECT_TRUE(doc.IsInsideFolder(1, -1));
    EXPECT_FALSE(doc.IsInsideFolder(1, 3));
    EXPECT_FALSE(doc.IsInsideFolder(17, -1));

    // Clipping is reported through the flag alone; the indent stays equal to the depth of 2.
    L(1).clipping = 1;
    bool clipped = false;
    EXPECT_EQ(doc.GetLayerIndent(1, &clipped), 2);
    EXPECT_TRUE(clipped);
}

TEST_F(LayerTree, MissingParentEndsTheWalk)
{
    // No layer has id 42, so the walk from index 3 breaks off at once. The depth reads 0 as for a
    // top-level layer, but root -1 and the failed top-level test tell the two apart. Such a layer
    // counts as hidden yet still editable, and folder 9 no longer lists it.
    L(3).parentId = 42;
    EXPECT_EQ(doc.GetLayerDepth(3), 0);
    EXPECT_EQ(doc.GetRootAncestorIndex(3), -1);
    EXPECT_FALSE(doc.IsInsideFolder(3, -1));
    EXPECT_FALSE(doc.IsVisibleInTree(3));
    EXPECT_TRUE(doc.IsEditableInTree(3));
    EXPECT_EQ(doc.ListFolderMembers(4), (std::vector<int>{1, 2}));
}

TEST_F(LayerTree, ParentCycleFromADamagedFileEnds)
{
    // Folder 9 now names folder 7 as its parent while 7 still names 9, so a plain walk up from
    // index 1 would go round for ever. Only lower limits are checked for depth and member count,
    // since the exact numbers depend on where the walk gives up. OpenParentFolders passes simply
    // by returning.
    L(4).parentId = 7;
    EXPECT_FALSE(doc.IsInsideFolder(0, 9));
    EXPECT_GE(doc.GetLayerDepth(1), 2);
    EXPECT_EQ(doc.GetRootAncestorIndex(1), -1);
    doc.OpenParentFolders(1);
    EXPECT_TRUE(doc.ListFolderMembers(4).size() >= 3);
}

TEST_F(LayerTree, VisibleRowsFollowOpenFolders)
{
    // Also checks that the two output lists stay the same length, since they are read as pairs.
    const auto rows = [this] {
        std::vector<CMangaLayer*> layers;
        std::vector<int> indexes;
        doc.ListVisibleRows(layers, indexes);
        EXPECT_EQ(layers.size(), indexes.size());
        return indexes;
    };
    // A closed folder keeps its own row and hides everything below it, however deep: the inner
    // folder is open or shut to no effect while index 4 is closed.
    L(4).folderOpen = 0;
    EXPECT_EQ(rows(), (std::vector<int>{0, 4, 5}));
    L(4).folderOpen = 1;
    L(2).folderOpen = 0;
    EXPECT_EQ(rows(), (std::vector<int>{0, 2, 3, 4, 5}));
    L(2).folderOpen = 1;
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(doc.AreAncestorsOpen(1));
    L(4).folderOpen = 0;
    EXPECT_FALSE(doc.AreAncestorsOpen(1));
    // Opening has to reach the whole chain above the layer, not just the nearest folder; here it
    // is the outer one that was closed.
    doc.OpenParentFolders(1);
    EXPECT_TRUE(L(4).folderOpen && L(2).folderOpen);
}

TEST(LayerTreeRows, VisibleRowsAreTheLayersWithEveryAncestorOpen)
{
    // Seeded trees of every shape a damaged file may hold: parents below
    // their members, missing ids, repeated ids and cycles.
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed, so each run builds the same trees and the round number
    // in a failure is enough to find the case again. The arithmetic is unsigned because its
    // wraparound is defined. Results lie in 0 to n - 1 and come from the upper bits.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int round = 0; round < 200; ++round) {
        CMangaDocument doc{nullptr, nullptr};
        const int count = 1 + next(40);
        std::vector<test::TLayerPlan> specs;
        // Ids and parents are drawn from count + 3 values, so with 5 layers they run from 0 to 7:
        // some repeat and some parents match no layer. A quarter of the draws put the layer at top
        // level.
        for (int i = 0; i < count; ++i)
            specs.push_back({next(3) == 0 ? kLayerFolder : kLayer32bpp, next(count + 3), next(4) == 0 ? -1 : next(count + 3)});
        BuildLayers(doc, specs);
        for (int i = 0; i < count; ++i)
            doc.GetLayer(i)->folderOpen = next(3) != 0;
        std::vector<CMangaLayer*> layers;
        std::vector<int> indexes;
        doc.ListVisibleRows(layers, indexes);
        // The expected rows come from asking about each layer by itself, in rising index order, so
        // both the choice of rows and their order are compared with the single pass.
        std::vector<int> expected;
        for (int i = 0; i < count; ++i)
            if (doc.AreAncestorsOpen(i))
                expected.push_back(i);
        ASSERT_EQ(indexes, expected) << "round " << round;
        ASSERT_EQ(layers.size(), indexes.size());
    }
}

TEST_F(LayerTree, TreeFlagsInheritFromAncestors)
{
    L(4).visible = 0;
    EXPECT_FALSE(doc.IsVisibleInTree(1));
    EXPECT_TRUE(doc.IsVisibleInTree(0));
    L(4).visible = 1;
    // A lock on the inner folder reaches index 1 but not its neighbour 3, and the locked folder
    // itself is not editable either.
    L(2).locked = 1;
    EXPECT_TRUE(doc.IsLockedInTree(1));
    EXPECT_FALSE(doc.IsLockedInTree(3));
    EXPECT_FALSE(doc.IsEditableInTree(1));
    EXPECT_FALSE(doc.IsEditableInTree(2));
    L(1).visible = 0;
    // The lock is lifted first, so that the layer's own hidden state is the only thing left that
    // could block editing.
    L(2).locked = 0;
    // A raster layer's own visibility is not part of the tree test.
    EXPECT_TRUE(doc.IsEditableInTree(1));
    // With lock and folders unchanged, the kind alone decides: a vector layer is not editable by
    // this test.
    L(1).kind = kLayerVector;
    EXPECT_FALSE(doc.IsEditableInTree(1));
    L(4).draft = 1;
    EXPECT_TRUE(doc.IsDraftInTree(1));
    EXPECT_FALSE(doc.IsDraftInTree(5));
    // Group membership is inherited like the other flags: index 1 has no group 2 of its own but
    // sits under a folder that has.
    L(4).group = 2;
    EXPECT_TRUE(doc.IsInGroup(1, 2));
    EXPECT_FALSE(doc.IsInGroup(0, 2));
}

TEST_F(LayerTree, SelectedFolderStandsForItsContents)
{
    // Only index 4 is flagged as selected; its members are added when the list is asked for.
    // Making index 2 active later drops both earlier selections, so only that folder and its one
    // member remain.
    doc.SetActiveLayer(4);
    EXPECT_EQ(doc.GetSelectedLayerIndices(), (std::vector<int>{1, 2, 3, 4}));
    doc.layers.SetSelected(0, true);
    EXPECT_EQ(doc.GetSelectedLayerIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
    doc.SetActiveLayer(2);
    EXPECT_EQ(doc.GetSelectedLayerIndices(), (std::vector<int>{1, 2}));
}

TEST_F(LayerTree, SetActiveLayerClampsAndSelectsOnlyIt)
{
    doc.layers.SetSelected(1, true);
    // An index out of range is clamped to the nearest end, -7 to 0 and 50 to 5, and the earlier
    // selection is cleared. An unknown id is different: it leaves the active layer as it was.
    doc.SetActiveLayer(-7);
    EXPECT_EQ(doc.ActiveIndex(), 0);
    EXPECT_EQ(test::SelectedFlags(doc), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    doc.SetActiveLayer(50);
    EXPECT_EQ(doc.ActiveIndex(), 5);
    EXPECT_EQ(test::SelectedFlags(doc), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    doc.SetActiveLayerById(7);
    EXPECT_EQ(doc.ActiveIndex(), 2);
    doc.SetActiveLayerById(1234);
    EXPECT_EQ(doc.ActiveIndex(), 2);

    // Index 0 joins the selected index 2. Since 0 is already selected, making it active keeps both
    // flags; index 3 is not selected, so making it active replaces the selection.
    doc.layers.SetSelected(0, true);
    doc.SetActiveLayerKeepSelection(0);
    EXPECT_EQ(doc.ActiveIndex(), 0);
    EXPECT_EQ(test::SelectedFlags(doc), (std::vector<int>{1, 0, 1, 0, 0, 0}));
    doc.SetActiveLayerKeepSelection(3);
    EXPECT_EQ(test::SelectedFlags(doc), (std::vector<int>{0, 0, 0, 1, 0, 0}));
}

TEST(LayerTreeEmpty, SetActiveLayerOnAnEmptyTableDoesNothing)
{
    CMangaDocument doc(nullptr, nullptr);
    // After a reset the document has a size but no layers, so there is no index to clamp to and
    // the active index must stay -1. RestoreActiveLayer still reports success.
    ASSERT_TRUE(doc.Reset(16, 16));
    doc.SetActiveLayer(0);
    doc.SetActiveLayer(-1);
    doc.SetActiveLayerKeepSelection(3);
    EXPECT_EQ(doc.ActiveIndex(), -1);
    EXPECT_EQ(doc.ActiveLayer(), nullptr);
    EXPECT_FALSE(doc.CanDeleteLayer());
    EXPECT_FALSE(doc.CanMergeDown());
    EXPECT_FALSE(doc.ActiveHasContent());
    EXPECT_FALSE(doc.ActiveHasEditableContent());
    EXPECT_FALSE(doc.ActiveIsLeafOrEmptyFolder());
    EXPECT_TRUE(doc.RestoreActiveLayer());
}

TEST(LayerIds, NextIdAndUniqueness)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(8, 8));
    EXPECT_EQ(doc.NextLayerId(), 1);
    EXPECT_EQ(doc.MaxLayerId(), 0);
    // The next id is one above the highest, 5 + 1, whatever the order in the list. Negative ids do
    // not pull it below 1, though a layer with id -4 can still be found by it.
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 5}, {kLayer32bpp, 2}});
    EXPECT_EQ(doc.NextLayerId(), 6);
    BuildLayers(doc, {{kLayer32bpp, -4}});
    EXPECT_EQ(doc.NextLayerId(), 1);
    EXPECT_EQ(doc.FindLayerById(-1), nullptr);
    EXPECT_EQ(doc.FindLayerIndexById(-4), 0);

    // The upper of two layers with id 3 is a folder; the member that named
    // the ambiguous id moves to top level.
    BuildLayers(doc, {{kLayer32bpp, 1, 3}, {kLayer32bpp, 3}, {kLayerFolder, 3}});
    // The lower holder keeps id 3 and the upper gets 4, one above the highest. Id 3 would now name
    // a raster layer, which cannot be the member's parent, hence -1.
    doc.MakeLayerIdsUnique();
    EXPECT_EQ(test::Ids(doc), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(test::Parents(doc), (std::vector<int>{-1, -1, -1}));
}

TEST(LayerComposition, CompositeFolderMultipliesPassThroughOpacity)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 1, 2}, {kLayerFolder, 2, 3}, {kLayerFolder, 3, -1}});
    // The search from index 0 passes over folder 1 and takes its alpha along, 255 * 128 / 255 =
    // 128, then stops at folder 2 because that one blends normally.
    doc.GetLayer(1)->alpha = 128;
    doc.GetLayer(2)->mode = kBlendNormal;
    bool visible = true;
    int opacity = 255;
    EXPECT_EQ(doc.FindCompositeFolder(0, &visible, &opacity), 2);
    EXPECT_EQ(opacity, 128);
    EXPECT_TRUE(visible);
    doc.GetLayer(1)->visible = 0;
    doc.GetLayer(2)->mode = kBlendThrough;
    // Set back to 255 so that a result of 128 has to come from this call. With both folders passed
    // through there is no composite folder, but the hidden state and opacity met on the way are
    // still reported.
    opacity = 255;
    EXPECT_EQ(doc.FindCompositeFolder(0, &visible, &opacity), -1);
    EXPECT_FALSE(visible);
    EXPECT_EQ(opacity, 128);
}

TEST(LayerComposition, ClipBaseAndGroupTop)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}, {kLayer32bpp, 2}, {kLayer32bpp, 3}, {kLayer32bpp, 4}});
    // Indexes 1 to 3 form one clipped run on base 0, and index 4 above it is not clipped.
    for (int i = 1; i <= 3; ++i)
        doc.GetLayer(i)->clipping = 1;
    bool found = false;
    EXPECT_EQ(doc.FindClipBase(3, &found), 0);
    EXPECT_TRUE(found);
    // The flag tells two kinds of -1 apart: index 4 needs no base, so it stays true, while a
    // clipped run with nothing unclipped beneath it, as set up further down, gives false.
    EXPECT_EQ(doc.FindClipBase(4, &found), -1);
    EXPECT_TRUE(found);
    // Only the top layer of the run gets the base; index 2 has another clipped layer above it and
    // yields -1.
    EXPECT_EQ(doc.FindClipGroupBase(doc.GetLayer(3), 3), 0);
    EXPECT_EQ(doc.FindClipGroupBase(doc.GetLayer(2), 2), -1);
    EXPECT_EQ(doc.FindClipGroupBase(doc.GetLayer(4), 4), -1);
    EXPECT_TRUE(doc.HasClippedLayersAbove(0));
    EXPECT_FALSE(doc.HasClippedLayersAbove(3));
    EXPECT_FALSE(doc.HasClippedLayersAbove(4));
    TRect* rect = nullptr;
    EXPECT_EQ(doc.GetClipBaseBuffer(3, &rect, 5), doc.GetLayer(0)->GetClipBuffer(5));
    EXPECT_EQ(rect, doc.GetLayer(0)->GetClipBufferRect(5));

    doc.GetLayer(0)->clipping = 1;
    EXPECT_EQ(doc.FindClipBase(3, &found), -1);
    EXPECT_FALSE(found);

    // A negative slot lands on slot 0, and the mark reaches both the folder and the clip buffers
    // of that slot without touching slot 1.
    doc.MarkSlotBuffersDirty(-2);
    EXPECT_TRUE(doc.GetLayer(4)->IsFolderSlotDirty(0));
    EXPECT_TRUE(doc.GetLayer(4)->IsClipSlotDirty(0));
    EXPECT_FALSE(doc.GetLayer(4)->IsClipSlotDirty(1));
}

TEST(LayerLinks, ToggleMakesAndDissolvesGroups)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}, {kLayer32bpp, 2}, {kLayer32bpp, 3}});
    doc.GetLayer(0)->group = 4;
    doc.GetLayer(1)->group = 4;
    doc.SetActiveLayer(3);
    // Group 4 is in use, so the new pair gets 5. A second toggle dissolves the pair, setting both
    // layers to -1, and leaves group 4 alone.
    doc.ToggleLinkWithActive(2);
    EXPECT_EQ(doc.GetLayer(2)->group, 5);
    EXPECT_EQ(doc.GetLayer(3)->group, 5);
    doc.ToggleLinkWithActive(2);
    EXPECT_EQ(doc.GetLayer(2)->group, -1);
    EXPECT_EQ(doc.GetLayer(3)->group, -1);
    EXPECT_EQ(doc.GetLayer(0)->group, 4);

    // Folders cannot be linked, and toggling the active layer with itself changes nothing.
    doc.GetLayer(2)->kind = kLayerFolder;
    EXPECT_FALSE(doc.CanLinkWithActive(2));
    doc.ToggleLinkWithActive(2);
    EXPECT_EQ(doc.GetLayer(2)->group, -1);
    doc.ToggleLinkWithActive(3);
    EXPECT_EQ(doc.GetLayer(3)->group, -1);
}

}  // namespace layer_tree_test
} // namespace vorn
