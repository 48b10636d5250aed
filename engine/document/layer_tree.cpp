// Ids, the active layer and the panel selection, and the queries about a
// layer's place in the tree that the compositor, the view, the tools and the
// layer panel ask.
//
// Every walk up the tree follows parentId links by id. A parentId that
// names no layer ends the walk; a chain that comes back on itself (possible
// only in a damaged file) ends after as many steps as there are layers.
#include "engine/document/manga_document.h"

#include <algorithm>
#include <map>
#include <set>

namespace vorn {

// Layers lie in one flat list and nesting exists only as parentId, so each question about a
// layer's place is answered by following ids upward or scanning the list. WalkAncestors hands the
// folders above a layer to a callback, nearest first, and returns true when it reaches the top
// level or the callback stops it, false for a missing layer or a broken chain. Queries gather
// their answer in a variable the callback captures, while ChainMeets looks for one folder id. The
// clipping queries scan neighbours that share a parentId, and the linking methods work on the
// group numbers.
template <class TVisit>
bool CMangaDocument::WalkAncestors(int i, TVisit&& visit) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer)
        return false;
    int parentId = layer->parentId;
    for (int steps = 0; steps < LayerCount() && parentId != -1; ++steps) {
        const int index = FindLayerIndexById(parentId);
        if (index < 0)
            return false;
        const CMangaLayer* ancestor = GetLayer(index);
        if (!visit(index, *ancestor))
            return true;
        parentId = ancestor->parentId;
    }
    return parentId == -1;
}

CMangaLayer* CMangaDocument::FindLayerById(int id) const
{
    return id == -1 ? nullptr : GetLayer(FindLayerIndexById(id));
}

// When several layers hold the id, the one lowest in the list wins; -1 means none does.
int CMangaDocument::FindLayerIndexById(int id) const
{
    for (int i = 0; i < LayerCount(); ++i)
        if (layers.Get(i)->id == id)
            return i;
    return -1;
}

int CMangaDocument::NextLayerId() const
{
    return MaxLayerId() + 1;
}

// Starts from 0, so an empty document answers 0, NextLayerId then gives 1, and -1 stays reserved
// for the top level.
int CMangaDocument::MaxLayerId() const
{
    int largest = 0;
    for (int i = 0; i < LayerCount(); ++i)
        largest = std::max(largest, layers.Get(i)->id);
    return largest;
}

// Each pass renames one duplicate and then searches afresh, since the new id changes what later
// comparisons see. The lower layer keeps its id: with ids 3, 3, 5 the second layer becomes 6, and
// the next pass finds nothing and ends.
void CMangaDocument::MakeLayerIdsUnique()
{
    for (;;) {
        int upper = -1;
        for (int i = 0; i < LayerCount() && upper < 0; ++i)
            for (int j = 0; j < LayerCount(); ++j)
                if (j != i && layers.Get(i)->id == layers.Get(j)->id) {
                    upper = j;
                    break;
                }
        if (upper < 0)
            return;
        const int old = layers.Get(upper)->id;
        layers.Get(upper)->id = NextLayerId();
        // The old id no longer tells which of the two layers a child meant, so layers whose chain
        // meets it go to the top level. Chains are read as they stand at that moment: a folder
        // already detached here keeps the contents that come after it.
        for (int k = 0; k < LayerCount(); ++k)
            if (IsInsideFolder(k, old))
                layers.Get(k)->parentId = -1;
    }
}

// Makes the layer active and the sole selected one. An index past either end is brought to the
// nearest layer, so 9 among five layers activates 4.
void CMangaDocument::SetActiveLayer(int i)
{
    i = std::clamp(i, 0, LayerCount() - 1);
    if (i < 0)
        return;
    // Read before the current index changes, because OnActiveLayerChanged needs the layer that was
    // active until now.
    CMangaLayer* previous = ActiveLayer();
    layers.list.current = i;
    // The selection has its own count; an index beyond it leaves the selection alone, though the
    // layer still becomes active.
    if (i < layers.selected.count) {
        layers.selected.current = i;
        layers.ClearSelection();
        layers.SetSelected(i, true);
        layers.SyncSelection();
    }
    OnActiveLayerChanged(i, previous);
}

void CMangaDocument::SetActiveLayerById(int id)
{
    const int index = FindLayerIndexById(id);
    // Without this test an unknown id would pass -1 on, which SetActiveLayer would clamp to the
    // bottom layer.
    if (index >= 0)
        SetActiveLayer(index);
}

