#include "engine/history/undo_restore.h"

#include "engine/document/canvas_link.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/history/history_record.h"
#include "engine/history/layer_offset_records.h"
#include "engine/history/layer_props.h"
#include "engine/history/material_records.h"
#include "engine/history/undo_redo_step.h"
#include "engine/history/vector_records.h"
#include "engine/support/dialog_wait.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace vorn {
namespace {

constexpr int kLayerFlags = UpdateFlags::LAYER_R | UpdateFlags::NAVI_R;
constexpr int kDocumentFlags = UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R;
constexpr int kPixelFlags = UpdateFlags::NAVI | UpdateFlags::LAYER;

TRect Widened(TRect r)
{
    r.AlignToGridSquare(kTileSize);
    return r;
}

void Reactivate(CMangaDocument& document)
{
    document.SetActiveLayer(document.ActiveIndex());
}

// The view's side of a restore; without a view only the document's side
// runs.
void RedrawView(ICanvasLink* view)
{
    if (view)
        view->Redraw();
}

// After a change that may show anywhere on the canvas.
void MarkCanvasChanged(CMangaDocument& document)
{
    document.InvalidateAllCompositeTiles();
    document.MarkAllDirty();
}

// The active layer's backup left to be copied whole on first use, which
// asks for no memory now.
void OweBackup(CMangaDocument& document) noexcept
{
    if (const CMangaLayer* layer = document.ActiveLayer())
        document.SnapshotActiveLayerRect(0, 0, layer->GetWidth(), layer->GetHeight());
}

// What derives from a state already put back (the active layer's backup,
// levels, the composite, the view) brought up to date. Memory running out
// here must not throw past the restore: a take-back that threw keeps its
// step, and the step's undo would then move, remove or insert again what
// was already put back. The state is whole; the backup is owed instead.
template <class TRefresh>
void RefreshAfterRestore(CMangaDocument& document, TRefresh&& refresh)
{
    try {
        refresh();
    } catch (const std::bad_alloc&) {
        OweBackup(document);
    }
}

// After pixels of the layer changed inside r (layer pixels): levels, backup,
// dirty rectangle and composite tiles over it, then that part of the view.
void RefreshLayerRect(CMangaDocument& document, CMangaLayer& layer, const TRect& r, ICanvasLink* view)
{
    NotifyLayerRectChanged(document, layer, r);
    if (!view)
        return;
    TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
    view->RedrawRect(r.x + layer.ofsx, r.y + layer.ofsy, r.width, r.height, options);
}

// Removes the layer and its flag; the selection is then repaired. False for
// an index outside the table.
bool RemoveLayerAt(CMangaDocument& document, int index)
{
    if (!document.layers.list.IsIndex(index))
        return false;
    document.layers.RemoveAt(index);
    if (document.LayerCount() > 0)
        document.layers.SyncSelection();
    return true;
}

// A layer made aside put in at index, where InsertNew would put a new one;
// its index there, or -1 when memory ran out for the table's entry (the
// table is then as it was and the layer freed).
int InsertMadeLayer(CMangaDocument& document, int index, std::unique_ptr<CMangaLayer> made)
{
    const int before = document.LayerCount();
    const std::unique_ptr<CMangaLayer> placeholder(document.layers.InsertNew(index));
    if (!placeholder)
        return -1;
    const int at = index >= 0 && index < before ? index : document.LayerCount() - 1;
    document.layers.list.items[at] = made.release();
    return at;
}

// A layer inserted at index from a snapshot. The layer is made whole aside
// and the table changes only once it could be had, so that memory running
// out leaves the layer out instead of half made at its place (the undo run
// again would insert a second one).
bool InsertLayerFrom(CMangaDocument& document, int index, const TLayerSnapshot* snapshot)
{
    bool whole = false;
    std::unique_ptr<CMangaLayer> made(snapshot ? snapshot->RestoreAside(document, &whole) : nullptr);
    return made && whole && InsertMadeLayer(document, index, std::move(made)) >= 0;
}

// A stream restores in place, each entry to what it holds, so a restore run
// again over one memory stopped part way completes it. Held tiles are
// exchanged, which done twice undoes itself: when what follows the exchange
// runs out of memory, the tiles are exchanged back before the bad_alloc
// goes on, and the layer is as it was for the restore run again.
template <class T, class TRefresh>
bool RestorePixels(const TTileStream* stream, bool (TTileStream::*restore)(TiledImage<T>&) const,
                   THeldTiles<T>* held, TiledImage<T>& store, const TRect& r, TRefresh&& refresh)
{
    if (!held) {
        // A missing stream restores nothing, but the layer is then not as
        // the record says.
        const bool ok = stream && (stream->*restore)(store);
        store.Compact(Widened(r));
        refresh();
        return ok;
    }
    ExchangeHeld(*held, store);
    try {
        store.Compact(Widened(r));
        refresh();
    } catch (const std::bad_alloc&) {
        ExchangeHeld(*held, store);
        throw;
    }
    return true;
}

bool RestorePixelKind(const THistoryRecord& r, CMangaDocument& document, CMangaLayer* layer, ICanvasLink* view)
{
    if (!layer)
        return false;
    const auto refresh = [&] { RefreshLayerRect(document, *layer, Widened(r.rect), view); };
    switch (r.kind) {
    case kHistoryPixels32:
        return RestorePixels(r.tiles32, &TTileStream::Restore32, r.held32.get(), layer->store32, r.rect, refresh);
    case kHistoryPixels8:
        return RestorePixels(r.tiles8, &TTileStream::Restore8, r.held8.get(), layer->store8, r.rect, refresh);
    default:
        return RestorePixels(r.tiles1, &TTileStream::Restore1, r.held1.get(), layer->store1, r.rect, refresh);
    }
}

bool RestoreSelection(const THistoryRecord& r, CMangaDocument& document)
{
    CMangaSelection* mask = document.GetSelectionMask(r.args[0]);
    if (!mask)
        return false;
    bool ok = true;
    mask->shape = r.selectionShape;
    if (r.selectionShape == kSelectionNone) {
        mask->mask.Clear();
        mask->outline.edges.clear();
        NotifySelectionCleared(document, *mask);
    } else if (r.selectionShape == kSelectionAll) {
        mask->mask.Fill(255);
        mask->outline.BuildRect(mask->mask, 0, 0, mask->mask.width, mask->mask.height);
        NotifySelectionFilled(document, *mask);
    } else {
        ok = r.tiles8 && r.tiles8->Restore8(mask->mask);
        mask->outline.Build(mask->mask);
        // A record of the whole mask rebuilds the levels only where tiles
        // hold something, not over the whole canvas.
        if (r.rect.IsFullArea(mask->mask.width, mask->mask.height)) {
            const TRect u = mask->mask.TileBounds();
            NotifySelectionReplaced(document, *mask, u.x, u.y, u.width, u.height);
        } else {
            NotifySelectionRegionChanged(document, *mask, r.rect.x, r.rect.y, r.rect.width, r.rect.height);
        }
    }
    return ok;
}

bool RestoreLayerSnapshot(const THistoryRecord& r, CMangaDocument& document, CMangaLayer* layer)
{
    const bool ok = layer && r.layer && r.layer->Restore(*layer, &document);
    if (layer)
        RefreshAfterRestore(document, [&] { layer->ComputeHistogram(); });
    return ok;
}

bool RestoreLayerAndSelection(const THistoryRecord& r, CMangaDocument& document, CMangaLayer* layer)
{
    bool ok = RestoreLayerSnapshot(r, document, layer);
    CMangaSelection* mask = document.CurrentSelectionMask();
    if (!mask)
        return false;
    if (r.tiles8)
        ok = r.tiles8->Restore8(mask->mask) && ok;
    else
        ok = false;
    mask->outline.Build(mask->mask);
    mask->RebuildLevels();
    return ok;
}

void SetParentIds(CMangaDocument& document, const std::vector<std::int32_t>& parents)
{
    const int n = std::min(document.LayerCount(), static_cast<int>(parents.size()));
    for (int i = 0; i < n; ++i)
        document.GetLayer(i)->parentId = parents[i];
}

// The document's layers in the order of `ids`; false when the ids are not
// exactly the document's layers, each once, as a reorder by them would drop
// a layer and leave its place empty.
bool LayersInOrderOf(const std::vector<std::int32_t>& ids, const CMangaDocument& document,
                     std::vector<CMangaLayer*>& out)
{
    const int n = document.LayerCount();
    if (static_cast<int>(ids.size()) != n)
        return false;
    out.assign(static_cast<std::size_t>(n), nullptr);
    std::vector<char> taken(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n && !out[static_cast<std::size_t>(i)]; ++k) {
            CMangaLayer* layer = document.layers.list.items[k];
            if (!taken[static_cast<std::size_t>(k)] && layer && layer->id == ids[static_cast<std::size_t>(i)]) {
                taken[static_cast<std::size_t>(k)] = 1;
                out[static_cast<std::size_t>(i)] = layer;
            }
        }
        if (!out[static_cast<std::size_t>(i)])
            return false;
    }
    return true;
}

