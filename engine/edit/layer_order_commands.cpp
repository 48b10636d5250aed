/*
 * Rewrites the layer table and the parentId links that together hold the folder tree. A drop
 * enters through MoveLayersTo, which hands over to the one-layer or the selection form; stepping
 * and gathering into a folder have their own entry. Each command checks for refusal first, then
 * records its step, and only then touches the order and the parents, since the step has to hold
 * the state before the change. Indexes go stale once entries move, so layers are followed across a
 * reorder by id or by pointer. At the end the composite is invalidated and the active layer set
 * again from the new table.
 */
#include "engine/edit/layer_order_commands.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/layer_table_order.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"

#include <algorithm>
#include <vector>

namespace vorn {

namespace {

// The step of one plain layer dropped elsewhere, recorded by its two indexes. Moves recorded
// through RecordLayerTree take the plural name, even when a single plain layer steps up or down.
constexpr const char* kInsertName = "Layer (Insert)";
constexpr const char* kInsertsName = "Layer (Inserts)";

// An index with no layer, such as the place below the bottom entry, gives -1, the same value as a
// layer outside any folder.
int ParentIdAt(const CMangaDocument& document, int index)
{
    const CMangaLayer* layer = document.GetLayer(index);
    return layer ? layer->parentId : -1;
}

// Call this after the table has its new order: activeIndex is an index into that order, not the
// one before the move.
void FinishReorder(CMangaDocument& document, int activeIndex)
{
    document.InvalidateAllCompositeTiles();
    document.MarkAllDirty();
    document.SetActiveLayer(activeIndex);
}

// Compares addresses, so it finds a layer after a move only because reordering leaves the layer
// objects where they are in memory.
int FindIndexOf(const CMangaDocument& document, const CMangaLayer* layer)
{
    for (int i = 0; i < document.LayerCount(); ++i)
        if (document.GetLayer(i) == layer)
            return i;
    return -1;
}

// A new order for the table: the entries of `run` (ascending indexes) taken
// out and put back, in order, in front of the entry `before` (null: at the
// top).
std::vector<int> OrderWithRunBefore(const CMangaDocument& document, const std::vector<int>& run,
                                    const CMangaLayer* before)
{
    // With five entries, run {1, 3} and before at entry 4, the result is 0, 2, 1, 3, 4: each place
    // names the old index that goes there. The table itself is not changed here.
    std::vector<bool> inRun(static_cast<std::size_t>(document.LayerCount()), false);
    for (int i : run)
        inRun[static_cast<std::size_t>(i)] = true;
    std::vector<int> order;
    bool placed = false;
    for (int i = 0; i < document.LayerCount(); ++i) {
        if (inRun[static_cast<std::size_t>(i)])
            continue;
        // Entries of the run are skipped before this test, so before has to be an entry outside
        // the run; one inside it would never match and the run would land at the top.
        if (!placed && document.GetLayer(i) == before) {
            order.insert(order.end(), run.begin(), run.end());
            placed = true;
        }
        order.push_back(i);
    }
    if (!placed)
        order.insert(order.end(), run.begin(), run.end());
    return order;
}

// The id -1 means no folder and so never counts as contained, even if the list held it.
bool ContainsId(const std::vector<int>& ids, int id)
{
    return id != -1 && std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The folder's members and itself, as (start, length); a leaf is a block of
// one.
void BlockOf(const CMangaDocument& document, int index, int* start, int* length)
{
    // Counting back from the folder relies on its members lying directly below it without gaps. A
    // folder at index 5 with 3 members gives start 2 and length 4.
    const int members = static_cast<int>(document.ListFolderMembers(index).size());
    *start = index - members;
    *length = members + 1;
}

// Moves the layer out by one level without changing its index. That keeps the folder's run
// unbroken only for an entry at the bottom edge of the run, which is where the caller uses it. A
// parent that cannot be found leaves the layer at the top level.
void LeaveParentFolder(CMangaDocument& document, CMangaLayer& layer)
{
    const CMangaLayer* parent = document.FindLayerById(layer.parentId);
    layer.parentId = parent ? parent->parentId : -1;
}

} // namespace

void CombineLayersInFolder(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    const std::vector<int> selection = document.GetSelectedLayerIndices();
    // The new folder takes an entry of its own, so a full table has no room for it.
    if (selection.empty() || document.LayerCount() >= kMaxLayerCount)
        return;
    CWaitCursorScope wait;
    int folderIndex = -1;
    ChangeDocumentWholeOrTakeBack(context, "Combine In Folder", [&] {
        // Ids are collected before the folder is added, because the insertion can shift the
        // selected indexes.
        std::vector<int> ids;
        for (int i : selection)
            ids.push_back(document.GetLayer(i)->id);
        // The selection is in ascending order, so its last index is the topmost layer. AddFolder
        // is given no place; making this layer active first is what puts the folder above it.
        const int top = selection.back();
        const int topParent = document.GetLayer(top)->parentId;
        document.SetActiveLayer(top);
        CMangaLayer* folder = document.AddFolder(&folderIndex, true);
        if (!folder)
            return false;
        folder->parentId = topParent;

        // The indexes are looked up again now that the folder is in the table. Adding it kept the
        // layers' relative order, so the run is still ascending.
        std::vector<int> run;
        for (int id : ids)
            run.push_back(document.FindLayerIndexById(id));
        ApplyOrder(document.layers, OrderWithRunBefore(document, run, folder));
        // Only the outermost selected layers get the new parent. A layer whose own folder is also
        // selected keeps its link, so nested folders arrive intact.
        for (int id : ids) {
            CMangaLayer* layer = document.FindLayerById(id);
            if (layer && !ContainsId(ids, layer->parentId))
                layer->parentId = folder->id;
        }
        folderIndex = FindIndexOf(document, folder);
        return true;
    });
    document.OpenParentFolders(folderIndex);
    FinishReorder(document, folderIndex);
    document.MarkModified();
}

int MoveLayersTo(const TEditContext& context, int destination, int source, int parentId)
{
    CWaitCursorScope wait;
    // The source index matters only to the one-layer form; the other form reads the selection
    // itself. The return value is the same whether the drop was carried out or refused.
    if (context.document->layers.SelectedCount() == 1)
        MoveLayerTo(context, destination, source, parentId);
    else
        MoveSelectedLayersTo(context, destination, parentId);
    return kUpdateRowsWindow;
}

void MoveLayerTo(const TEditContext& context, int destination, int source, int parentId)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    const int count = document.LayerCount();
    CMangaLayer* layer = document.GetLayer(source);
    if (!layer || destination < 0 || destination > count)
        return;
    if (!layer->IsFolder()) {
        // The destination counts entries before the move, and taking the layer out from below it
        // shifts the rest down by one: source 2 dropped at 5 ends at 4, while source 5 dropped at
        // 2 ends at 2.
        const int to = source < destination ? destination - 1 : destination;
        // Dropped where it lies, under the folder it has: nothing moves and
        // no step is made.
        if (to == source && (parentId != -1 ? parentId : ParentIdAt(document, to - 1)) == layer->parentId) {
            FinishReorder(document, to);
            return;
        }
        RecordWholeOrThrow(*context.history,
                           [&] { return context.history->RecordLayerOrder(document, to, source, kInsertName); });
        if (to != source && count >= 2)
            (void)document.layers.Move(to, source);
        // Read after the move, so to - 1 is the entry the layer now rests on. Before an upward
        // move the same index would name a different entry.
        layer->parentId = parentId != -1 ? parentId : ParentIdAt(document, to - 1);
        FinishReorder(document, to);
        return;
    }
    int start = 0;
    int length = 0;
    BlockOf(document, source, &start, &length);
    // Dropped onto one of its own members: the folder would land inside
    // itself.
    if (destination > start && destination <= source)
        return;
    // The index test above lets a drop at the start of the block through, yet parentId may still
    // name a folder inside it, so the parent is checked on its own.
    if (parentId != -1 && document.IsInsideFolder(document.FindLayerIndexById(parentId), layer->id))
        return;
    // Taken before the block moves, while destination - 1 still names the entry below the drop.
    const int defaultParent = ParentIdAt(document, destination - 1);
    if (destination == start && (parentId != -1 ? parentId : defaultParent) == layer->parentId) {
        FinishReorder(document, source);
        return;
    }
    RecordWholeOrThrow(*context.history, [&] { return context.history->RecordLayerTree(document, kInsertsName); });
    if (destination != start)
        (void)MoveBlock(document.layers, destination, start, length);
    layer->parentId = parentId != -1 ? parentId : defaultParent;
    FinishReorder(document, FindIndexOf(document, layer));
}

void MoveSelectedLayersTo(const TEditContext& context, int destination, int parentId)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    const std::vector<int> selection = document.GetSelectedLayerIndices();
    if (selection.empty())
        return;
    // Unlike the one-layer form, a destination outside the table is pulled to the nearest end
    // instead of being refused.
    destination = std::clamp(destination, 0, document.LayerCount());
    std::vector<int> ids;
    for (int i : selection)
        ids.push_back(document.GetLayer(i)->id);
    // The run goes in front of the first unmoved entry at or above the
    // destination, and belongs by default to the folder of the unmoved entry
    // it then sits on.
    const CMangaLayer* before = nullptr;
    // With selection {1, 3} and destination 3, entry 3 is skipped and before becomes entry 4; the
    // search downwards stops at entry 2 and takes its folder. The binary searches need the
    // selection in ascending order. If no unmoved entry is left above, before stays null and the
    // run goes to the top.
    for (int i = destination; i < document.LayerCount() && !before; ++i)
        if (!std::binary_search(selection.begin(), selection.end(), i))
            before = document.GetLayer(i);
    int defaultParent = -1;
    for (int i = destination - 1; i >= 0; --i)
        if (!std::binary_search(selection.begin(), selection.end(), i)) {
            defaultParent = document.GetLayer(i)->parentId;
            break;
        }
    const int newParent = parentId != -1 ? parentId : defaultParent;
    // Catches a moved folder as the direct target; the loop after it catches a target deeper
    // inside one.
    if (ContainsId(ids, newParent))
        return;
    for (int id : ids)
        if (newParent != -1 && document.IsInsideFolder(document.FindLayerIndexById(newParent), id))
            return;