void CMangaDocument::SetActiveLayerKeepSelection(int i)
{
    i = std::clamp(i, 0, LayerCount() - 1);
    if (i < 0)
        return;
    CMangaLayer* previous = ActiveLayer();
    layers.list.current = i;
    if (i < layers.selected.count) {
        layers.selected.current = i;
        // A selection of several layers survives when the new active layer is already part of it;
        // otherwise it shrinks to that layer.
        if (!layers.IsSelected(i)) {
            layers.ClearSelection();
            layers.SetSelected(i, true);
        }
        layers.SyncSelection();
    }
    OnActiveLayerChanged(i, previous);
}

void CMangaDocument::ReplaceLayerAt(int i, CMangaLayer* layer)
{
    if (!layers.list.IsIndex(i))
        return;
    // The old pointer is overwritten and not released here, so a caller that still needs it must
    // fetch it first.
    layers.list.items[i] = layer;
    layers.ClearSelection();
    layers.SyncSelection();
}

namespace {

// Whether the chain of parentIds above a layer meets folderId. With
// matchTopLevel false the walk ends at -1 without comparing it.
template <class TDoc>
bool ChainMeets(const TDoc& doc, int i, int folderId, bool matchTopLevel)
{
    const CMangaLayer* layer = doc.GetLayer(i);
    if (!layer)
        return false;
    int parentId = layer->parentId;
    for (int steps = 0; steps <= doc.LayerCount(); ++steps) {
        if (parentId == -1 && !matchTopLevel)
            return false;
        // Compared before the id is looked up, so a child still matches a folderId that no layer
        // holds.
        if (parentId == folderId)
            return true;
        if (parentId == -1)
            return false;
        const CMangaLayer* ancestor = doc.FindLayerById(parentId);
        if (!ancestor)
            return false;
        parentId = ancestor->parentId;
    }
    return false;
}

} // namespace

// Gives the selected layers plus whatever lies at any depth in a selected folder, in ascending
// order and without repeats. With members 1 and 2 in a selected folder 3, the result is 1, 2, 3.
std::vector<int> CMangaDocument::GetSelectedLayerIndices() const
{
    std::set<int> selectedIds;
    std::vector<int> selectedFolderIds;
    for (int i = 0; i < LayerCount(); ++i) {
        if (!layers.IsSelected(i))
            continue;
        selectedIds.insert(layers.Get(i)->id);
        if (layers.Get(i)->IsFolder())
            selectedFolderIds.push_back(layers.Get(i)->id);
    }
    std::vector<int> result;
    for (int a = 0; a < LayerCount(); ++a) {
        bool include = selectedIds.count(layers.Get(a)->id) != 0;
        for (std::size_t f = 0; !include && f < selectedFolderIds.size(); ++f)
            include = ChainMeets(*this, a, selectedFolderIds[f], false);
        if (include)
            result.push_back(a);
    }
    return result;
}

void CMangaDocument::ListVisibleRows(std::vector<CMangaLayer*>& rows, std::vector<int>& indexes) const
{
    // The walk of WalkAncestors with the ids looked up in a table made once:
    // the layer panel asks for its rows at every pointer event, and a linear
    // search per step made that quadratic in the layer count. An id held by
    // several layers names the lowest of them, as FindLayerIndexById does.
    const int count = LayerCount();
    std::map<int, int> indexOfId;
    // Runs downward so that the lowest holder of an id is written last and stays in the table.
    for (int i = count - 1; i >= 0; --i)
        indexOfId[layers.Get(i)->id] = i;
    for (int i = 0; i < count; ++i) {
        bool shown = true;
        int parentId = layers.Get(i)->parentId;
        for (int steps = 0; steps < count && parentId != -1; ++steps) {
            const auto found = indexOfId.find(parentId);
            // A parent that names no layer hides nothing, so the row stays in the panel.
            if (found == indexOfId.end())
                break;
            const CMangaLayer* folder = layers.Get(found->second);
            shown = folder->folderOpen != 0;
            if (!shown)
                break;
            parentId = folder->parentId;
        }
        if (shown) {
            rows.push_back(layers.Get(i));
            indexes.push_back(i);
        }
    }
}

// Gives -1 both for a top-level layer and for a parentId that names no layer.
int CMangaDocument::GetParentIndex(int i) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer || layer->parentId == -1)
        return -1;
    return FindLayerIndexById(layer->parentId);
}

int CMangaDocument::GetLayerDepth(int i) const
{
    int depth = 0;
    WalkAncestors(i, [&depth](int, const CMangaLayer&) {
        ++depth;
        return true;
    });
    return depth;
}

int CMangaDocument::GetLayerIndent(int i, bool* clipped) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer)
        return 0;
    *clipped = layer->clipping || layer->masking;
    return GetLayerDepth(i);
}

// The search starts at the parent, so a folder is not inside itself unless its chain loops. A
// folderId of -1 asks whether the chain reaches the top level.
bool CMangaDocument::IsInsideFolder(int i, int folderId) const
{
    return ChainMeets(*this, i, folderId, true);
}