// False when the record's order or parents do not cover the document's
// layers; each part is put back only when it does.
bool RestoreLayerTree(const THistoryRecord& r, CMangaDocument& document)
{
    const int n = document.LayerCount();
    std::vector<CMangaLayer*> order;
    const bool ordered = LayersInOrderOf(r.list2, document, order);
    const bool parented = n != 0 && n == static_cast<int>(r.list.size());
    if (ordered)
        for (int i = 0; i < n; ++i)
            document.ReplaceLayerAt(i, order[static_cast<std::size_t>(i)]);
    if (parented)
        SetParentIds(document, r.list);
    RefreshAfterRestore(document, [&] { document.SetActiveLayer(r.args[0]); });
    return ordered && (parented || n == 0);
}

bool RestoreLayerProperties(const THistoryRecord& r, CMangaDocument& document, CMangaLayer* layer)
{
    if (!layer)
        return false;
    // A name longer than the layer's has room for is copied aside before the
    // first property changes, so that memory running out leaves the layer
    // as it was; a shorter one is copied into the room it has.
    const bool fits = layer->name.capacity() >= r.layerName.size();
    std::wstring aside;
    if (!fits)
        aside = r.layerName;
    ApplyLayerProps(*layer, r.props);
    if (fits)
        layer->name.assign(r.layerName);
    else
        layer->name.swap(aside);
    // The screen's cells follow the halftone settings just put back.
    RefreshAfterRestore(document, [&] {
        layer->BuildHalftoneScreen(true);
        layer->RebuildLevels();
    });
    // A name memory ran out for while it was recorded was put back empty.
    return r.layerName.size() == static_cast<std::size_t>(r.args[1]);
}

