/*
 * Checks where layers land in a document's layer table when they are added, deleted or duplicated,
 * and which layer is active and selected afterwards. The table is flat: index 0 is the bottom, and
 * a folder stands above its members, which name it by id and not by index. A test lays out a table
 * from kind, id and parent id (-1 for top level), sets the active layer and perhaps selects more,
 * makes the edit, then compares indexes, ids and parents. TreeIsSound is asked after most edits,
 * since an insertion at a wrong index can part a folder from its members.
 */
#include "engine/document/manga_document.h"

#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace layer_add_delete_test {

using test::BuildLayers;
using test::Ids;
using test::Parents;
using test::SelectedFlags;
using test::TreeIsSound;

// The new layer takes the index just above the active one, 2, and so pushes the folder up to 3
// while staying below it as a member. The closed folder is opened by the insertion.
TEST(AddLayer, IntoTheFolderOfTheActiveLayer)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 5}, {kLayerFolder, 5}});
    doc.GetLayer(2)->folderOpen = 0;
    doc.SetActiveLayer(1);
    int index = -1;
    CMangaLayer* layer = doc.AddLayer32(&index, true);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(doc.GetLayer(2), layer);
    EXPECT_EQ(layer->parentId, 5);
    // A new id is one above the highest in the table, here the folder's 5. The number in the name
    // is one more than the id, hence Layer7 for id 6.
    EXPECT_EQ(layer->id, 6);
    EXPECT_EQ(layer->name, L"Layer7");
    EXPECT_EQ(layer->kind, kLayer32bpp);
    EXPECT_EQ(layer->document, &doc);
    EXPECT_EQ(layer->store32.width, doc.width);
    EXPECT_TRUE(doc.GetLayer(3)->folderOpen);
    EXPECT_EQ(doc.ActiveIndex(), 2);
    EXPECT_EQ(SelectedFlags(doc), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_TRUE(TreeIsSound(doc));
}

TEST(AddLayer, IntoAnOpenFolderGoesDirectlyBelowIt)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 5}, {kLayerFolder, 5}, {kLayerFolder, 6}});

    // An open folder that is itself active takes the new layer as its topmost member: the layer
    // gets the folder's old index and the folder moves up by one.
    doc.SetActiveLayer(2);
    int index = -1;
    ASSERT_NE(doc.AddLayer1(&index, true), nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(doc.GetLayer(2)->kind, kLayer1bpp);
    EXPECT_EQ(doc.GetLayer(2)->parentId, 5);

    // The folder with id 5 is now at 3. It has members, so a new folder goes into it as well,
    // unlike the empty folder tried next.
    doc.SetActiveLayer(3);
    ASSERT_NE(doc.AddFolder(&index, true), nullptr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(doc.GetLayer(3)->kind, kLayerFolder);
    EXPECT_EQ(doc.GetLayer(3)->mode, kBlendThrough);
    EXPECT_EQ(doc.GetLayer(3)->parentId, 5);
    EXPECT_EQ(doc.GetLayer(3)->name, L"Folder" + std::to_wstring(doc.GetLayer(3)->id + 1));

    // The open but empty folder (id 6, now at 5) takes no new folder: the
    // new one goes beside it.
    doc.SetActiveLayer(5);
    ASSERT_NE(doc.AddFolder(&index, true), nullptr);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(doc.GetLayer(6)->parentId, -1);
    // A raster layer does go into it.
    doc.SetActiveLayer(5);
    ASSERT_NE(doc.AddLayer32(&index, true), nullptr);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(doc.GetLayer(5)->parentId, 6);
    EXPECT_TRUE(TreeIsSound(doc));
}

// A closed folder takes nothing in when it is the active layer. The new layer goes beside it, at
// the index above, with the same parent (id 3), and the folder stays closed.
TEST(AddLayer, AboveAClosedFolderInsideItsParent)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0, 2}, {kLayerFolder, 2, 3}, {kLayerFolder, 3}});
    doc.GetLayer(1)->folderOpen = 0;
    doc.SetActiveLayer(1);
    int index = -1;
    CMangaLayer* layer = doc.AddLayer8(&index, true, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(layer->parentId, 3);
    EXPECT_EQ(layer->kind, kLayer8bpp);
    EXPECT_FALSE(doc.GetLayer(1)->folderOpen);
    EXPECT_TRUE(TreeIsSound(doc));
}