std::vector<int> CMangaDocument::ListFolderMembers(int i) const
{
    std::vector<int> members;
    const CMangaLayer* folder = GetLayer(i);
    if (!folder || !folder->IsFolder())
        return members;
    for (int k = 0; k < LayerCount(); ++k)
        if (IsInsideFolder(k, folder->id))
            members.push_back(k);
    return members;
}

// Takes the folder to sit directly above its members: members 2 to 4 under folder 5 give first 2
// and last 5. For an empty folder it returns false with first set to -1 and last untouched.
bool CMangaDocument::GetFolderSpan(int i, int* first, int* last) const
{
    const CMangaLayer* folder = GetLayer(i);
    if (!folder || !folder->IsFolder())
        return false;
    *first = -1;
    const std::vector<int> members = ListFolderMembers(i);
    if (members.empty())
        return false;
    *first = members.front();
    *last = i;
    return true;
}

// A top-level layer is its own root; a missing layer or a broken chain gives -1.
int CMangaDocument::GetRootAncestorIndex(int i) const
{
    int root = i;
    const bool complete = WalkAncestors(i, [&root](int index, const CMangaLayer&) {
        root = index;
        return true;
    });
    return complete ? root : -1;
}

void CMangaDocument::OpenParentFolders(int i)
{
    WalkAncestors(i, [this](int index, const CMangaLayer&) {
        layers.Get(index)->folderOpen = 1;
        return true;
    });
}

bool CMangaDocument::AreAncestorsOpen(int i) const
{
    bool open = true;
    WalkAncestors(i, [&open](int, const CMangaLayer& folder) {
        open = open && folder.folderOpen != 0;
        return true;
    });
    return open;
}

bool CMangaDocument::IsVisibleInTree(int i) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer || !layer->visible)
        return false;
    bool visible = true;
    const bool complete = WalkAncestors(i, [&visible](int, const CMangaLayer& folder) {
        visible = folder.visible != 0;
        return visible;
    });
    // Both tests are needed: a hidden folder stops the walk, which still counts as complete, while
    // a broken chain can pass through visible folders alone. Either makes the layer invisible.
    return visible && complete;
}

// Unlike IsVisibleInTree, a broken chain does not decide the answer; the flags met before the
// break do.
bool CMangaDocument::IsLockedInTree(int i) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer)
        return false;
    bool locked = layer->locked != 0;
    WalkAncestors(i, [&locked](int, const CMangaLayer& folder) {
        locked = locked || folder.locked != 0;
        return !locked;
    });
    return locked;
}

bool CMangaDocument::IsDraftInTree(int i) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer)
        return false;
    bool draft = layer->draft != 0;
    WalkAncestors(i, [&draft](int, const CMangaLayer& folder) {
        draft = draft || folder.draft != 0;
        return !draft;
    });
    return draft;
}

// A vector layer is judged by its own flags and those above it, a folder likewise. For other kinds
// just the folders above count, and their own visible and locked flags are not read here.
bool CMangaDocument::IsEditableInTree(int i) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer)
        return false;
    if (layer->IsVector())
        return IsVisibleInTree(i) && !IsLockedInTree(i);
    if (layer->IsFolder() && (!layer->visible || layer->locked))
        return false;
    bool editable = true;
    WalkAncestors(i, [&editable](int, const CMangaLayer& folder) {
        editable = folder.visible && !folder.locked;
        return editable;
    });
    return editable;
}

// Membership is inherited: a layer belongs to the group of any folder above it as well as to its
// own.
bool CMangaDocument::IsInGroup(int i, int group) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer)
        return false;
    bool member = layer->group == group;
    WalkAncestors(i, [&member, group](int, const CMangaLayer& folder) {
        member = member || folder.group == group;
        return !member;
    });
    return member;
}

// Gives the list position directly above or below the top-level item that holds the active layer.
// With folder 5 over members 2 to 4 and layer 3 active, above is 6 and below is 2.
int CMangaDocument::TopLevelPosition(bool below) const
{
    const int active = ActiveIndex();
    if (active < 0)
        return 0;
    int root = active;
    WalkAncestors(active, [&root](int index, const CMangaLayer&) {
        root = std::max(root, index);
        return true;
    });
    if (!below)
        return root + 1;
    int first = root;
    int last = root;
    if (GetFolderSpan(root, &first, &last))
        return first;
    return root;
}