bool RestoreLayerFlags(const THistoryRecord& r, CMangaDocument& document)
{
    bool ok = true;
    for (std::size_t i = 0; i < r.list.size() && i < r.flags.size(); ++i) {
        CMangaLayer* layer = document.GetLayer(r.list[i]);
        if (!layer) {
            ok = false;
            continue;
        }
        layer->clipping = r.flags[i].clipping ? 1 : 0;
        layer->protectAlpha = r.flags[i].protectAlpha ? 1 : 0;
        layer->locked = r.flags[i].locked ? 1 : 0;
        layer->alpha = static_cast<std::uint8_t>(r.flags[i].alpha & 0xff);
    }
    return ok && r.list.size() == r.flags.size();
}

// The mask the writer was given: the current one. The saved selection
// follows it, since selection strokes record from that copy.
bool RestoreSelectionCopyMask(const THistoryRecord& r, CMangaDocument& document)
{
    CMangaSelection* mask = document.CurrentSelectionMask();
    if (!mask || !r.mask8)
        return false;
    const bool ok = mask->mask.Assign(*r.mask8);
    mask->shape = r.selectionShape;
    const TRect u = mask->mask.TileBounds();
    mask->ResetLevelsInRect(u.x, u.y, u.width, u.height);
    mask->outline.Build(mask->mask);
    document.SaveSelectionCopyAll();
    mask->MarkModified();
    return ok;
}