TEST(AddLayer, OutsideFoldersGoesAboveTheOutermostFolder)
{
    CMangaDocument doc(nullptr, nullptr);
    // 0 in G (id 7) in F (id 9); 2 beside G in F; 4 at top level.
    BuildLayers(doc, {{kLayer32bpp, 1, 7}, {kLayerFolder, 7, 9}, {kLayer32bpp, 3, 9}, {kLayerFolder, 9},
                      {kLayer32bpp, 4}});
    // The active layer lies two folders deep. Without the wish to go into a folder, the new layer
    // must clear F at index 3, the outermost one, so it gets index 4 and pushes the old top layer
    // to 5.
    doc.SetActiveLayer(0);
    int index = -1;
    CMangaLayer* layer = doc.AddLayer32(&index, false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(layer->parentId, -1);
    EXPECT_TRUE(TreeIsSound(doc));

    // Deleting the folder takes exactly its own contents.
    doc.DeleteLayer(3);
    // F's members lie at 0 to 2, those of G included, so deleting index 3 removes four layers. The
    // added layer sat directly above F and must survive.
    EXPECT_EQ(Ids(doc), (std::vector<int>{layer->id, 4}));
    EXPECT_TRUE(TreeIsSound(doc));
}

TEST(AddLayer, AtActiveGoesUnderTheActiveLayerAtTopLevel)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 5}, {kLayer32bpp, 2, 5}, {kLayerFolder, 5},
                      {kLayer32bpp, 6}});
    int index = -1;
    // At top level the new layer takes the active layer's own index and pushes that one up to 5.
    doc.SetActiveLayer(4);
    ASSERT_NE(doc.AddLayer32(&index, false, true), nullptr);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(doc.GetLayer(4)->parentId, -1);
    EXPECT_EQ(doc.ActiveIndex(), 4);

    // The active layer is now inside a folder that covers indexes 1 to 3. Index 2 would put a
    // top-level layer among the folder's members, so the new one goes below the lowest member, at
    // 1.
    doc.SetActiveLayer(2);
    ASSERT_NE(doc.AddLayer32(&index, false, true), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(doc.GetLayer(1)->parentId, -1);
    EXPECT_TRUE(TreeIsSound(doc));

    // With no active layer to go under, both placement wishes are void and the layer gets index 0.
    CMangaDocument empty(nullptr, nullptr);
    ASSERT_TRUE(empty.Reset(8, 8));
    ASSERT_NE(empty.AddLayer32(&index, true, true), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(empty.ActiveIndex(), 0);
}

TEST(AddLayer, KindsNamesAndIds)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}, {kLayer32bpp, 2}, {kLayer32bpp, 3}, {kLayer32bpp, 4}});
    int index = -1;
    const CMangaLayer* plain = doc.AddLayer32(&index, true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->id, 5);
    EXPECT_EQ(plain->name, L"Layer6");

    // The last argument of AddLayer8 chooses the variant: 1 makes a mask (maskingType 0), 2 a
    // stencil (maskingType 1). Both are 8-bit layers with masking set and differ in maskingType
    // and name. Ids and name numbers run on across the kinds.
    const CMangaLayer* mask = doc.AddLayer8(&index, true, 1);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->name, L"Mask7");
    EXPECT_EQ(mask->masking, 1);
    EXPECT_EQ(mask->maskingType, 0);

    const CMangaLayer* stencil = doc.AddLayer8(&index, true, 2);
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->name, L"Stencil8");
    EXPECT_EQ(stencil->kind, kLayer8bpp);
    EXPECT_EQ(stencil->masking, 1);
    EXPECT_EQ(stencil->maskingType, 1);

    // The scratch is given a size of its own before the vector layer is added. The layer's preview
    // must still come out as wide as the page, at scale 1.
    doc.previewScratch->Resize(300, 200);
    const CMangaLayer* vector = doc.AddVectorLayer(&index, true);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->kind, kLayerVector);
    EXPECT_EQ(vector->name, L"Layer9");
    EXPECT_DOUBLE_EQ(doc.previewScale, 1.0);
    EXPECT_EQ(vector->vectorPreview.width, doc.width);

    const CMangaLayer* text = doc.AddTextLayer(&index, true);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->kind, kLayerText);
    EXPECT_EQ(text->store32.width, doc.width);
    EXPECT_EQ(text->GetWidth(), doc.width);
    EXPECT_TRUE(TreeIsSound(doc));
}