    const int activeId = document.ActiveLayer() ? document.ActiveLayer()->id : -1;
    // The new order is worked out in memory it may not get; a reorder
    // stopped there goes back with its step.
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history,
                                 [&] { return context.history->RecordLayerTree(document, kInsertsName); }))
            return false;
        // The parents are changed while the selection's indexes still hold, and the order is
        // applied last.
        for (int i : selection) {
            CMangaLayer* layer = document.GetLayer(i);
            if (!ContainsId(ids, layer->parentId))
                layer->parentId = newParent;
        }
        ApplyOrder(document.layers, OrderWithRunBefore(document, selection, before));
        return true;
    });
    document.InvalidateAllCompositeTiles();
    document.MarkAllDirty();
    document.SetActiveLayerById(activeId);
    // Selection is restored after the active layer is set, so that every moved layer ends up
    // selected whatever that call does to the selection.
    for (int id : ids)
        document.layers.SetSelected(document.FindLayerIndexById(id), true);
}

void MoveActiveLayerDown(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    const int d = document.ActiveIndex();
    CMangaLayer* layer = document.ActiveLayer();
    if (document.LayerCount() < 2 || !layer)
        return;
    int start = 0;
    int length = 0;
    BlockOf(document, d, &start, &length);
    // A folder is at the bottom when its whole run starts at index 0, not when its own entry is
    // there. At the top level nothing is left to do; inside a folder the step can still leave that
    // folder.
    const bool atBottom = layer->IsFolder() ? start == 0 : d == 0;
    if (atBottom && layer->parentId == -1)
        return;
    RecordWholeOrThrow(*context.history, [&] { return context.history->RecordLayerTree(document, kInsertsName); });
    if (atBottom) {
        LeaveParentFolder(document, *layer);
    } else if (layer->IsFolder()) {
        const CMangaLayer* below = document.GetLayer(start - 1);
        // Meeting a folder, the block goes just under that folder's entry and so becomes its
        // topmost content; meeting a plain layer, it passes below it and joins that layer's
        // folder.
        const int belowParent = below->IsFolder() ? below->id : below->parentId;
        (void)MoveBlock(document.layers, start - 1, start, length);
        layer->parentId = belowParent;
    } else {
        const CMangaLayer* below = document.GetLayer(d - 1);
        if (below->IsFolder()) {
            // Entering from above takes a swap as well as a new parent, since members lie below
            // their folder's entry: layer 4 over folder 3 becomes layer 3 under folder 4.
            layer->parentId = below->id;
            (void)document.layers.Move(d - 1, d);
        } else if (below->parentId == layer->parentId) {
            (void)document.layers.Move(d - 1, d);
        } else {
            // The layer was the lowest in its folder, so changing the parent alone takes it out,
            // through several nested folders at once if they share that lower edge.
            layer->parentId = below->parentId;
        }
    }
    FinishReorder(document, FindIndexOf(document, layer));
}