// Whether the recorded image, put back at the rectangle's corner, reaches
// into the store: one wholly outside it writes nothing, whatever memory
// there is.
template <class T>
bool CopyReaches(const TiledImage<T>& store, const TiledImage<T>* image, const TRect& r)
{
    return image && image->width > 0 && image->height > 0
        && TRect(r.x, r.y, image->width, image->height).IntersectsArea(store.width, store.height);
}

// The copy record's pixels reach the layer's store; kinds without one of
// their own have none to put back.
bool SelectionCopyReaches(const THistoryRecord& r, const CMangaLayer& layer)
{
    switch (layer.kind) {
    case kLayer1bpp:
        return CopyReaches(layer.store1, r.image1, r.rect);
    case kLayer8bpp:
        return CopyReaches(layer.store8, r.image8, r.rect);
    case kLayer32bpp:
        return CopyReaches(layer.store32, r.image32, r.rect);
    default:
        return true;
    }
}

// A copy writes every pixel of the image in place, so one that missed a
// tile is completed by the restore run again.
template <class T>
bool CopyBlitAndCompact(TiledImage<T>& store, const TiledImage<T>* image, const TRect& r)
{
    if (!CopyReaches(store, image, r))
        return false;
    typename TiledImage<T>::PaintOp copy;
    const std::uint32_t missed = store.MissedTiles();
    const bool copied = store.Blit(copy, r.x, r.y, *image) && store.MissedTiles() == missed;
    store.CompactAll();
    return copied;
}

bool RestoreSelectionCopy(const THistoryRecord& r, CMangaDocument& document, CMangaLayer* layer, ICanvasLink* view)
{
    if (!layer)
        return false;
    bool ok = true;
    switch (layer->kind) {
    case kLayer1bpp:
        ok = CopyBlitAndCompact(layer->store1, r.image1, r.rect);
        break;
    case kLayer8bpp:
        ok = CopyBlitAndCompact(layer->store8, r.image8, r.rect);
        break;
    case kLayer32bpp:
        ok = CopyBlitAndCompact(layer->store32, r.image32, r.rect);
        break;
    default:
        break;
    }
    if (r.kind == kHistorySelectionCopy)
        ok = RestoreSelectionCopyMask(r, document) && ok;
    RefreshLayerRect(document, *layer, Widened(r.rect), nullptr);
    RedrawView(view);
    return ok;
}

// Undo of a merge down puts both layers back from their snapshots; redo
// merges again. The upper layer is made whole aside before the lower one
// changes: put back in place, the lower one comes out the same when the
// undo runs again, but an upper one inserted part way would be inserted
// twice.
bool RestoreMergeDown(int direction, const THistoryRecord& r, CMangaDocument& document)
{
    if (direction != 0) {
        // Merged in place, a lower layer that missed a tile of the blend
        // would be blended a second time by the redo run again, with the
        // upper layer gone by then.
        if (!document.MergeDownWhole(r.args[0]))
            return false;
        RefreshAfterRestore(document, [&] {
            if (document.LayerCount() > 0)
                document.SetActiveLayer(r.args[0] - 1);
        });
        return true;
    }
    bool upperWhole = false;
    std::unique_ptr<CMangaLayer> upper(r.layer ? r.layer->RestoreAside(document, &upperWhole) : nullptr);
    if (!upper || !upperWhole)
        return false;
    CMangaLayer* lower = document.GetLayer(r.args[1]);
    if (!lower || !r.layer2 || !r.layer2->Restore(*lower, &document))
        return false;
    if (InsertMadeLayer(document, r.args[0], std::move(upper)) < 0)
        return false;
    RefreshAfterRestore(document, [&] { document.SetActiveLayer(r.args[0]); });
    return true;
}

