// Putting new layers into the table and the tree, deleting them and
// duplicating them, so that ids stay unique and every folder's contents
// stay the contiguous run directly below it.
#include "engine/document/manga_document.h"

#include "engine/support/engine_text.h"

#include <algorithm>
#include <new>
#include <set>

namespace vorn {

namespace {

// A depth that is not listed counts as 32 bits, so a caller gets a usable kind rather than an
// error.
std::uint32_t KindOfBits(int bits)
{
    switch (bits) {
    case 1:
        return kLayer1bpp;
    case 8:
        return kLayer8bpp;
    case 32:
        return kLayer32bpp;
    case 64:
        return kLayer64bpp;
    default:
        return kLayer32bpp;
    }
}

// Runs what makes a layer just inserted at index whole; memory running
// out meanwhile takes the layer out again, the layer active before it
// active again, and goes on.
template <class TFinish>
CMangaLayer* FinishedOrRemoved(CMangaDocument& document, int index, int previous, TFinish&& finish)
{
    // Only bad_alloc is handled here. A finish that fails in another way removes the layer itself
    // and returns null. RemoveAddedLayer is noexcept, so the exception passed on is the one first
    // caught.
    try {
        return finish();
    } catch (const std::bad_alloc&) {
        document.RemoveAddedLayer(index, previous);
        throw;
    }
}

} // namespace

// Picks the folder a new layer belongs to, null meaning none. The flag is written only when it
// becomes true, so the caller must clear it first. It tells whether the new layer goes to the
// active index itself or to the one above.
CMangaLayer* CMangaDocument::FindInsertParent(bool considerMembers, bool enabled, bool* intoActiveFolder) const
{
    if (!enabled)
        return nullptr;
    CMangaLayer* active = ActiveLayer();
    if (!active) {
        *intoActiveFolder = true;
        return nullptr;
    }
    if (active->IsFolder() && active->folderOpen) {
        // With considerMembers an open folder that is still empty does not take the new layer,
        // which then becomes its sibling. AddFolder asks for this; the other callers put their
        // layer into any open active folder.
        if (!considerMembers || !ListFolderMembers(ActiveIndex()).empty()) {
            *intoActiveFolder = true;
            return active;
        }
    }
    return FindLayerById(active->parentId);
}

// First half of adding a layer: finds its place, inserts it, sizes it and gives it an id. The
// caller does the second half under a guard of its own, since the one here ends on return. Null
// means that the layer table is as it was before.
CMangaLayer* CMangaDocument::InsertNewLayer(bool intoFolder, bool considerMembers, bool atActive, int* index,
                                            CMangaLayer** parent)
{
    bool intoActiveFolder = false;
    *parent = FindInsertParent(considerMembers, intoFolder, &intoActiveFolder);
    int position;
    // A folder's contents lie directly below it, so inserting at the folder's own index pushes the
    // folder up and makes the new layer its topmost member. With an open folder at 4 the layer
    // gets 4 and the folder 5; beside an ordinary layer at 4 it gets 5.
    if (atActive)
        position = TopLevelPosition(true);
    else if (!intoFolder)
        position = TopLevelPosition(false);
    else if (intoActiveFolder)
        position = ActiveIndex();
    else
        position = ActiveIndex() + 1;
    // Read before the insertion, which moves the current index.
    const int previous = ActiveIndex();
    CMangaLayer* layer = layers.InsertNew(position);
    if (!layer) {
        SetActiveLayer(previous);
        return nullptr;
    }
    *index = layers.CurrentIndex();
    return FinishedOrRemoved(*this, *index, previous, [&]() -> CMangaLayer* {
        layer->document = this;
        if (!layer->Resize(width, height)) {
            RemoveAddedLayer(*index, previous);
            return nullptr;
        }
        layer->id = NextLayerId();
        return layer;
    });
}

// The caller must have set the kind already, because making the layer active can copy its store
// into the backup of that depth. The name ends in the id plus one, so id 4 gives a name ending in
// 5.
CMangaLayer* CMangaDocument::FinishNewLayer(CMangaLayer* layer, CMangaLayer* parent, int index, int nameText)
{
    layer->name = GetEngineText(nameText) + std::to_wstring(layer->id + 1);
    SetActiveLayer(index);
    if (parent) {
        layer->parentId = parent->id;
        OpenParentFolders(index);
    }
    return layer;
}

CMangaLayer* CMangaDocument::InitNewLayer(int bits, int variant, CMangaLayer* parent, CMangaLayer* layer, int* index)
{
    layer->kind = KindOfBits(bits);
    layer->ResizeThumbnail();
    layer->ClearThumbnail();
    int nameText = kTextLayerName;
    // Variants count for 8 bits alone: 1 makes a mask with maskingType 0, 2 a stencil with
    // maskingType 1. Any other value leaves an ordinary layer.
    if (bits == 8 && (variant == 1 || variant == 2)) {
        nameText = variant == 1 ? kTextMaskName : kTextStencilName;
        layer->masking = 1;
        layer->maskingType = variant == 1 ? 0 : 1;
    }
    layer->ComputeHistogram();
    return FinishNewLayer(layer, parent, *index, nameText);
}

CMangaLayer* CMangaDocument::AddLayer32(int* index, bool intoFolder)
{
    return AddLayer32(index, intoFolder, false);
}

CMangaLayer* CMangaDocument::AddLayer32(int* index, bool intoFolder, bool atActive)
{
    const int previous = ActiveIndex();
    CMangaLayer* parent = nullptr;
    // atActive overrides intoFolder, so that such a layer gets no parent and stands at the top
    // level.
    CMangaLayer* layer = InsertNewLayer(intoFolder && !atActive, false, atActive, index, &parent);
    return layer ? FinishedOrRemoved(*this, *index, previous,
                                     [&] { return InitNewLayer(32, 0, parent, layer, index); })
                 : nullptr;
}

CMangaLayer* CMangaDocument::AddLayer8(int* index, bool intoFolder, int variant)
{
    const int previous = ActiveIndex();
    CMangaLayer* parent = nullptr;
    CMangaLayer* layer = InsertNewLayer(intoFolder, false, false, index, &parent);
    return layer ? FinishedOrRemoved(*this, *index, previous,
                                     [&] { return InitNewLayer(8, variant, parent, layer, index); })
                 : nullptr;
}

CMangaLayer* CMangaDocument::AddLayer1(int* index, bool intoFolder)
{
    const int previous = ActiveIndex();
    CMangaLayer* parent = nullptr;
    CMangaLayer* layer = InsertNewLayer(intoFolder, false, false, index, &parent);
    return layer ? FinishedOrRemoved(*this, *index, previous,
                                     [&] { return InitNewLayer(1, 0, parent, layer, index); })
                 : nullptr;
}

CMangaLayer* CMangaDocument::AddVectorLayer(int* index, bool intoFolder)
{
    const int previous = ActiveIndex();
    CMangaLayer* parent = nullptr;
    CMangaLayer* layer = InsertNewLayer(intoFolder, false, false, index, &parent);
    if (!layer)
        return nullptr;
    // A vector layer gets no histogram here, unlike the pixel layers and folders.
    return FinishedOrRemoved(*this, *index, previous, [&] {
        layer->kind = kLayerVector;
        layer->ResizeThumbnail();
        layer->ClearThumbnail();
        SetVectorPreviewSize(previewScratch->width, previewScratch->height);
        return FinishNewLayer(layer, parent, *index, kTextLayerName);
    });
}

CMangaLayer* CMangaDocument::AddTextLayer(int* index, bool intoFolder)
{
    const int previous = ActiveIndex();
    CMangaLayer* parent = nullptr;
    CMangaLayer* layer = InsertNewLayer(intoFolder, false, false, index, &parent);
    if (!layer)
        return nullptr;
    return FinishedOrRemoved(*this, *index, previous, [&] {
        layer->kind = kLayerText;
        layer->ResizeThumbnail();
        layer->ClearThumbnail();
        return FinishNewLayer(layer, parent, *index, kTextLayerName);
    });
}

CMangaLayer* CMangaDocument::AddFolder(int* index, bool intoFolder)
{
    const int previous = ActiveIndex();
    CMangaLayer* parent = nullptr;
    // The true asks for the rule on empty folders in FindInsertParent.
    CMangaLayer* layer = InsertNewLayer(intoFolder, true, false, index, &parent);
    if (!layer)
        return nullptr;
    return FinishedOrRemoved(*this, *index, previous, [&] {
        layer->kind = kLayerFolder;
        layer->mode = kBlendThrough;
        layer->ResizeThumbnail();
        layer->ClearThumbnail();
        layer->ComputeHistogram();
        return FinishNewLayer(layer, parent, *index, kTextFolderName);
    });
}

// Puts the background at index 0, beneath all other layers. On success it does not call
// SetActiveLayer, which is left to the caller.
CMangaLayer* CMangaDocument::InsertBackgroundLayer(TBpp32 color)
{
    const int previous = layers.CurrentIndex();
    CMangaLayer* layer = layers.InsertNew(0);
    if (!layer)
        return nullptr;
    layer->document = this;
    if (!layer->Resize(width, height)) {
        layers.RemoveAt(0);
        SetActiveLayer(previous);
        return nullptr;
    }
    // One bit per pixel is enough, since the color is a field of the layer.
    layer->store1.Fill(1);
    layer->id = NextLayerId();
    layer->kind = kLayer1bpp;
    layer->color = color;
    layer->name = L"BG";
    return layer;
}

// Puts a copy of source directly above index i. The caller must then give it a new id, and a new
// parent where the source's does not fit.
CMangaLayer* CMangaDocument::InsertLayerCopy(int i, const CMangaLayer* source)
{
    const int previous = layers.CurrentIndex();
    CMangaLayer* copy = layers.InsertNew(i + 1);
    if (!copy)
        return nullptr;
    const int at = layers.CurrentIndex();
    return FinishedOrRemoved(*this, at, previous, [&]() -> CMangaLayer* {
        if (!copy->Assign(*source, this)) {
            RemoveAddedLayer(at, previous);
            return nullptr;
        }
        return copy;
    });
}

// Undoes an insertion. It must not throw, because it runs while a bad_alloc is being handled.
void CMangaDocument::RemoveAddedLayer(int index, int previousActive) noexcept
{
    // The layer goes first: previousActive was taken before the insertion and is a right index
    // only once the table has its old numbering back.
    layers.RemoveAt(index);
    layers.SyncSelection();
    try {
        SetActiveLayer(previousActive);
    } catch (const std::bad_alloc&) {
        // The active layer's copies for the next stroke could not be taken;
        // the index stands.
    }
}

void CMangaDocument::DeleteLayer(int i)
{
    CMangaLayer* layer = GetLayer(i);
    if (!layer)
        return;
    if (!layer->IsFolder()) {
        layers.RemoveAt(i);
        layers.SyncSelection();
    } else {
        std::vector<int> doomed = ListFolderMembers(i);
        doomed.push_back(i);
        // Removal runs from the highest index down, so that the indices still to come stay right.
        // A folder at 5 with members 3 and 4 goes as 5, 4, 3. This relies on the member list being
        // in ascending order.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
            layers.RemoveAt(*it);
        layers.SyncSelection();
    }
    SetActiveLayer(layers.list.current);
}

void CMangaDocument::DeleteSelectedLayers()
{
    const std::vector<int> doomed = GetSelectedLayerIndices();
    // A selection of every layer is refused, so the document keeps at least one.
    if (static_cast<int>(doomed.size()) >= LayerCount())
        return;
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        layers.RemoveAt(*it);
        layers.SyncSelection();
    }
    // Deleting a selected folder does not take its unselected members along. Those whose folder is
    // gone move to the top level, which parentId -1 stands for.
    for (int k = 0; k < LayerCount(); ++k) {
        CMangaLayer* layer = layers.Get(k);
        if (layer->parentId != -1 && !FindLayerById(layer->parentId))
            layer->parentId = -1;
    }
    SetActiveLayer(layers.list.current);
}