TEST(AddLayer, EmptyTableTakesTheFirstLayer)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(20, 10));
    int index = -1;
    CMangaLayer* layer = doc.AddLayer1(&index, true);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(index, 0);
    // The first id in an empty table is 1, not 0, the same as after a single layer with id 0.
    EXPECT_EQ(layer->id, 1);
    EXPECT_EQ(layer->parentId, -1);
    EXPECT_EQ(doc.ActiveIndex(), 0);
    EXPECT_TRUE(doc.layers.IsSelected(0));
}

TEST(AddLayer, FullTableRefusesEveryInsertion)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(16, 16, kLayer32bpp));
    int index = -1;
    // Create has already made one layer, so the count starts at 1 and the last pass fills the
    // table.
    for (int n = 1; n < kMaxLayerCount; ++n)
        ASSERT_NE(doc.AddLayer32(&index, false), nullptr) << n;
    EXPECT_EQ(doc.LayerCount(), kMaxLayerCount);
    EXPECT_FALSE(doc.CanAddLayer());
    EXPECT_FALSE(doc.CanDuplicate());
    doc.SetActiveLayer(500);
    doc.layers.SetSelected(3, true);

    // A refused insertion returns null and leaves the index it was given untouched, so the -1 set
    // here must still be there. The table and its list of selected flags must keep their equal
    // length too.
    index = -1;
    EXPECT_EQ(doc.AddLayer32(&index, true), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(doc.AddFolder(&index, true), nullptr);
    EXPECT_EQ(doc.InsertBackgroundLayer(0xff000000u), nullptr);
    EXPECT_EQ(doc.InsertLayerCopy(2, doc.GetLayer(2)), nullptr);
    EXPECT_EQ(doc.DuplicateActive(&index), nullptr);
    EXPECT_EQ(doc.LayerCount(), kMaxLayerCount);
    EXPECT_EQ(doc.layers.selected.count, kMaxLayerCount);
    EXPECT_EQ(doc.ActiveIndex(), 500);
    // Layer 3 was selected beside 500 before the refused calls. The active layer outlasts them,
    // but the wider selection does not: 500 alone is left selected.
    EXPECT_EQ(doc.layers.SelectedCount(), 1);
    EXPECT_TRUE(doc.layers.IsSelected(500));
    EXPECT_EQ(doc.NextLayerId(), kMaxLayerCount);

    // One free place is enough for adding to work again.
    doc.DeleteLayer(500);
    EXPECT_TRUE(doc.CanAddLayer());
    EXPECT_NE(doc.AddLayer32(&index, true), nullptr);
    EXPECT_TRUE(TreeIsSound(doc));
}

