// Folding layers together: merge down bakes the upper layer into the one
// below it as the canvas shows the pair, merge folder replaces a folder by
// one layer holding its composite.
//
// The pair's blending goes through the compositor's own blits, so a merged
// layer shows the pixels the two layers showed before.
#include "engine/document/manga_document.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/compositor.h"
#include "engine/document/layer_tile_watch.h"

#include <cstdint>
#include <memory>
#include <new>

namespace vorn {

namespace {

// Mask modes win over clipping, clipping over the layer's own blend mode.
EPaintMode MergeMode(const CMangaLayer& upper)
{
    if (upper.masking)
        return upper.maskingType == 0 ? EPaintMode::kErase : EPaintMode::kEraseInverse;
    if (upper.clipping)
        return upper.ClippedCompositeMode();
    return upper.CompositeMode();
}

void BlendInto32(CMangaLayer& lower, const CMangaLayer& upper, const TiledImage32& source, int dx, int dy)
{
    TPaintOp32 op;
    op.mode = MergeMode(upper);
    op.opacity = upper.alpha;
    (void)BlitTiled32To32(op, lower.store32, dx, dy, source, 0, 0, source.width, source.height);
}

// The upper layer's colour pixels as the canvas shows them: with its edge
// effect, unless the lower layer has one of its own, which will show over
// both after the merge.
const TiledImage32& ColourSource(CMangaLayer& upper, const CMangaLayer& lower)
{
    if (upper.effect == 0 || lower.effect != 0)
        return upper.store32;
    // An effect never rendered at this size is rendered now.
    if (upper.edgeMask.width != upper.store32.width || upper.edgeMask.height != upper.store32.height) {
        upper.ResizeEdgeImages();
        upper.RenderEdgeEffect(nullptr);
    }
    return upper.edgeResult;
}

// A 1- or 8-bit store drawn as coverage in the layer's colour into a 32-bit
// store of its size; false when that store or one of its tiles cannot be
// made: a coverage with holes would merge as a layer with holes.
template <class TStore, class TBlit>
bool CoverageIn32(TiledImage32& out, const TStore& store, TBpp32 colour, TBlit blit)
{
    if (!out.Resize(store.width, store.height))
        return false;
    const std::uint32_t missed = out.MissedTiles();
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    op.coverageColour = colour;
    (void)blit(op, out, 0, 0, store, 0, 0, store.width, store.height);
    return out.MissedTiles() == missed;
}

// The upper layer's pixels with its material items baked in, so they reach
// the lower layer as the canvas showed them; the pixels themselves when it
// has none. Null when the copy cannot be made whole.
const TiledImage32* WithMaterials(TiledImage32& scratch, const CMangaLayer& upper, const TiledImage32& pixels)
{
    if (!upper.materials.HasItems())
        return &pixels;
    const std::uint32_t missed = scratch.MissedTiles();
    if (!scratch.Assign(pixels))
        return nullptr;
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    (void)BlitTiledAll32To32(op, scratch, -upper.ofsx, -upper.ofsy, upper.materials.overlay);
    return scratch.MissedTiles() == missed ? &scratch : nullptr;
}

// False, the lower layer untouched, when what is to be merged into it could
// not be made whole.
bool MergePixels(CMangaLayer& upper, CMangaLayer& lower)
{
    const int dx = upper.ofsx - lower.ofsx;
    const int dy = upper.ofsy - lower.ofsy;
    TiledImage32 coverage;
    switch (upper.kind) {
    case kLayer32bpp:
        if (lower.kind == kLayer32bpp) {
            const TiledImage32* source = WithMaterials(coverage, upper, ColourSource(upper, lower));
            if (!source)
                return false;
            BlendInto32(lower, upper, *source, dx, dy);
        }
        break;
    case kLayer8bpp:
        if (lower.kind == kLayer8bpp) {
            // Coverage moves toward full; blend modes mean nothing between
            // two coverage stores.
            TPaintOp8 op;
            op.mode = EPaintMode::kCoverageValue;
            op.coverageColour = 255;
            op.opacity = upper.alpha;
            (void)BlitTiled8To8(op, lower.store8, dx, dy, upper.store8, 0, 0, upper.store8.width,
                                upper.store8.height);
        } else if (lower.kind == kLayer32bpp) {
            if (!CoverageIn32(coverage, upper.store8, upper.color, BlitTiled8To32))
                return false;
            BlendInto32(lower, upper, coverage, dx, dy);
        }
        break;
    case kLayer1bpp: {
        // Bits are ink at full strength whatever the layer's opacity.
        TPaintOp8 op;
        op.mode = EPaintMode::kOr;
        if (lower.kind == kLayer1bpp)
            (void)BlitTiled1To1(op, lower.store1, dx, dy, upper.store1, 0, 0, upper.store1.width,
                                upper.store1.height);
        else if (lower.kind == kLayer8bpp)
            (void)BlitTiled1To8(op, lower.store8, dx, dy, upper.store1, 0, 0, upper.store1.width,
                                upper.store1.height);
        else if (lower.kind == kLayer32bpp) {
            if (!CoverageIn32(coverage, upper.store1, upper.color, BlitTiled1To32))
                return false;
            BlendInto32(lower, upper, coverage, dx, dy);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace

bool CMangaDocument::MergeDown(int index)
{
    CMangaLayer* upper = GetLayer(index);
    CMangaLayer* lower = GetLayer(index - 1);
    if (!upper || !lower)
        return true;
    if (!MergePixels(*upper, *lower))
        return false;
    lower->RebuildLevels();
    layers.RemoveAt(index);
    layers.SyncSelection();
    if (LayerCount() > 0)
        SetActiveLayer(index - 1);
    MarkModified();
    MarkAllDirty();
    return true;
}

bool CMangaDocument::MergeDownWhole(int index)
{
    CMangaLayer* upper = GetLayer(index);
    CMangaLayer* lower = GetLayer(index - 1);
    if (!upper || !lower)
        return true;
    std::unique_ptr<CMangaLayer> merged(new (std::nothrow) CMangaLayer());
    if (!merged)
        return false;
    merged->document = this;
    if (!merged->Assign(*lower, this))
        return false;
    const std::uint64_t missed = MissedLayerTiles(*merged);
    if (!MergePixels(*upper, *merged) || MissedLayerTiles(*merged) != missed)
        return false;
    merged->RebuildLevels();
    const std::unique_ptr<CMangaLayer> replaced(lower);
    layers.list.items[index - 1] = merged.release();
    layers.RemoveAt(index);
    layers.SyncSelection();
    MarkModified();
    MarkAllDirty();
    return true;
}

void CMangaDocument::MergeActive()
{
    MergeDown(ActiveIndex());
}

bool CMangaDocument::CanMergeFolder() const
{
    if (LayerCount() >= kMaxLayerCount)
        return false;
    const CMangaLayer* active = ActiveLayer();
    return active && active->IsFolder() && !ListFolderMembers(ActiveIndex()).empty();
}

bool CMangaDocument::MergeActiveFolder()
{
    CMangaLayer* folder = ActiveLayer();
    if (!folder || !folder->IsFolder() || !compositor)
        return true;
    const int folderIndex = ActiveIndex();
    const std::wstring name = folder->name;
    const bool clipping = folder->clipping != 0;
    const bool masking = folder->masking != 0;
    const int maskingType = folder->maskingType;
    const int parentId = folder->parentId;
    const int mode = folder->mode;

    // Everything the new layer needs is made before the folder goes, so a
    // failed allocation leaves the document as it was.
    // A composite that lacks a tile or a band's buffer lacks a part.
    const std::uint32_t shortBefore = compositor->ShortComposites();
    TiledImage32 composite;
    compositor->RenderLayerToTiled(composite, *folder);
    if (composite.MissedTiles() != 0 || compositor->ShortComposites() != shortBefore)
        return false;
    CMangaLayer* merged = layers.InsertNew(folderIndex + 1);
    if (!merged) {
        SetActiveLayer(folderIndex);
        return false;
    }
    merged->document = this;
    merged->kind = kLayer32bpp;
    if (!merged->Resize(width, height) || !merged->store32.Assign(composite)) {
        layers.RemoveAt(folderIndex + 1);
        layers.SyncSelection();
        SetActiveLayer(folderIndex);
        return false;
    }
    merged->id = NextLayerId();
    merged->parentId = parentId;
    merged->mode = mode == kBlendThrough ? kBlendNormal : mode;
    merged->name = name;
    merged->clipping = clipping ? 1 : 0;
    if (masking) {
        merged->masking = 1;
        merged->maskingType = maskingType;
    }
    merged->RebuildLevels();
    merged->ResizeThumbnail();
    merged->UpdateThumbnail();
    merged->ComputeHistogram();
    const int mergedId = merged->id;

    SetActiveLayer(folderIndex);
    DeleteLayer(folderIndex);
    SetActiveLayerById(mergedId);
    MarkModified();
    MarkAllDirty();
    return true;
}

} // namespace vorn