// Quarter turns undo each other; the half turn and the mirrors are their
// own inverses. Record codes differ from the turn codes of the document.
// False when the document could not be turned (it is then as it was).
bool RestoreDocumentTransform(int direction, const THistoryRecord& r, CMangaDocument& document)
{
    static constexpr int kTurnCode[5][2] = {{1, 0}, {0, 1}, {4, 4}, {2, 2}, {3, 3}};
    // Ended also when the turn throws.
    const CDialogWaitScope wait;
    bool turned = true;
    if (r.transform >= 0 && r.transform <= 4)
        turned = document.RotateOrFlip(kTurnCode[r.transform][direction == 0 ? 0 : 1], NoProgressCallback());
    return turned;
}

} // namespace

bool RecordRestorable(int direction, const THistoryRecord& r, const CMangaDocument& document)
{
    const CMangaLayer* layer = document.GetLayer(r.args[0]);
    const auto layersThere = [&](const std::vector<std::int32_t>& indices) {
        return std::all_of(indices.begin(), indices.end(), [&](std::int32_t i) { return document.GetLayer(i); });
    };
    switch (r.kind) {
    case 0:
        return false;
    case kHistoryDocument:
        return r.document && r.document->IsWholeDocument()
               && r.document->LayerCount() == r.document->document->LayerCount();
    case kHistoryPixels32:
        return layer && (r.held32 || r.tiles32);
    case kHistoryPixels8:
        return layer && (r.held8 || r.tiles8);
    case kHistoryPixels1:
        return layer && (r.held1 || r.tiles1);
    case kHistorySelection:
        return document.GetSelectionMask(r.args[0])
               && (r.selectionShape == kSelectionNone || r.selectionShape == kSelectionAll || r.tiles8);
    case kHistoryLayer:
        return layer && r.layer;
    case kHistoryLayerAndSelection:
        return layer && r.layer && r.tiles8 && document.CurrentSelectionMask();
    case kHistoryLayerRange:
        return r.document && r.document->LayerCount() == r.args[1] - r.args[0] + 1 && document.GetLayer(r.args[0])
               && document.GetLayer(r.args[1]);
    case kHistoryLayerList:
        return r.document && r.list.size() == static_cast<std::size_t>(r.document->LayerCount())
               && layersThere(r.list);
    case kHistoryLayerAdded:
    case kHistoryLayerDeleted:
        if ((r.kind == kHistoryLayerAdded) == (direction == 0))
            return layer != nullptr;
        return r.layer != nullptr;
    case kHistoryLayerOrder:
        return static_cast<int>(r.list.size()) == document.LayerCount() && layer && document.GetLayer(r.args[1]);
    case kHistoryLayerProperties:
        return layer != nullptr && r.layerName.size() == static_cast<std::size_t>(r.args[1]);
    // The order and the parents are written together, one entry a layer.
    case kHistoryLayerTree: {
        std::vector<CMangaLayer*> order;
        return r.list.size() == r.list2.size() && LayersInOrderOf(r.list2, document, order);
    }
    case kHistoryLayerFlags:
        return r.list.size() == r.flags.size() && layersThere(r.list);
    case kHistorySelectionCopy:
    case kHistorySelectionMove: {
        if (!layer)
            return false;
        return SelectionCopyReaches(r, *layer)
               && (r.kind == kHistorySelectionMove || (r.mask8 && document.CurrentSelectionMask()));
    }
    case kHistoryLayerOffset:
    case kHistoryLayersOffset:
        return LayerOffsetCanLand(direction, r, document);
    case kHistoryMergeDown:
        if (direction == 0)
            return r.layer && r.layer2 && document.GetLayer(r.args[1]);
        return layer && document.GetLayer(r.args[0] - 1);
    case kHistoryVectorObject:
    case kHistoryVectorAdded:
    case kHistoryVectorMove:
    case kHistoryVectorRotate:
        return VectorRecordRestorable(direction, r, document);
    case kHistoryMaterialAdded:
    case kHistoryMaterialDeleted:
    case kHistoryMaterialState:
    case kHistoryMaterialOrder:
        return MaterialRecordRestorable(direction, r, document);
    default:
        return true;
    }
}