TEST(AddLayer, BackgroundLayerGoesToTheBottom)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(200, 130, kLayer32bpp));
    CMangaLayer* bg = doc.InsertBackgroundLayer(0xffabcdefu);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(doc.GetLayer(0), bg);
    EXPECT_EQ(bg->kind, kLayer1bpp);
    EXPECT_EQ(bg->name, L"BG");
    EXPECT_EQ(bg->color, 0xffabcdefu);
    EXPECT_EQ(bg->id, 1);
    // The far corner reads 1 although tile (1, 1) was never allocated: the page is covered by the
    // store's fill value, not by painted tiles. The colour itself is kept on the layer.
    EXPECT_EQ(bg->store1.GetPixel(199, 129), 1);
    EXPECT_EQ(bg->store1.FindTile(1, 1), nullptr);
    EXPECT_EQ(doc.ActiveIndex(), 0);
}

// The folder at 6 goes with its members at 3 to 5, four layers in all. The active index stays 6 if
// the shorter table still has it, otherwise it falls to the last layer. Of 12 layers 8 remain, and
// index 6 is id 10; of 8 layers 4 remain, and the last, index 3, is id 7.
TEST(DeleteLayer, FolderGoesWithItsContents)
{
    const struct {
        int count;
        int activeAfter;
        int activeIdAfter;
    } cases[] = {{8, 3, 7}, {12, 6, 10}};
    for (const auto& c : cases) {
        std::vector<test::TLayerPlan> plans;
        for (int i = 0; i < c.count; ++i)
            plans.push_back({i == 6 ? kLayerFolder : kLayer32bpp, i, i >= 3 && i <= 5 ? 6 : -1});
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, plans);
        doc.SetActiveLayer(6);
        doc.DeleteLayer(6);
        EXPECT_EQ(doc.LayerCount(), c.count - 4);
        EXPECT_EQ(doc.ActiveIndex(), c.activeAfter) << c.count;
        EXPECT_EQ(doc.ActiveLayer()->id, c.activeIdAfter) << c.count;
        EXPECT_EQ(doc.layers.SelectedCount(), 1);
        EXPECT_EQ(doc.FindLayerIndexById(3), -1);
        EXPECT_TRUE(TreeIsSound(doc));
    }
}

TEST(DeleteLayer, PlainLayersAndTheLastOne)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}, {kLayer32bpp, 2}});
    doc.SetActiveLayer(1);
    doc.DeleteLayer(1);
    EXPECT_EQ(Ids(doc), (std::vector<int>{0, 2}));
    EXPECT_EQ(doc.ActiveIndex(), 1);
    doc.DeleteLayer(1);
    EXPECT_EQ(doc.ActiveIndex(), 0);
    // An index beyond the table is ignored.
    doc.DeleteLayer(7);
    EXPECT_EQ(doc.LayerCount(), 1);
    // DeleteLayer does not hold back the last layer: the table becomes empty and the active index
    // -1. Callers that need a layer to remain must ask CanDeleteLayer first.
    doc.DeleteLayer(0);
    EXPECT_EQ(doc.LayerCount(), 0);
    EXPECT_EQ(doc.ActiveIndex(), -1);
    EXPECT_EQ(doc.layers.selected.count, 0);
}

TEST(DeleteLayer, SelectedLayersAndFolderContents)
{
    CMangaDocument doc(nullptr, nullptr);
    // Layer 4 names layer 3 as its folder although 3 is no folder, as a
    // damaged file may have it.
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}, {kLayer32bpp, 2}, {kLayer32bpp, 3}, {kLayer32bpp, 4, 3}});
    doc.SetActiveLayer(3);
    doc.layers.SetSelected(1, true);
    doc.DeleteSelectedLayers();
    // Layer 4 stays, because only a real folder takes its members along. Its parent id is reset to
    // -1, or it would name a layer that is gone.
    EXPECT_EQ(Ids(doc), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(Parents(doc), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(doc.layers.SelectedCount(), 1);
    EXPECT_TRUE(TreeIsSound(doc));

    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 3}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3}, {kLayer32bpp, 4}});
    doc.SetActiveLayer(3);
    doc.layers.SetSelected(4, true);
    doc.DeleteSelectedLayers();
    // Layers 1 and 2 were not selected but go with their folder, so only the bottom layer is left.
    EXPECT_EQ(Ids(doc), (std::vector<int>{0}));
    EXPECT_EQ(doc.ActiveIndex(), 0);

    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 2}, {kLayerFolder, 2}});
    doc.SetActiveLayer(2);
    doc.layers.SetSelected(0, true);
    doc.DeleteSelectedLayers();
    // Two layers are selected, but with the folder's member they make up the whole table. Unlike
    // DeleteLayer, this call then deletes nothing.
    EXPECT_EQ(doc.LayerCount(), 3);
}

