#include "engine/edit/layer_transform_command.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/floating_draw.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/support/parallel_indices.h"

#include <algorithm>
#include <new>

namespace vorn {
namespace {

const char* const kUndoName = "Layer Transform";

// Geometry in document coordinates drawn into a store whose origin is the
// layer's offset.
TFloatPlacement AtLayer(int ofsx, int ofsy)
{
    TFloatPlacement at;
    at.originX = ofsx;
    at.originY = ofsy;
    return at;
}

// Uniform tiles become fill values, tile rows shared out over the cores.
template <class T>
void CompactOnEveryCore(TiledImage<T>& store)
{
    ParallelForIndices(store.tilesDown, ParallelThreadCount(), [&](int, int row) {
        for (int col = 0; col < store.tilesAcross; ++col)
            store.CompactTile(col, row);
    });
}

// The layer's offset baked into a store of the document's size. A store
// that already is one at offset 0 keeps its pixels where they are: only its
// uniform tiles are compacted, as the rebuilt store would have them.
void BakeOffset(CMangaLayer& layer)
{
    const int docW = layer.document ? layer.document->width : layer.GetWidth();
    const int docH = layer.document ? layer.document->height : layer.GetHeight();
    if (layer.ofsx != 0 || layer.ofsy != 0 || layer.GetWidth() != docW || layer.GetHeight() != docH ||
        layer.width != docW || layer.height != docH) {
        layer.ApplyOffset(0, 0);
        return;
    }
    if (layer.kind == kLayer32bpp)
        CompactOnEveryCore(layer.store32);
    else if (layer.kind == kLayer8bpp)
        CompactOnEveryCore(layer.store8);
    else if (layer.kind == kLayer1bpp)
        CompactOnEveryCore(layer.store1);
}

template <class TBase, class TLevel>
struct TOwnedLevels {
    TTilePyramid<TBase, TLevel> pyramid;
    explicit TOwnedLevels(TiledImage<TBase>* base)
    {
        pyramid.base = base;
        for (auto*& level : pyramid.levels)
            level = new TiledImage<TLevel>();
    }
    ~TOwnedLevels()
    {
        for (auto* level : pyramid.levels)
            delete level;
    }
    TOwnedLevels(const TOwnedLevels&) = delete;
    TOwnedLevels& operator=(const TOwnedLevels&) = delete;
};

// One member of a transformed folder, in its own coordinates; false when a
// store it needs cannot be had (the member is then as it was) or a write
// missed a tile.
bool TransformMember(CMangaLayer& member, const TiledImage8* mask, const CFreeTransform& t, int interpolation)
{
    // The piece is taken from the member before the member changes.
    const CMangaLayer& copy = member;
    const TRect& r = t.sourceRect;
    const int at = member.ofsx - r.x, down = member.ofsy - r.y;
    const TFloatPlacement place = AtLayer(member.ofsx, member.ofsy);
    TPaintOp8 op8;
    op8.opacity = 255;
    switch (member.kind) {
    case kLayer1bpp: {
        TiledImage1 piece;
        if (!piece.Resize(r.width, r.height))
            return false;
        op8.mode = EPaintMode::kOr;
        (void)BlitTiled1To1(op8, piece, at, down, copy.store1, 0, 0, copy.store1.width, copy.store1.height);
        if (mask) {
            op8.mode = EPaintMode::kSubtract;
            (void)BlitTiledAll8To1(op8, member.store1, -member.ofsx, -member.ofsy, *mask);
            op8.mode = EPaintMode::kSubtractInverse;
            (void)BlitTiledAll8To1(op8, piece, -r.x, -r.y, *mask);
        } else {
            member.store1.Clear();
        }
        if (piece.MissedTiles() != 0)
            return false;
        DrawFloatingPiece(member.store1, piece, t, place, interpolation);
        break;
    }
    case kLayer8bpp: {
        TiledImage8 piece;
        if (!piece.Resize(r.width, r.height))
            return false;
        op8.mode = EPaintMode::kOr;
        (void)BlitTiled8To8(op8, piece, at, down, copy.store8, 0, 0, copy.store8.width, copy.store8.height);
        if (mask) {
            op8.mode = EPaintMode::kSubtract;
            (void)BlitTiledAll8To8(op8, member.store8, -member.ofsx, -member.ofsy, *mask);
            op8.mode = EPaintMode::kSubtractInverse;
            (void)BlitTiledAll8To8(op8, piece, -r.x, -r.y, *mask);
        } else {
            member.store8.Clear();
        }
        // A scaled-down piece is drawn from its levels.
        TOwnedLevels<CImage8, CImage8> levels(&piece);
        if (piece.MissedTiles() != 0 || !ResizeLevels8(levels.pyramid) || !RecomputeLevels8(levels.pyramid) ||
            levels.pyramid.incomplete)
            return false;
        DrawFloatingPiece(member.store8, piece, &levels.pyramid, t, place, interpolation);
        break;
    }
    case kLayer32bpp: {
        TiledImage32 piece;
        if (!piece.Resize(r.width, r.height))
            return false;
        TPaintOp32 op32;
        op32.mode = EPaintMode::kCopy;
        (void)BlitTiled32To32(op32, piece, at, down, copy.store32, 0, 0, copy.store32.width, copy.store32.height);
        if (mask) {
            op32.mode = EPaintMode::kErase;
            (void)BlitTiledAll8To32(op32, member.store32, -member.ofsx, -member.ofsy, *mask);
            op32.mode = EPaintMode::kEraseInverse;
            (void)BlitTiledAll8To32(op32, piece, -r.x, -r.y, *mask);
        } else {
            member.store32.Clear();
        }
        TOwnedLevels<CImage32, CImage32> levels(&piece);
        if (piece.MissedTiles() != 0 || !ResizeLevels32(levels.pyramid) || !RecomputeLevels32(levels.pyramid) ||
            levels.pyramid.incomplete)
            return false;
        DrawFloatingPiece(member.store32, piece, &levels.pyramid, t, place, interpolation);
        break;
    }
    default:
        return true;
    }
    BakeOffset(member);
    member.RebuildLevels();
    return true;
}

} // namespace

int TransformLayer(const TEditContext& context, CFreeTransform& transform, int interpolation)
{
    if (EditingRefused(context) || !context.history)
        return kUpdateNone;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.ActiveLayer();
    const CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!layer || !layer->visible || layer->locked)
        return kUpdateNone;
    if (!transform.HasChange()) {
        transform.CancelFloat(doc);
        return kUpdateNone;
    }
    const TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    const int active = doc.ActiveIndex();
    bool whole = true;
    if (layer->IsFolder()) {
        transform.PasteBack(doc, *layer);
        int first = 0, last = 0;
        if (doc.GetFolderSpan(active, &first, &last)) {
            // Members the transform cannot reach whole leave every member as
            // the record holds it.
            whole = WrittenWholeOrTakenBack(context, [&] {
                if (!RecordedOrWithdrawn(*context.history,
                                         [&] { return context.history->RecordLayerRange(doc, first, last, kUndoName); }))
                    return false;
                for (int i = first; i <= last; ++i) {
                    CMangaLayer& member = *doc.GetLayer(i);
                    if (!doc.IsVisibleInTree(i) || doc.IsLockedInTree(i) || !member.IsRaster())
                        continue;
                    // A member the transform lifted, found by id: the table
                    // may not list the members in the order of the span. The
                    // paste back gave it its pixels from before the lift.
                    const auto found = std::find_if(transform.savedLayers.begin(), transform.savedLayers.end(),
                                                    [&](const auto& saved) { return saved->id == member.id; });
                    if (found == transform.savedLayers.end() || (*found)->kind != member.kind)
                        continue;
                    const CLayerTileWatch watch(member);
                    if (!TransformMember(member, mask, transform, interpolation) || !watch.Whole())
                        return false;
                }
                return true;
            });
        }
    } else if (layer->IsRaster()) {
        const int ofsx = layer->ofsx, ofsy = layer->ofsy;
        // A store the lift took whole is lent back for the record only: the
        // layer it then leaves empty is the layer pasted back and cut, as
        // the rectangle holds all its content.
        const bool lent = mask == nullptr && transform.LendOriginal(*layer);
        if (!lent)
            transform.PasteBack(doc, *layer);
        // A result the layer cannot take whole leaves the layer as the
        // record holds it.
        whole = WrittenWholeOrTakenBack(context, [&] {
            const TRect& r = transform.sourceRect;
            if (!RecordedOrWithdrawn(*context.history,
                                     [&] { return context.history->RecordLayer(*layer, active, kUndoName); })) {
                // The lent store stays: the layer is as before the lift.
                if (lent)
                    layer->UpdateLevelsInRect(r.x - ofsx, r.y - ofsy, r.width, r.height);
                return false;
            }
            if (lent)
                transform.TakeBackOriginal(*layer);
            const CLayerTileWatch watch(*layer);
            const TRect local(r.x - ofsx, r.y - ofsy, r.width, r.height);
            TPaintOp8 cut8;
            cut8.mode = EPaintMode::kSubtract;
            TPaintOp32 cut32;
            cut32.mode = EPaintMode::kErase;
            const TFloatPlacement at = AtLayer(ofsx, ofsy);
            switch (layer->kind) {
            case kLayer1bpp: {
                if (mask)
                    (void)BlitTiledAll8To1(cut8, layer->store1, -ofsx, -ofsy, *mask);
                else if (!lent)
                    (void)layer->store1.FillRect(local.x, local.y, local.width, local.height, 0);
                DrawFloating(layer->store1, transform, at);
                break;
            }
            case kLayer8bpp:
                if (mask)
                    (void)BlitTiledAll8To8(cut8, layer->store8, -ofsx, -ofsy, *mask);
                else if (!lent)
                    (void)layer->store8.FillRect(local.x, local.y, local.width, local.height, 0);
                DrawFloating(layer->store8, transform, at, interpolation);
                break;
            default:
                if (mask)
                    (void)BlitTiledAll8To32(cut32, layer->store32, -ofsx, -ofsy, *mask);
                else if (!lent)
                    (void)layer->store32.FillRect(local.x, local.y, local.width, local.height, 0);
                DrawFloating(layer->store32, transform, at, interpolation);
                break;
            }
            BakeOffset(*layer);
            return watch.Whole();
        });
    }
    // A step taken back may have made the layers anew.
    if (CMangaLayer* shown = whole ? layer : doc.ActiveLayer())
        NotifyLayerChanged(doc, *shown, true);
    transform.ClearFloating();
    if (!whole)
        throw std::bad_alloc();
    return kUpdateMoved;
}

} // namespace vorn