namespace {

bool StreamsIntact(const TTileStream* tiles32, const TTileStream* tiles8, const TTileStream* tiles1)
{
    return (!tiles32 || tiles32->Intact32()) && (!tiles8 || tiles8->Intact8()) && (!tiles1 || tiles1->Intact1());
}

// A snapshot whose capture ran out of memory may lack the layer copy or the
// stream its restore reads; one whose copy is short of the layer's material
// items would restore the layer without them, however often it ran.
bool SnapshotIntact(const TLayerSnapshot* snapshot)
{
    if (!snapshot)
        return true;
    if (!snapshot->HoldsEveryItem())
        return false;
    switch (snapshot->layer->kind) {
    case kLayer1bpp:
        return snapshot->tiles1 && snapshot->tiles1->Intact1();
    case kLayer8bpp:
        return snapshot->tiles8 && snapshot->tiles8->Intact8();
    case kLayer32bpp:
    case kLayerText:
        return snapshot->tiles32 && snapshot->tiles32->Intact32();
    default:
        return true;
    }
}

} // namespace

bool RestoreMayGoWhole(const THistoryRecord& r)
{
    bool intact = StreamsIntact(r.tiles32, r.tiles8, r.tiles1) && SnapshotIntact(r.layer) && SnapshotIntact(r.layer2);
    if (const TDocumentSnapshot* snapshot = r.document) {
        for (const auto& layer : snapshot->layers)
            intact = intact && SnapshotIntact(layer.get());
        intact = intact && (!snapshot->selection || snapshot->selection->Intact8());
    }
    return intact;
}

