/*
 * Runs the commands that move, step and gather layers, from the bare block move on a table up to a
 * random walk over a nested tree. A command case lays out a flat table from bottom to top, chooses
 * the active and selected layers, runs the command through the fixture's context and reads back
 * ids, parent ids and history. In the plans a folder stands above its members, so position and
 * parentId both describe the nesting and a command has to keep the two in step. The active and
 * selected layers must be set before the command, since they decide what it moves.
 */
#include "edit_fixture.h"

#include "engine/document/document_fixture.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_table_order.h"
#include "engine/history/undo_redo_step.h"
#include "platform/random15.h"

#include <algorithm>

namespace vorn::test {
namespace layer_order_commands_test {

class LayerOrderTest : public EditFixture {
protected:
    // Bottom to top: 0 (id 10), folder 1 (id 11) holding 2 (id 12) and
    // folder 3 (id 13, holding 4 id 14) ... as planned by the case.
    void Build(const std::vector<TLayerPlan>& plans)
    {
        // Leaves the topmost layer active, so a case about another layer has to choose it after
        // this call.
        BuildLayers(*doc, plans, kDocW, kDocH);
        doc->SetActiveLayer(doc->LayerCount() - 1);
    }
};

TEST(LayerTableOrder, MoveBlockFollowsTheDestinationRule)
{
    // The destination counts in the table as it is before the block is taken out. Moving 1 and 2
    // to 4 leaves 0, 3, 4, 5 and puts the block back at 4 - 2 = 2, giving 0, 3, 1, 2, 4, 5;
    // current is then the block's last entry, 3.
    struct {
        int destination;
        int start;
        int length;
        bool moved;
        std::vector<int> order;
        int current;
    } const cases[] = {
        {0, 3, 2, true, {3, 4, 0, 1, 2, 5}, 1},    // down to the bottom
        {6, 1, 2, true, {0, 3, 4, 5, 1, 2}, 5},    // up to the top
        {4, 1, 2, true, {0, 3, 1, 2, 4, 5}, 3},    // ends at destination - length
        {3, 1, 2, true, {0, 1, 2, 3, 4, 5}, 2},    // just above itself: stays
        {1, 1, 2, false, {0, 1, 2, 3, 4, 5}, -1},  // destination equals start
        {7, 1, 2, false, {0, 1, 2, 3, 4, 5}, -1},  // destination past the top
        {0, 5, 2, false, {0, 1, 2, 3, 4, 5}, -1},  // block past the end
    };
    for (const auto& c : cases) {
        TSelectableList<int> table(16);
        // Each entry holds its starting index, so the order read back tells where each one came
        // from.
        for (int i = 0; i < 6; ++i) {
            *table.InsertNew(-1) = i;
        }
        // Only the first entry of the block is flagged, which lets the flag be looked for apart
        // from current, the block's last entry.
        table.SetSelected(c.start, true);
        EXPECT_EQ(MoveBlock(table, c.destination, c.start, c.length), c.moved);
        std::vector<int> order;
        for (int i = 0; i < 6; ++i)
            order.push_back(*table.Get(i));
        EXPECT_EQ(order, c.order) << c.destination << " " << c.start;
        // A refused move has -1 for current in its row only as a filler; it is not compared.
        if (c.moved) {
            EXPECT_EQ(table.list.current, c.current);
            EXPECT_EQ(table.selected.current, c.current);
            // The flag travelled with its entry.
            EXPECT_TRUE(table.IsSelected(static_cast<int>(
                std::find(c.order.begin(), c.order.end(), c.start) - c.order.begin())));
        }
    }
}

TEST_F(LayerOrderTest, PlainLayerDroppedOnItselfStillRecordsAndTakesTheParent)
{
    // Destination and source are both 2, so the ids keep their order. The change is in parentId
    // alone, from -1 to 11, and that is enough for a step.
    Build({{kLayer32bpp, 10, 11}, {kLayerFolder, 11, -1}, {kLayer32bpp, 12, -1}});
    doc->SetActiveLayer(2);
    MoveLayersTo(context, 2, 2, 11);
    ASSERT_EQ(history.count, 1);
    EXPECT_EQ(Newest().name, "Layer (Insert)");
    EXPECT_EQ(Ids(*doc), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(doc->GetLayer(2)->parentId, 11);
}

TEST_F(LayerOrderTest, FolderIsNeverDroppedInsideItself)
{
    // 0 plain, 1 in folder 3 (via sub-folder 2), folder 2 in 3, folder 3.
    Build({{kLayer32bpp, 10, -1}, {kLayer32bpp, 11, 12}, {kLayerFolder, 12, 13}, {kLayerFolder, 13, -1}});
    doc->SetActiveLayer(3);
    const TDocState before = StateOf(*doc);
    // The folder and its members fill 1 to 3. The first two drops name no parent, so the position
    // has to rule them out; the third lies above that span and is wrong only because its parent,
    // 12, is a member of the folder moved.
    MoveLayersTo(context, 2, 3, -1);  // directly above its member 1
    MoveLayersTo(context, 3, 3, -1);  // directly above its sub-folder
    MoveLayersTo(context, 4, 3, 12);  // into its own sub-folder
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(LayerOrderTest, SteppingAtTheEdgesOfTheTable)
{
    Build({{kLayer32bpp, 10, 11}, {kLayerFolder, 11, -1}, {kLayer32bpp, 12, -1}});
    doc->SetActiveLayer(0);
    // There is no place below index 0, so the step down takes the layer out of folder 11 and
    // leaves its index alone. That is a recorded change; the second step down has neither a place
    // nor a parent to leave and records nothing.
    MoveActiveLayerDown(context);
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(doc->ActiveIndex(), 0);
    EXPECT_EQ(doc->GetLayer(0)->parentId, -1);
    EXPECT_TRUE(TreeIsSound(*doc));

    MoveActiveLayerDown(context);  // at the bottom without a parent
    doc->SetActiveLayer(2);
    MoveActiveLayerUp(context);  // the topmost layer
    EXPECT_EQ(history.count, 1);
}

TEST_F(LayerOrderTest, CombiningKeepsMembersOfSelectedFolders)
{
    // Folder 2 (holding 1) and layer 0 are selected.
    Build({{kLayer32bpp, 10, -1}, {kLayer32bpp, 11, 12}, {kLayerFolder, 12, -1}, {kLayer32bpp, 13, -1}});
    doc->SetActiveLayer(0);
    doc->layers.SetSelected(2, true);
    CombineLayersInFolder(context);
    ASSERT_TRUE(TreeIsSound(*doc));
    ASSERT_EQ(doc->LayerCount(), 5);
    const CMangaLayer* folder = doc->GetLayer(3);
    ASSERT_TRUE(folder->IsFolder());
    // The new folder goes in above the topmost selected entry, at 3, and pushes 13 up to 4. Layer
    // 11 keeps 12 as its parent because its own folder moved as a whole; giving it the new id
    // would flatten the nesting.
    EXPECT_EQ(Ids(*doc), (std::vector<int>{10, 11, 12, folder->id, 13}));
    EXPECT_EQ(Parents(*doc), (std::vector<int>{folder->id, 12, folder->id, -1, -1}));
    EXPECT_EQ(doc->ActiveLayer(), folder);
}

TEST_F(LayerOrderTest, SelectionDropKeepsActiveAndSelection)
{
    Build({{kLayer32bpp, 10, -1}, {kLayer32bpp, 11, -1}, {kLayer32bpp, 12, 13}, {kLayerFolder, 13, -1}});
    doc->SetActiveLayer(0);
    doc->layers.SetSelected(1, true);
    // Destination 3 lies between member 12 and its folder 13, so the dropped layers join 13
    // although the call passes -1 as the parent. Two entries leave from below, and the block lands
    // at 3 - 2 = 1.
    EXPECT_EQ(MoveLayersTo(context, 3, 0, -1), 0x920);
    ASSERT_TRUE(TreeIsSound(*doc));
    EXPECT_EQ(Ids(*doc), (std::vector<int>{12, 10, 11, 13}));
    EXPECT_EQ(Parents(*doc), (std::vector<int>{13, 13, 13, -1}));
    EXPECT_EQ(doc->ActiveLayer()->id, 10);
    EXPECT_EQ(SelectedFlags(*doc), (std::vector<int>{0, 1, 1, 0}));
}

// Seeded random walks of every reordering command over a nested tree: the
// tree stays sound after each, and undoing every step gives the start back.
TEST_F(LayerOrderTest, RandomReorderingKeepsTheTreeAndUndoesExactly)
{
    Build({{kLayer32bpp, 10, -1},
           {kLayer32bpp, 11, 13},
           {kLayer8bpp, 12, 13},
           {kLayerFolder, 13, 15},
           {kLayer1bpp, 14, 15},
           {kLayerFolder, 15, -1},
           {kLayerFolder, 16, -1},
           {kLayer32bpp, 17, -1}});
    // The walk is undone to its very start, so no step may be dropped for memory on the way.
    history.memoryLimit = 1 << 30;
    CRandom15 random(7);
    const TDocState start = StateOf(*doc);
    for (int step = 0; step < 120; ++step) {
        const int n = doc->LayerCount();
        doc->SetActiveLayer(random.Next() % n);
        if (random.Next() % 3 == 0)
            doc->layers.SetSelected(random.Next() % n, true);
        switch (random.Next() % 4) {
        case 0:
            MoveActiveLayerDown(context);
            break;
        case 1:
            MoveActiveLayerUp(context);
            break;
        case 2: {
            // The range includes n, the place above the topmost layer, where there is no target to
            // ask; hence the null check below.
            const int dest = random.Next() % (n + 1);
            const CMangaLayer* target = doc->GetLayer(dest);
            const int parent = target && target->IsFolder() && random.Next() % 2 ? target->id : -1;
            MoveLayersTo(context, dest, doc->ActiveIndex(), parent);
            break;
        }
        default:
            // Combining adds a folder, so the cap keeps the table from growing through the whole
            // walk. At the cap this step does nothing.
            if (doc->LayerCount() < 20)
                CombineLayersInFolder(context);
            break;
        }
        ASSERT_TRUE(TreeIsSound(*doc)) << "step " << step;
    }
    // Most steps change something and record it.
    EXPECT_GT(history.count, 60);
    int kind = 0;
    while (history.CanUndo())
        (void)UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind);
    // The walk chose active layers outside the commands, and undo need not bring that choice back.
    // Build left the topmost layer active when start was taken, so the same is set before
    // comparing.
    doc->SetActiveLayer(doc->LayerCount() - 1);
    EXPECT_EQ(StateOf(*doc), start);
}

}  // namespace layer_order_commands_test
} // namespace vorn::test