// Copies the active layer, or a folder with all it holds, to the place directly above the
// original. A null result means that nothing was added.
CMangaLayer* CMangaDocument::DuplicateActive(int* index)
{
    const CMangaLayer* source = ActiveLayer();
    if (!source)
        return nullptr;
    const int active = ActiveIndex();
    if (ActiveIsLeafOrEmptyFolder()) {
        CMangaLayer* copy = InsertLayerCopy(active, source);
        if (!copy)
            return nullptr;
        *index = active + 1;
        return FinishedOrRemoved(*this, *index, active, [&] {
            copy->id = NextLayerId();
            copy->ComputeHistogram();
            SetActiveLayer(*index);
            return copy;
        });
    }
    int first = 0;
    int last = 0;
    if (!GetFolderSpan(active, &first, &last))
        return nullptr;
    // These pointers are used after further insertions, so the layer table must keep its layer
    // objects at their addresses when it grows.
    std::vector<const CMangaLayer*> span;
    int minId = source->id;
    for (int k = first; k <= last; ++k) {
        span.push_back(layers.Get(k));
        minId = std::min(minId, layers.Get(k)->id);
    }
    // Checked for the whole span beforehand, so the limit cannot stop the copying halfway through
    // a folder.
    if (LayerCount() + static_cast<int>(span.size()) > kMaxLayerCount)
        return nullptr;
    const int base = NextLayerId();
    CMangaLayer* copy = nullptr;
    for (std::size_t j = 0; j < span.size(); ++j) {
        copy = InsertLayerCopy(last + static_cast<int>(j), span[j]);
        if (!copy) {
            // The copies made so far lie from last + 1 upwards and slide down at each removal.
            // With last 4 and two copies at 5 and 6, index 5 is removed twice.
            for (std::size_t undo = 0; undo < j; ++undo)
                layers.RemoveAt(last + 1);
            SetActiveLayer(active);
            return nullptr;
        }
        // Shifting all ids by the same amount keeps them distinct and lets parent links shift
        // alike. A member with id 5 in folder 7, with base 10, becomes 10 in folder 12.
        copy->id = span[j]->id - minId + base;
        // The last of the span is the folder itself. Its copy keeps the parent it was copied with,
        // which makes it a sibling of the original.
        if (j + 1 < span.size() && span[j]->parentId != -1)
            copy->parentId = span[j]->parentId - minId + base;
    }
    *index = layers.CurrentIndex();
    return copy;
}