bool RestoreRecord(int direction, const THistoryRecord& r, CMangaDocument& document, ICanvasLink* view, int* flags)
{
    CMangaLayer* layer = document.GetLayer(r.args[0]);
    bool ok = true;
    switch (r.kind) {
    case kHistoryDocument: {
        const int oldWidth = document.width;
        const int oldHeight = document.height;
        ok = r.document && r.document->Restore(document);
        document.MarkModified();
        MarkCanvasChanged(document);
        if (view && (document.width != oldWidth || document.height != oldHeight))
            view->CenterDocument();
        *flags |= kDocumentFlags;
        break;
    }
    case kHistoryResolution:
        document.SetResolution(r.args[0]);
        document.UpdateForResolution();
        *flags |= UpdateFlags::CHILD_R;
        break;
    case kHistoryBackground:
        document.checkerBG = r.args[0] == 1 ? 1 : 0;
        document.bgColor = (document.bgColor & 0xff000000u) | ((static_cast<TBpp32>(r.args[1]) & 0xffu) << 16)
                         | ((static_cast<TBpp32>(r.args[2]) & 0xffu) << 8) | (static_cast<TBpp32>(r.args[3]) & 0xffu);
        *flags |= UpdateFlags::CHILD_R | UpdateFlags::NAVI_R;
        break;
    case kHistoryPixels32:
    case kHistoryPixels8:
    case kHistoryPixels1:
        ok = RestorePixelKind(r, document, layer, view);
        *flags |= kPixelFlags;
        break;
    case kHistorySelection:
        ok = RestoreSelection(r, document);
        *flags |= UpdateFlags::CHILD;
        break;
    case kHistoryLayer:
        ok = RestoreLayerSnapshot(r, document, layer);
        RefreshAfterRestore(document, [&] {
            Reactivate(document);
            MarkCanvasChanged(document);
            RedrawView(view);
        });
        *flags |= kLayerFlags;
        break;
    case kHistoryLayerAndSelection:
        ok = RestoreLayerAndSelection(r, document, layer);
        RefreshAfterRestore(document, [&] {
            Reactivate(document);
            MarkCanvasChanged(document);
            RedrawView(view);
        });
        *flags |= kLayerFlags;
        break;
    case kHistoryLayerRange:
        ok = r.document && r.document->RestoreRange(document, r.args[0])
             && r.document->LayerCount() == r.args[1] - r.args[0] + 1;
        // Not re-activated, but the active layer may be one of the range,
        // and the next stroke records from its backup.
        RefreshAfterRestore(document, [&] {
            document.SnapshotActiveLayer();
            MarkCanvasChanged(document);
        });
        *flags |= kDocumentFlags;
        break;
    case kHistoryLayerList:
        ok = r.document && r.document->RestoreList(document, r.list);
        RefreshAfterRestore(document, [&] {
            Reactivate(document);
            MarkCanvasChanged(document);
        });
        *flags |= kDocumentFlags;
        break;
    case kHistoryLayerAdded:
    case kHistoryLayerDeleted:
        // Undo of an addition and redo of a deletion remove the layer; the
        // other two put it back from the snapshot.
        if ((r.kind == kHistoryLayerAdded) == (direction == 0)) {
            ok = RemoveLayerAt(document, r.args[0]);
            RefreshAfterRestore(document, [&] {
                if (document.LayerCount() > 0)
                    document.SetActiveLayer(r.args[0] - 1);
            });
        } else {
            ok = InsertLayerFrom(document, r.args[0], r.layer);
        }
        RefreshAfterRestore(document, [&] {
            Reactivate(document);
            MarkCanvasChanged(document);
            RedrawView(view);
        });
        *flags |= kLayerFlags;
        break;
    case kHistoryLayerOrder:
        if (direction == 0)
            (void)document.layers.Move(r.args[1], r.args[0]);
        else
            (void)document.layers.Move(r.args[0], r.args[1]);
        SetParentIds(document, r.list);
        ok = static_cast<int>(r.list.size()) == document.LayerCount();
        RefreshAfterRestore(document, [&] {
            Reactivate(document);
            MarkCanvasChanged(document);
            RedrawView(view);
        });
        *flags |= kLayerFlags;
        break;
    case kHistoryLayerTree:
        ok = RestoreLayerTree(r, document);
        RefreshAfterRestore(document, [&] {
            MarkCanvasChanged(document);
            RedrawView(view);
        });
        *flags |= kLayerFlags;
        break;
    case kHistoryLayerProperties:
        ok = RestoreLayerProperties(r, document, layer);
        MarkCanvasChanged(document);
        RedrawView(view);
        *flags |= kLayerFlags;
        break;
    case kHistoryLayerFlags:
        ok = RestoreLayerFlags(r, document);
        MarkCanvasChanged(document);
        *flags |= kDocumentFlags;
        break;
    case kHistorySelectionCopy:
    case kHistorySelectionMove:
        ok = RestoreSelectionCopy(r, document, layer, view);
        *flags |= kPixelFlags;
        break;
    case kHistoryLayerOffset:
    case kHistoryLayersOffset:
        ok = RestoreLayerOffset(direction, r, document);
        RefreshAfterRestore(document, [&] { RedrawView(view); });
        *flags |= kPixelFlags;
        break;
    case kHistoryMergeDown:
        ok = RestoreMergeDown(direction, r, document);
        RefreshAfterRestore(document, [&] {
            MarkCanvasChanged(document);
            RedrawView(view);
        });
        *flags |= kLayerFlags;
        break;
    case kHistoryDocumentTransform:
        ok = RestoreDocumentTransform(direction, r, document);
        RefreshAfterRestore(document, [&] {
            MarkCanvasChanged(document);
            RedrawView(view);
        });
        *flags |= UpdateFlags::NAVI_R | UpdateFlags::LAYER;
        break;
    case kHistoryVectorObject:
    case kHistoryVectorMove:
    case kHistoryVectorRotate:
        ok = RestoreVectorRecord(direction, r, document, view);
        RefreshAfterRestore(document, [&] { RedrawView(view); });
        *flags |= UpdateFlags::NAVI_R | UpdateFlags::LAYER;
        break;
    case kHistoryVectorAdded:
        ok = RestoreVectorRecord(direction, r, document, view);
        RefreshAfterRestore(document, [&] { RedrawView(view); });
        *flags |= UpdateFlags::LAYER;
        break;
    case kHistoryMaterialAdded:
    case kHistoryMaterialDeleted:
    case kHistoryMaterialState:
    case kHistoryMaterialOrder:
        ok = RestoreMaterial(direction, r, document, view);
        *flags |= r.kind == kHistoryMaterialState ? UpdateFlags::NAVI_R : UpdateFlags::NAVI_R | UpdateFlags::LAYER;
        break;
    default:
        break;
    }
    return ok;
}

} // namespace vorn
