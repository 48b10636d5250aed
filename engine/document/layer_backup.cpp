// The untouched copies of the active layer and of the selection mask that a
// cancelled stroke is restored from. Only the backup of the active layer's
// depth holds content; refreshes after a region change move whole tiles (or
// just fill values), so they cost the changed tiles and nothing more.
#include "engine/document/manga_document.h"

#include "engine/support/parallel_indices.h"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace vorn {

namespace {

// backup.Assign(store) with the tiles copied on every core: a whole layer
// is copied each time the active layer changes, opening a document
// included. Each job makes and fills the tile of one position of its own.
template <class T>
void AssignOnEveryCore(TiledImage<T>& backup, const TiledImage<T>& store)
{
    if (!backup.Resize(store.width, store.height))
        return;
    std::vector<int> positions;
    for (int i = 0; i < store.tileCount; ++i) {
        backup.fills[i] = store.fills[i];
        if (store.tiles[i])
            positions.push_back(i);
    }
    ParallelForIndices(static_cast<int>(positions.size()), ParallelThreadCount(), [&](int, int k) {
        const int position = positions[static_cast<std::size_t>(k)];
        std::unique_ptr<T> tile(new (std::nothrow) T());
        // A tile that cannot be copied stays absent, as Assign leaves it.
        if (tile && tile->Assign(*store.tiles[position]))
            (void)backup.AdoptTile(position % store.tilesAcross, position / store.tilesAcross, std::move(tile));
    });
}

// Store and backup of the layer's depth, as one record per pixel kind.
template <class TStore>
void RefreshBackupRect(TStore& backup, const TStore& store, const TRect& r)
{
    if (r.IsFullArea(store.width, store.height)) {
        (void)backup.Assign(store);
        return;
    }
    backup.CopyRegion(store, &r);
}

template <class TStore>
void RestoreStoreRect(TStore& store, const TStore& backup, const TRect& r)
{
    typename TStore::PaintOp copy;
    (void)store.BlitRect(copy, r.x, r.y, backup, r.x, r.y, r.width, r.height);
}

} // namespace

void CMangaDocument::SnapshotActiveLayer()
{
    const CMangaLayer* layer = ActiveLayer();
    if (!layer)
        return;
    backup32.Clear();
    backup8.Clear();
    backup1.Clear();
    switch (layer->kind) {
    case kLayer32bpp:
        AssignOnEveryCore(backup32, layer->store32);
        break;
    case kLayer8bpp:
        AssignOnEveryCore(backup8, layer->store8);
        break;
    case kLayer1bpp:
        AssignOnEveryCore(backup1, layer->store1);
        break;
    default:
        break;
    }
    (void)workBuffer.ResizeColorPlanes(layer->GetWidth(), layer->GetHeight());
}

void CMangaDocument::SnapshotActiveLayerRect(int x, int y, int w, int h)
{
    const CMangaLayer* layer = ActiveLayer();
    if (!layer)
        return;
    const TRect r(x, y, w, h);
    switch (layer->kind) {
    case kLayer32bpp:
        RefreshBackupRect(backup32, layer->store32, r);
        break;
    case kLayer8bpp:
        RefreshBackupRect(backup8, layer->store8, r);
        break;
    case kLayer1bpp:
        RefreshBackupRect(backup1, layer->store1, r);
        break;
    default:
        break;
    }
    workBuffer.ClearColorPlanes();
}

void CMangaDocument::RestoreActiveLayerRect(const TRect& r)
{
    CMangaLayer* layer = ActiveLayer();
    if (!layer)
        return;
    switch (layer->kind) {
    case kLayer32bpp:
        RestoreStoreRect(layer->store32, backup32, r);
        break;
    case kLayer8bpp:
        RestoreStoreRect(layer->store8, backup8, r);
        break;
    case kLayer1bpp:
        RestoreStoreRect(layer->store1, backup1, r);
        break;
    default:
        return;
    }
    layer->UpdateLevelsInRect(r.x, r.y, r.width, r.height);
}

void CMangaDocument::SaveSelectionCopy(int x, int y, int w, int h)
{
    const CMangaSelection* selection = CurrentSelectionMask();
    if (!selection)
        return;
    const TiledImage8& mask = selection->mask;
    if (TRect(x, y, w, h).IsFullArea(mask.width, mask.height)) {
        (void)savedSelection.Assign(mask);
        return;
    }
    RestoreStoreRect(savedSelection, mask, TRect(x, y, w, h));
}

void CMangaDocument::RestoreSelectionRect(const TRect& r)
{
    CMangaSelection* selection = CurrentSelectionMask();
    if (!selection)
        return;
    RestoreStoreRect(selection->mask, savedSelection, r);
    TTilePyramid8& levels = selection->levels;
    if (!levels.base)
        return;
    TRect clipped = r;
    clipped.ClipToSize(levels.base->width, levels.base->height);
    if (clipped.width <= 0 || clipped.height <= 0)
        return;
    const TiledImage8* above = levels.base;
    for (int i = 0; i < kReducedLevelCount; ++i) {
        TRect step = clipped;
        step.AlignToGridSquare(2 << i);
        step.Divide(1 << i);
        HalveTiled8Rect(levels.levels[i], above, step.x, step.y, step.width, step.height);
        above = levels.levels[i];
    }
}

void CMangaDocument::OnActiveLayerChanged(int index, CMangaLayer* previous)
{
    if (index < 0 || !ActiveLayer())
        return;
    SnapshotActiveLayer();
    SaveSelectionCopyAll();
    (void)workBuffer.Resize(width, height);
    if (previous && previous->IsModified())
        previous->ComputeHistogram();
}

} // namespace vorn