// The copy goes directly above its original and below their folder, which moves to 3. Its pixels,
// kind and parent are the original's; the id is new (2 + 1 = 3), and the name is kept instead of
// being numbered.
TEST(DuplicateLayer, ActiveLeafGetsANewIdAndTheSameName)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer8bpp, 1, 2}, {kLayerFolder, 2}});
    doc.GetLayer(1)->name = L"Ink";
    doc.GetLayer(1)->store8.SetPixel(3, 4, 99);
    doc.SetActiveLayer(1);
    int index = -1;
    CMangaLayer* copy = doc.DuplicateActive(&index);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(doc.GetLayer(2), copy);
    EXPECT_EQ(copy->id, 3);
    EXPECT_EQ(copy->name, L"Ink");
    EXPECT_EQ(copy->parentId, 2);
    EXPECT_EQ(copy->kind, kLayer8bpp);
    EXPECT_EQ(copy->store8.GetPixel(3, 4), 99);
    EXPECT_EQ(copy->document, &doc);
    EXPECT_EQ(doc.ActiveIndex(), 2);
    EXPECT_TRUE(TreeIsSound(doc));
}

TEST(DuplicateLayer, FolderCopiesFormTheirOwnTree)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 8, 6}, {kLayer32bpp, 3, 5}, {kLayer32bpp, 4, 5}, {kLayerFolder, 5, 6},
                      {kLayerFolder, 6}});
    doc.SetActiveLayer(3);
    int index = -1;
    CMangaLayer* copy = doc.DuplicateActive(&index);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(doc.GetLayer(6), copy);
    // The copies get ids 9, 10 and 11 from the bottom up, since the highest id, 8, belongs to the
    // bottom layer. The copied members name the copied folder, 11, while that folder keeps the
    // original's parent, 6. The returned index is the folder copy's, the top of the new block.
    EXPECT_EQ(Ids(doc), (std::vector<int>{8, 3, 4, 5, 9, 10, 11, 6}));
    EXPECT_EQ(Parents(doc), (std::vector<int>{6, 5, 5, 6, 11, 11, 6, -1}));
    EXPECT_EQ(doc.ActiveIndex(), 6);
    EXPECT_EQ(doc.layers.SelectedCount(), 1);
    EXPECT_TRUE(TreeIsSound(doc));
}

TEST(DuplicateLayer, SelectedLayersLandAboveTheTopmost)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 2}, {kLayerFolder, 2}, {kLayer32bpp, 3}, {kLayer32bpp, 4}});
    doc.SetActiveLayer(4);
    doc.layers.SetSelected(1, true);
    doc.DuplicateSelectedLayers();
    // Copies 5 and 6 come from layers 1 and 4. The copy of 1 does not join its original's folder:
    // it takes the parent of the topmost selected layer, here top level. The uppermost copy
    // becomes active and the only one selected.
    EXPECT_EQ(Ids(doc), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Parents(doc), (std::vector<int>{-1, 2, -1, -1, -1, -1, -1}));
    EXPECT_EQ(doc.ActiveIndex(), 6);
    EXPECT_EQ(doc.layers.SelectedCount(), 1);

    // A selected folder is copied with its member, the copies forming their
    // own tree inside the topmost layer's folder.
    BuildLayers(doc, {{kLayer32bpp, 0, 3}, {kLayer32bpp, 1, 2}, {kLayerFolder, 2, 3}, {kLayerFolder, 3}});
    doc.SetActiveLayer(2);
    doc.layers.SetSelected(0, true);
    doc.DuplicateSelectedLayers();
    EXPECT_EQ(Ids(doc), (std::vector<int>{0, 1, 2, 4, 5, 6, 3}));
    EXPECT_EQ(Parents(doc), (std::vector<int>{3, 2, 3, 3, 6, 3, -1}));
    EXPECT_TRUE(TreeIsSound(doc));
}