void MoveActiveLayerUp(const TEditContext& context)
{
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    const int d = document.ActiveIndex();
    CMangaLayer* layer = document.ActiveLayer();
    if (document.LayerCount() < 2 || !layer || d >= document.LayerCount() - 1)
        return;
    RecordWholeOrThrow(*context.history, [&] { return context.history->RecordLayerTree(document, kInsertsName); });
    const CMangaLayer* above = document.GetLayer(d + 1);
    int start = 0;
    int length = 0;
    BlockOf(document, d, &start, &length);
    if (!layer->IsFolder()) {
        // The topmost member meets its own folder's entry and leaves by swapping above it.
        if (above->IsFolder() && above->id == layer->parentId) {
            layer->parentId = above->parentId;
            (void)document.layers.Move(d + 1, d);
        } else if (above->IsFolder()) {
            // A folder directly above that is not the layer's parent has no contents in between,
            // so it is empty, and the layer is already in the right place to be its member.
            layer->parentId = above->id;
        } else if (above->parentId == layer->parentId) {
            (void)document.layers.Move(d + 1, d);
        } else {
            // The entry above is the lowest member of another folder; the layer joins that folder
            // from below without moving.
            layer->parentId = above->parentId;
        }
    } else if (above->IsFolder() || above->parentId == layer->parentId) {
        // The destination d + 2 is an index before the move and carries the block past exactly one
        // entry. When that entry is the block's own folder, taking the folder's parent is what
        // leaves it.
        const int newParent = above->IsFolder() ? above->parentId : layer->parentId;
        (void)MoveBlock(document.layers, d + 2, start, length);
        layer->parentId = newParent;
    } else {
        layer->parentId = above->parentId;
    }
    FinishReorder(document, FindIndexOf(document, layer));
}

} // namespace vorn
