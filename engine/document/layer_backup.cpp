// The untouched copies of the active layer and of the selection mask that a
// cancelled stroke is restored from. Only the backup of the active layer's
// depth holds content; refreshes after a region change move whole tiles (or
// just fill values), so they cost the changed tiles and nothing more. After
// a whole-layer change the copy waits for its first reader: an undo or redo
// of a whole layer then ends with the repaint, and a run of them copies the
// layer once, when the next stroke starts.
#include "engine/document/manga_document.h"

#include "engine/image/tile_copy.h"

#include <algorithm>
#include <new>

namespace vorn {

namespace {

// Store and backup of the layer's depth, as one record per pixel kind. False
// when the backup could not take the store's pixels: a tile that cannot be
// copied leaves its position as the store's fill.
template <class T>
bool RefreshBackupRect(TiledImage<T>& backup, const TiledImage<T>& store, const TRect& r)
{
    if (r.IsFullArea(store.width, store.height)) {
        if ((backup.width != store.width || backup.height != store.height) && !backup.Resize(store.width, store.height))
            return false;
        return CopyTilesOnEveryCore(backup, store, 0, 0, store.tilesAcross, store.tilesDown);
    }
    if (r.IsNull() || backup.width != store.width || backup.height != store.height)
        return true;
    TRect aligned = r;
    aligned.AlignToGridSquare(kTileSize);
    const int col0 = std::max(aligned.x / kTileSize, 0);
    const int row0 = std::max(aligned.y / kTileSize, 0);
    const int col1 = static_cast<int>(
        std::min<std::int64_t>((std::int64_t{aligned.x} + aligned.width) / kTileSize, store.tilesAcross));
    const int row1 = static_cast<int>(
        std::min<std::int64_t>((std::int64_t{aligned.y} + aligned.height) / kTileSize, store.tilesDown));
    return CopyTilesOnEveryCore(backup, store, col0, row0, col1, row1);
}

// False when a tile could not be made.
template <class TStore>
bool RestoreStoreRect(TStore& store, const TStore& backup, const TRect& r)
{
    typename TStore::PaintOp copy;
    const std::uint32_t missed = store.MissedTiles();
    (void)store.BlitRect(copy, r.x, r.y, backup, r.x, r.y, r.width, r.height);
    return store.MissedTiles() == missed;
}

// The rectangle is the whole store of the layer's depth.
bool CoversStore(const CMangaLayer& layer, const TRect& r)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return r.IsFullArea(layer.store32.width, layer.store32.height);
    case kLayer8bpp:
        return r.IsFullArea(layer.store8.width, layer.store8.height);
    case kLayer1bpp:
        return r.IsFullArea(layer.store1.width, layer.store1.height);
    default:
        return false;
    }
}

// The backup of the layer's depth brought to the whole of its store; false
// when it could not be.
bool RefreshWholeBackup(const CMangaLayer& layer, TiledImage32& backup32, TiledImage8& backup8, TiledImage1& backup1)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return RefreshBackupRect(backup32, layer.store32, TRect(0, 0, layer.store32.width, layer.store32.height));
    case kLayer8bpp:
        return RefreshBackupRect(backup8, layer.store8, TRect(0, 0, layer.store8.width, layer.store8.height));
    case kLayer1bpp:
        return RefreshBackupRect(backup1, layer.store1, TRect(0, 0, layer.store1.width, layer.store1.height));
    default:
        return true;
    }
}

} // namespace

TiledImage32& CMangaDocument::Backup32()
{
    BringBackupUpToDate();
    return backup32;
}

TiledImage8& CMangaDocument::Backup8()
{
    BringBackupUpToDate();
    return backup8;
}

TiledImage1& CMangaDocument::Backup1()
{
    BringBackupUpToDate();
    return backup1;
}

void CMangaDocument::BringBackupUpToDate()
{
    if (!backupStale)
        return;
    backupStale = false;
    const CMangaLayer* layer = ActiveLayer();
    if (!layer)
        return;
    // A copy with holes is taken again at the next read.
    backupStale = !RefreshWholeBackup(*layer, backup32, backup8, backup1);
}

bool CMangaDocument::BackupUpToDate()
{
    BringBackupUpToDate();
    return !backupStale;
}

void CMangaDocument::SnapshotActiveLayer()
{
    backupStale = false;
    const CMangaLayer* layer = ActiveLayer();
    if (!layer)
        return;
    backup32.Clear();
    backup8.Clear();
    backup1.Clear();
    backupStale = !RefreshWholeBackup(*layer, backup32, backup8, backup1);
    (void)workBuffer.ResizeColorPlanes(layer->GetWidth(), layer->GetHeight());
}

void CMangaDocument::SnapshotActiveLayerRect(int x, int y, int w, int h)
{
    const CMangaLayer* layer = ActiveLayer();
    if (!layer)
        return;
    const TRect r(x, y, w, h);
    if (CoversStore(*layer, r))
        backupStale = true;
    if (!backupStale) {
        bool refreshed = true;
        // This runs after a change has landed, an undo's take-back among
        // them: memory running out here must not leave the change half
        // reported, so the refresh is simply owed.
        try {
            switch (layer->kind) {
            case kLayer32bpp:
                refreshed = RefreshBackupRect(backup32, layer->store32, r);
                break;
            case kLayer8bpp:
                refreshed = RefreshBackupRect(backup8, layer->store8, r);
                break;
            case kLayer1bpp:
                refreshed = RefreshBackupRect(backup1, layer->store1, r);
                break;
            default:
                break;
            }
        } catch (const std::bad_alloc&) {
            refreshed = false;
        }
        // A backup with holes would be a stroke's undo step and cancel
        // source: it is copied whole before it is next read.
        backupStale = !refreshed;
    }
    workBuffer.ClearColorPlanes();
}

void CMangaDocument::RestoreActiveLayerRect(const TRect& r)
{
    CMangaLayer* layer = ActiveLayer();
    if (!layer)
        return;
    BringBackupUpToDate();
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
        savedSelectionStale = !savedSelection.Assign(mask);
        return;
    }
    // A copy with holes is copied whole before it is next used; a rectangle
    // that cannot be copied in leaves it so too.
    if (!savedSelectionStale && !RestoreStoreRect(savedSelection, mask, TRect(x, y, w, h)))
        savedSelectionStale = true;
}

void CMangaDocument::RestoreSelectionRect(const TRect& r)
{
    CMangaSelection* selection = CurrentSelectionMask();
    if (!selection)
        return;
    RestoreStoreRect(selection->mask, savedSelection, r);
    // Through the pyramid's own update, which marks levels it could not
    // make whole, so that the canvas mends them.
    UpdateLevelsInRect8(selection->levels, r.x, r.y, r.width, r.height);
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
