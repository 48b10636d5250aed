/*
 * Captures a document, or some of its layers, into a snapshot and puts it back later. A capture
 * first frees the old contents and copies the structure, then appends one layer snapshot per
 * index. The whole-document form also records the active index and streams the current selection
 * mask; having both the document copy and that stream marks a snapshot as whole. Restores go on
 * past a layer that fails and gather the failure in the returned flag.
 */
#include "engine/history/document_snapshot.h"

#include "engine/document/manga_document.h"
#include "engine/image/tile_levels.h"

#include <new>

namespace vorn {

bool TDocumentSnapshot::CaptureStructure(const CMangaDocument& live)
{
    // Freed first, so a failed allocation cannot leave layers of an earlier capture behind.
    Free();
    document = new (std::nothrow) CMangaDocument(live.snapSettings, live.engineSettings);
    if (!document)
        return false;
    document->Assign(live);
    return true;
}

bool TDocumentSnapshot::CaptureLayer(const CMangaDocument& live, int index)
{
    auto snapshot = std::make_unique<TLayerSnapshot>();
    const CMangaLayer* layer = live.GetLayer(index);
    // The entry is appended even when the layer is null or its capture fails. Dropping it would
    // shift the later entries, and restores pair entry i with the i-th captured layer.
    const bool ok = layer && snapshot->Capture(*layer, document);
    layers.push_back(std::move(snapshot));
    return ok;
}

bool TDocumentSnapshot::CaptureAll(const CMangaDocument& live)
{
    if (!CaptureStructure(live))
        return false;
    bool ok = true;
    activeIndex = live.ActiveIndex();
    // The call stands before ok, so the short circuit cannot skip the remaining layers after one
    // failure.
    for (int i = 0; i < live.LayerCount(); ++i)
        ok = CaptureLayer(live, i) && ok;
    const CMangaSelection* mask = live.CurrentSelectionMask();
    // Without a stream IsWholeDocument stays false, and Restore refuses the snapshot.
    if (!mask)
        return false;
    selection = new (std::nothrow) TTileStream(compression);
    if (!selection)
        return false;
    const TRect bounds = mask->mask.TileBounds();
    ok = selection->Write8(mask->mask, &bounds) && ok;
    // Kept beside the stream because Restore sizes the live mask from them before reading the
    // tiles.
    selectionWidth = mask->mask.width;
    selectionHeight = mask->mask.height;
    selectionShape = mask->shape;
    return ok;
}

bool TDocumentSnapshot::CaptureRange(const CMangaDocument& live, int first, int last)
{
    if (!CaptureStructure(live))
        return false;
    bool ok = true;
    // With first 2 and last 4, entries 0, 1 and 2 hold layers 2, 3 and 4; RestoreRange needs the
    // same first to put them back in place.
    for (int i = first; i <= last; ++i)
        ok = CaptureLayer(live, i) && ok;
    return ok;
}

bool TDocumentSnapshot::CaptureList(const CMangaDocument& live, const std::vector<int>& indices)
{
    if (!CaptureStructure(live))
        return false;
    bool ok = true;
    for (int index : indices)
        ok = CaptureLayer(live, index) && ok;
    return ok;
}

bool TDocumentSnapshot::Restore(CMangaDocument& live) const
{
    // Checked before the live document is touched, so a partial snapshot leaves it as it was.
    if (!IsWholeDocument())
        return false;
    // Gives the live document its layers and masks again, so the pointers used below are looked up
    // after it.
    live.Assign(*document);
    // One snapshot a layer of the copy: a layer without one would come back
    // empty.
    bool ok = LayerCount() == document->LayerCount();
    for (int i = 0; i < LayerCount(); ++i) {
        CMangaLayer* layer = live.GetLayer(i);
        ok = layer && layers[i]->Restore(*layer, &live) && ok;
    }
    // Only the current mask is kept; the others come back empty, but at the
    // canvas size, so that selecting into them works.
    for (int i = 0; i < live.masks.count; ++i) {
        CMangaSelection* other = live.GetSelectionMask(i);
        if (other == live.CurrentSelectionMask())
            continue;
        ok = other->mask.Resize(live.width, live.height) && ok;
        ok = ResizeLevels8(other->levels) && ok;
        ok = other->ResizeThumbnail() && ok;
    }
    if (CMangaSelection* mask = live.CurrentSelectionMask()) {
        // The order matters: size, then tiles, then the levels and outline, which are derived from
        // the restored pixels.
        ok = mask->mask.Resize(selectionWidth, selectionHeight) && ok;
        ok = selection->Restore8(mask->mask) && ok;
        ok = ResizeLevels8(mask->levels) && ok;
        ok = mask->ResizeThumbnail() && ok;
        mask->RebuildLevels();
        mask->outline.edges.clear();
        mask->outline.Build(mask->mask);
        mask->shape = selectionShape;
    } else {
        ok = false;
    }
    live.SetActiveLayer(activeIndex);
    return ok;
}

bool TDocumentSnapshot::RestoreRange(CMangaDocument& live, int first) const
{
    bool ok = true;
    for (int i = 0; i < LayerCount(); ++i) {
        CMangaLayer* layer = live.GetLayer(first + i);
        ok = layer && layers[i]->Restore(*layer, &live) && ok;
    }
    return ok;
}

bool TDocumentSnapshot::RestoreList(CMangaDocument& live, const std::vector<int>& indices) const
{
    // A length mismatch is reported, yet the pairs that exist are restored: three entries with two
    // indices restore entries 0 and 1 and return false.
    bool ok = indices.size() == layers.size();
    for (std::size_t i = 0; i < indices.size() && i < layers.size(); ++i) {
        CMangaLayer* layer = live.GetLayer(indices[i]);
        ok = layer && layers[i]->Restore(*layer, &live) && ok;
    }
    return ok;
}

// Nulling the pointers lets Free run again from the destructor or the next capture. The active
// index and the selection size and shape keep their old values.
void TDocumentSnapshot::Free()
{
    layers.clear();
    delete selection;
    selection = nullptr;
    delete document;
    document = nullptr;
}

std::int64_t TDocumentSnapshot::MemorySize() const
{
    if (!IsWholeDocument())
        return 0;
    std::int64_t bytes = document->MemoryUse() + selection->Capacity();
    for (const auto& layer : layers)
        bytes += layer->MemorySize();
    return bytes;
}

} // namespace vorn