// Finds the nearest enclosing folder that is not pass-through, or -1 when there is none.
// Pass-through folders on the way are folded into visible and opacity, which the caller must set
// beforehand: 255 under two folders of alpha 128 becomes 128, then 64. The folder found does not
// add its own alpha or visibility.
int CMangaDocument::FindCompositeFolder(int i, bool* visible, int* opacity) const
{
    int result = -1;
    WalkAncestors(i, [&](int index, const CMangaLayer& folder) {
        if (folder.mode != kBlendThrough) {
            result = index;
            return false;
        }
        *opacity = folder.alpha * *opacity / 255;
        if (!folder.visible)
            *visible = false;
        return true;
    });
    return result;
}

// A result of -1 has two meanings, told apart by found: true when the layer is missing or is
// itself a base, false when it is clipped but has no base below it among its siblings.
int CMangaDocument::FindClipBase(int i, bool* found) const
{
    *found = true;
    // A pass-through folder is a clipping base whatever its flags, for the
    // group search as for the clip buffer lookup: its members draw into the
    // enclosing destination, so it cannot be clipped as a whole, and the
    // layers above it clip to it (and show nothing, as it fills no buffer).
    const CMangaLayer* layer = GetLayer(i);
    if (!layer || layer->IsClippingBase())
        return -1;
    for (int k = i - 1; k >= 0; --k) {
        const CMangaLayer* below = layers.Get(k);
        if (below->parentId == layer->parentId && below->IsClippingBase())
            return k;
    }
    *found = false;
    return -1;
}

// Answers with the base just for the topmost layer clipped to it. With base 2 and clipped layers 3
// and 4, layer 3 gets -1 because 4 finds the same base, and layer 4 gets 2.
int CMangaDocument::FindClipGroupBase(const CMangaLayer* layer, int i) const
{
    if (!layer || layer->IsClippingBase())
        return -1;
    bool found = true;
    const int base = FindClipBase(i, &found);
    for (int j = i + 1; j < LayerCount(); ++j) {
        bool aboveFound = true;
        if (FindClipBase(j, &aboveFound) == base)
            return -1;
    }
    return base;
}

CImage32* CMangaDocument::GetClipBaseBuffer(int i, TRect** rect, int slot) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer)
        return nullptr;
    // Starts at the layer itself, so a base gets its own buffer. When no base is found, rect is
    // left unset.
    for (int k = i; k >= 0; --k) {
        CMangaLayer* candidate = layers.Get(k);
        if (candidate->parentId == layer->parentId && candidate->IsClippingBase()) {
            *rect = candidate->GetClipBufferRect(slot);
            return candidate->GetClipBuffer(slot);
        }
    }
    return nullptr;
}

bool CMangaDocument::HasClippedLayersAbove(int i) const
{
    const CMangaLayer* layer = GetLayer(i);
    if (!layer || !layer->IsClippingBase())
        return false;
    for (int k = i + 1; k < LayerCount(); ++k) {
        const CMangaLayer* above = layers.Get(k);
        // The next sibling up settles it: if that one is a base, it begins a group of its own and
        // nothing clips to this layer.
        if (above->parentId == layer->parentId)
            return !above->IsClippingBase();
    }
    return false;
}

void CMangaDocument::MarkSlotBuffersDirty(int slot)
{
    for (int i = 0; i < LayerCount(); ++i) {
        layers.Get(i)->SetFolderSlotDirty(true, slot);
        layers.Get(i)->SetClipSlotDirty(true, slot);
    }
}

// A folder can take part in linking only once it already has a group.
bool CMangaDocument::CanLinkWithActive(int i) const
{
    const CMangaLayer* active = ActiveLayer();
    const CMangaLayer* layer = GetLayer(i);
    if (!active || !layer)
        return false;
    if (active->IsFolder() && active->group == -1)
        return false;
    return !(layer->IsFolder() && layer->group == -1);
}

void CMangaDocument::ToggleLinkWithActive(int i)
{
    CMangaLayer* layer = GetLayer(i);
    CMangaLayer* active = ActiveLayer();
    if (!layer || !active || i == ActiveIndex() || !CanLinkWithActive(i))
        return;
    if (active->group == -1) {
        // Starting from -1 makes the first group 0; later ones get a number above the largest in
        // use.
        int largest = -1;
        for (int k = 0; k < LayerCount(); ++k)
            largest = std::max(largest, layers.Get(k)->group);
        active->group = largest + 1;
        layer->group = largest + 1;
    } else {
        // Linking a layer of the same group takes it out; a layer of another group moves over.
        layer->group = layer->group == active->group ? -1 : active->group;
    }
    std::map<int, int> members;
    for (int k = 0; k < LayerCount(); ++k)
        ++members[layers.Get(k)->group];
    // A group needs two members, so one left alone is dissolved. Unlinking one of a pair therefore
    // frees both.
    for (int k = 0; k < LayerCount(); ++k) {
        CMangaLayer* l = layers.Get(k);
        if (l->group != -1 && members[l->group] == 1)
            l->group = -1;
    }
}

} // namespace vorn