void CMangaDocument::DuplicateSelectedLayers()
{
    if (layers.SelectedCount() < 1)
        return;
    const std::vector<int> selection = GetSelectedLayerIndices();
    if (selection.empty() || LayerCount() + static_cast<int>(selection.size()) > kMaxLayerCount)
        return;
    // Sources are looked up by id in the loop, and a position in this list also fixes the id of
    // the copy beforehand.
    std::vector<int> ids;
    for (int i : selection)
        ids.push_back(layers.Get(i)->id);
    // The copies go above the highest selected layer, in the order of the selection, which must be
    // ascending for back() to be the top.
    const int top = selection.back();
    const int topParent = layers.Get(top)->parentId;
    const int base = NextLayerId();
    for (std::size_t j = 0; j < ids.size(); ++j) {
        const CMangaLayer* source = FindLayerById(ids[j]);
        CMangaLayer* copy = source ? InsertLayerCopy(top + static_cast<int>(j), source) : nullptr;
        if (!copy)
            break;
        copy->id = base + static_cast<int>(j);
        // A copy whose source's folder is selected too goes into that folder's copy, even if that
        // one is made later. With ids 3 and 8, 8 being the folder of 3, and base 20, the copies
        // are 20 and 21, and 20 gets parent 21. Otherwise it joins the folder of the top layer,
        // where it now lies.
        const auto parent = std::find(ids.begin(), ids.end(), source->parentId);
        copy->parentId = parent != ids.end() ? base + static_cast<int>(parent - ids.begin()) : topParent;
    }
    SetActiveLayer(layers.list.current);
}

} // namespace vorn
