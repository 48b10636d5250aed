// Whether a layer command may run now, and questions about all layers at
// once. Everything here only reads; without an active layer the predicates
// that need one answer false.
#include "engine/document/manga_document.h"
#include "engine/support/pixel_values.h"

#include <algorithm>

namespace vorn {

namespace {

// Answers whether a layer command can run now, and what the layer list as a whole contains. The
// command checks weigh the active index, the layer limit and folder membership; higher indices lie
// further up the stack, so the layer below the active one is at index minus one. The questions
// about the whole document walk the list from index 0, either stopping at the first layer that
// decides the answer or counting through to the end. The two methods at the end are different:
// they redo the thumbnails and levels of every layer.
bool IsBlackOrWhite(TBpp32 c)
{
    return c == kOpaqueBlack || c == kOpaqueWhite;
}

} // namespace

bool CMangaDocument::CanAddLayer() const
{
    return LayerCount() != kMaxLayerCount;
}

bool CMangaDocument::CanMoveLayerUp() const
{
    return LayerCount() >= 2 && ActiveIndex() != LayerCount() - 1;
}

bool CMangaDocument::CanMoveLayerDown() const
{
    // The count test comes first, so index 0 exists when it is read. The bottom layer still has a
    // move left while it sits in a folder, that is, while its parentId is not -1.
    return LayerCount() >= 2 && (ActiveIndex() != 0 || layers.Get(0)->parentId != -1);
}

// Gives two answers: the return value says whether the drop would be carried out, and forbidden
// whether the spot is ruled out. They part at gap == source + 1 for a single layer, where nothing
// would move but forbidden is false.
bool CMangaDocument::CanDropLayer(int gap, int source, bool* forbidden) const
{
    *forbidden = true;
    if (gap == source)
        return false;
    if (layers.SelectedCount() > 1) {
        const std::vector<int> selection = GetSelectedLayerIndices();
        if (selection.empty())
            return false;
        // Only the ends of the selection are read, so the indices must be in ascending order. With
        // layers 2 and 5 selected, gaps 2 to 5 are refused, including those beside unselected
        // layers, while 1 and 6 are accepted.
        if (selection.front() <= gap && gap <= selection.back())
            return false;
        *forbidden = false;
        return true;
    }
    const CMangaLayer* dragged = GetLayer(source);
    if (dragged) {
        if (gap == source + 1) {
            *forbidden = false;
            return false;
        }
        if (!dragged->IsFolder()) {
            *forbidden = false;
            return true;
        }
    }
    const CMangaLayer* target = GetLayer(gap);
    // Only a folder gets this far with a valid source. A target that is one of its own members
    // would put the folder inside itself; a target without a parent cannot be a member, so the
    // search is skipped.
    if (target && target->parentId != -1) {
        for (int member : ListFolderMembers(source))
            if (layers.Get(member)->id == target->id)
                return false;
    }
    *forbidden = false;
    return true;
}

bool CMangaDocument::ActiveIsLeafOrEmptyFolder() const
{
    const CMangaLayer* active = ActiveLayer();
    if (!active)
        return false;
    return !active->IsFolder() || ListFolderMembers(ActiveIndex()).empty();
}

bool CMangaDocument::CanDuplicate() const
{
    const int selected = layers.SelectedCount();
    if (selected != 1)
        return selected + LayerCount() <= kMaxLayerCount;
    if (ActiveIsLeafOrEmptyFolder())
        return LayerCount() != kMaxLayerCount;
    int first = 0;
    int last = 0;
    if (!GetFolderSpan(ActiveIndex(), &first, &last))
        return false;
    // The span includes both ends: a folder spanning 3 to 7 adds 5 layers, so the list must have
    // room for all 5.
    return (last - first + 1) + LayerCount() <= kMaxLayerCount;
}

bool CMangaDocument::CanDeleteLayer() const
{
    const CMangaLayer* active = ActiveLayer();
    if (!active || LayerCount() == 1)
        return false;
    if (static_cast<int>(GetSelectedLayerIndices().size()) == LayerCount())
        return false;
    if (IsLockedInTree(ActiveIndex()))
        return false;
    if (!active->IsFolder())
        return true;
    // A folder takes its members with it, and at least one layer must remain. With 5 layers and a
    // folder of 4 members, 5 - 4 - 1 is 0 and the answer is false.
    return LayerCount() - static_cast<int>(ListFolderMembers(ActiveIndex()).size()) - 1 > 0;
}

bool CMangaDocument::CanToggleClipping(int below) const
{
    const CMangaLayer* active = ActiveLayer();
    if (!active)
        return false;
    // Switching clipping off needs no base, so this comes before the mask and base tests.
    if (active->clipping)
        return true;
    if (active->masking)
        return false;
    // Clipping needs an unclipped layer at some index under below. The second bound keeps a too
    // large value inside the list, and a below of 0 finds no base.
    for (int k = 0; k < below && k < LayerCount(); ++k)
        if (!layers.Get(k)->clipping)
            return true;
    return false;
}

bool CMangaDocument::CanToggleMask(bool baseBelow) const
{
    const CMangaLayer* active = ActiveLayer();
    if (!active)
        return false;
    if (active->masking)
        return true;
    return baseBelow && !active->clipping;
}

bool CMangaDocument::CanMoveMaterialUp() const
{
    const CMangaLayer* layer = ActiveLayer();
    if (!layer || !layer->materials.HasItems())
        return false;
    return layer->materials.items.CurrentIndex() != layer->materials.Count() - 1;
}

bool CMangaDocument::CanMoveMaterialDown() const
{
    const CMangaLayer* layer = ActiveLayer();
    return layer && layer->materials.HasItems() && layer->materials.items.CurrentIndex() != 0;
}

bool CMangaDocument::CanMergeDown() const
{
    const int active = ActiveIndex();
    if (active <= 0)
        return false;
    const CMangaLayer& a = *layers.Get(active);
    const CMangaLayer& b = *layers.Get(active - 1);
    if (a.parentId != b.parentId || a.locked || b.locked)
        return false;
    if (a.kind >= kLayerVector || b.kind >= kLayerVector)
        return false;
    const bool monoOntoColour = (a.kind == kLayer1bpp || a.kind == kLayer8bpp) && b.kind == kLayer32bpp;
    if (!monoOntoColour) {
        // Depth may stay or grow but not shrink: 1-bit goes onto 1-, 8- or 32-bit and 8-bit onto
        // 8- or 32-bit, while 8-bit onto 1-bit is refused.
        const bool sameKind = a.kind == b.kind || (a.kind == kLayer1bpp && b.kind == kLayer8bpp);
        if (!sameKind)
            return false;
        // Merging between 1- and 8-bit stores ignores the blend modes, so the two layers must
        // already agree on one.
        if (b.kind != kLayer32bpp && a.mode != b.mode)
            return false;
    }
    if (a.kind == kLayer32bpp) {
        if (!a.clipping && !a.masking)
            return true;
        return HasClippedLayersAbove(active - 1);
    }
    // Masking and clipping take effect through MergeMode, which MergePixels uses only when the
    // lower layer is 32-bit.
    if (a.masking || a.clipping)
        return b.kind == kLayer32bpp;
    return true;
}

bool CMangaDocument::ActiveIsEditableRaster() const
{
    const CMangaLayer* active = ActiveLayer();
    return active && active->visible && !active->locked && active->IsRaster();
}

bool CMangaDocument::ActiveIsEditableKind() const
{
    const CMangaLayer* active = ActiveLayer();
    if (!active || !active->visible || active->locked)
        return false;
    switch (active->kind) {
    case kLayer1bpp:
    case kLayer8bpp:
    case kLayer32bpp:
    case kLayer64bpp:
        return true;
    case kLayerVector:
        return active->objects.Count() > 0;
    default:
        return false;
    }
}

TVectorObjectList* CMangaDocument::ActiveVectorObjects() const
{
    CMangaLayer* active = ActiveLayer();
    return active && active->IsVector() ? &active->objects : nullptr;
}

bool CMangaDocument::ActiveIsVectorOrFolderWithRoom() const
{
    const CMangaLayer* active = ActiveLayer();
    return active && (active->IsVector() || active->IsFolder()) && LayerCount() != kMaxLayerCount;
}

bool CMangaDocument::HasColoredMonoLayers() const
{
    for (int i = 0; i < LayerCount(); ++i) {
        const CMangaLayer* layer = layers.Get(i);
        // The test relies on the 1- and 8-bit kinds ordering before kLayer32bpp. Hidden layers
        // count here, unlike in RequiredColorDepth.
        if (layer->kind < kLayer32bpp && !IsBlackOrWhite(layer->color))
            return true;
    }
    return false;
}

bool CMangaDocument::HasOffsetOrSizedLayers() const
{
    for (int i = 0; i < LayerCount(); ++i) {
        const CMangaLayer* layer = layers.Get(i);
        if (!layer->IsRaster())
            continue;
        if (layer->ofsx != 0 || layer->ofsy != 0 || layer->GetWidth() != width || layer->GetHeight() != height)
            return true;
    }
    return false;
}

int CMangaDocument::RequiredColorDepth() const
{
    for (int i = 0; i < LayerCount(); ++i) {
        const CMangaLayer* layer = layers.Get(i);
        if (!layer->visible)
            continue;
        if (layer->kind == kLayer32bpp)
            return 32;
        if (layer->kind < kLayer32bpp && !IsBlackOrWhite(layer->color))
            return 32;
    }
    // Also the answer for an empty document, or when the visible layers are all of kinds above
    // kLayer32bpp.
    return 8;
}

bool CMangaDocument::HasClippingLayers() const
{
    for (int i = 0; i < LayerCount(); ++i)
        if (layers.Get(i)->clipping)
            return true;
    return false;
}

bool CMangaDocument::HasMaskLayers() const
{
    for (int i = 0; i < LayerCount(); ++i)
        if (layers.Get(i)->masking)
            return true;
    return false;
}

bool CMangaDocument::HasVectorLayers() const
{
    for (int i = 0; i < LayerCount(); ++i)
        if (layers.Get(i)->IsVector())
            return true;
    return false;
}

bool CMangaDocument::HasHalftoneLayers() const
{
    for (int i = 0; i < LayerCount(); ++i)
        if (layers.Get(i)->kind == kLayer8bpp && layers.Get(i)->halftoneType != 0)
            return true;
    return false;
}

int CMangaDocument::CountNonFolderLayers() const
{
    int n = 0;
    for (int i = 0; i < LayerCount(); ++i)
        n += layers.Get(i)->IsFolder() ? 0 : 1;
    return n;
}

int CMangaDocument::CountComicObjects() const
{
    int n = 0;
    for (int i = 0; i < LayerCount(); ++i) {
        const CMangaLayer* layer = layers.Get(i);
        if (!layer->IsVector())
            continue;
        for (int k = 0; k < layer->objects.Count(); ++k)
            n += layer->objects.Get(k)->kind == kVectorComicGuide ? 1 : 0;
    }
    return n;
}

void CMangaDocument::RefreshAllThumbnails()
{
    for (int i = 0; i < LayerCount(); ++i) {
        // The thumbnail gets its size before it is drawn, the same order MergeActiveFolder uses.
        layers.Get(i)->ResizeThumbnail();
        layers.Get(i)->UpdateThumbnail();
    }
}

void CMangaDocument::RebuildAllLevels()
{
    for (int i = 0; i < LayerCount(); ++i)
        layers.Get(i)->RebuildLevels();
}

} // namespace vorn