// Adds of every kind, with and without folders, deletes and duplicates in
// a seeded random order: the tree rules hold after every step.
TEST(LayerEdits, RandomSequenceKeepsTheTreeSound)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(40, 30, kLayer32bpp));
    // The seed is fixed, so a failing step fails again on the next run. The raw numbers are
    // reduced with % because the standard fixes the engine's output but not that of its
    // distributions.
    std::mt19937 random(20261212);
    for (int step = 0; step < 1500; ++step) {
        const int count = doc.LayerCount();
        if (count > 0)
            doc.SetActiveLayer(static_cast<int>(random() % static_cast<unsigned>(count)));
        // Open and closed folders send new layers to different places, so the active folder's
        // state is flipped now and then.
        if (CMangaLayer* active = doc.ActiveLayer(); active && active->IsFolder() && random() % 3 == 0)
            active->folderOpen = active->folderOpen ? 0 : 1;
        const bool intoFolder = random() % 4 != 0;
        int index = -1;
        switch (random() % 10) {
        case 0:
        case 1:
            (void)doc.AddFolder(&index, intoFolder);
            break;
        case 2:
            (void)doc.AddLayer32(&index, intoFolder);
            break;
        case 3:
            (void)doc.AddLayer8(&index, intoFolder, static_cast<int>(random() % 3));
            break;
        case 4:
            (void)doc.AddLayer32(&index, false, true);
            break;
        case 5:
            // DeleteLayer would empty the table, and the checks after the switch need at least one
            // layer.
            if (doc.CanDeleteLayer())
                doc.DeleteLayer(doc.ActiveIndex());
            break;
        case 6:
            // The second pick may hit the active layer again, which leaves a single layer
            // selected. Both cases are wanted.
            if (count > 1)
                doc.layers.SetSelected(static_cast<int>(random() % static_cast<unsigned>(count)), true);
            doc.DeleteSelectedLayers();
            break;
        case 7:
            if (doc.CanDuplicate())
                (void)doc.DuplicateActive(&index);
            break;
        case 8:
            if (count > 1)
                doc.layers.SetSelected(static_cast<int>(random() % static_cast<unsigned>(count)), true);
            if (doc.CanDuplicate())
                doc.DuplicateSelectedLayers();
            break;
        default:
            (void)doc.AddLayer1(&index, intoFolder);
            break;
        }
        ASSERT_TRUE(TreeIsSound(doc)) << "step " << step;
        ASSERT_GE(doc.LayerCount(), 1);
        ASSERT_GE(doc.layers.SelectedCount(), 1);
        // Whatever the edit did, the active layer must be among the selected ones.
        ASSERT_TRUE(doc.layers.IsSelected(doc.ActiveIndex()));
        // Keeps the table small, so that steps stay quick and a full table does not turn the later
        // adds into refusals. Deleting from the top may remove a folder with its members, so the
        // count can fall below 20 in one go.
        if (doc.LayerCount() > 120) {
            doc.SetActiveLayer(0);
            while (doc.LayerCount() > 20 && doc.CanDeleteLayer())
                doc.DeleteLayer(doc.LayerCount() - 1);
        }
    }
}

}  // namespace layer_add_delete_test
} // namespace vorn
