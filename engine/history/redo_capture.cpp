/*
 * Fills the redo record of a history step from the document as it stands, with the matching undo
 * record saying what to read. CaptureStepRedo is the entry: it clears the slot's redo record, then
 * either shares the undo record's held tiles or hands over to CaptureRedo. That function switches
 * on the record's kind and copies from the undo record, reads the document, or does both. A false
 * result travels straight back up, and the step then doesn't count as captured.
 */
#include "engine/history/history_payloads.h"
#include "engine/history/layer_offset_records.h"
#include "engine/history/material_records.h"
#include "engine/history/manga_history.h"
#include "engine/history/vector_records.h"

#include "engine/document/manga_document.h"

#include <new>

namespace vorn {
namespace {

bool CaptureWhole(TDocumentSnapshot*& out, const CMangaDocument& document)
{
    // Stored in the record before it is filled, so a snapshot whose capture fails partway is still
    // reachable through the record.
    out = new (std::nothrow) TDocumentSnapshot();
    return out && out->CaptureAll(document);
}

bool CapturePixels(const CMangaLayer* layer, const THistoryRecord& u, THistoryRecord& r, std::int32_t compression)
{
    // The rectangle has to be in r first, since the stream calls below take its address.
    r.rect = u.rect;
    r.args[0] = u.args[0];
    if (!layer)
        return false;
    switch (u.kind) {
    case kHistoryPixels32:
        return StreamOf(r.tiles32, layer->store32, &r.rect, compression);
    case kHistoryPixels8:
        return StreamOf(r.tiles8, layer->store8, &r.rect, compression);
    default:
        return StreamOf(r.tiles1, layer->store1, &r.rect, compression);
    }
}

void CopyArgs(const THistoryRecord& u, THistoryRecord& r, int n)
{
    for (int i = 0; i < n; ++i)
        r.args[i] = u.args[i];
}

} // namespace

bool CaptureRedo(const CMangaDocument& document, const THistoryRecord& u, THistoryRecord& r, std::int32_t compression)
{
    // Looked up for every kind, though args[0] isn't always a layer index: the selection kind
    // passes it to GetSelectionMask. A null is therefore a failure only in the cases that use the
    // layer.
    const CMangaLayer* layer = document.GetLayer(u.args[0]);
    switch (u.kind) {
    case kHistoryDocument:
        return CaptureWhole(r.document, document);
    case kHistoryResolution:
        // The undo record already carries the value to go forward to, so the document isn't read:
        // args of {300, 600} there give args[0] = 600 here.
        r.args[0] = u.args[1];
        return true;
    case kHistoryBackground:
        BackgroundArgs(document, r.args);
        return true;
    case kHistoryPixels32:
    case kHistoryPixels8:
    case kHistoryPixels1:
        return CapturePixels(layer, u, r, compression);
    case kHistorySelection: {
        r.rect = u.rect;
        r.args[0] = u.args[0];
        const CMangaSelection* mask = document.GetSelectionMask(u.args[0]);
        if (!mask)
            return false;
        // The mask's own shape: one derived from its tiles would call a
        // select-all mask "other" and a rectangle "other", and a mask whose
        // only content is in fills "nothing".
        r.selectionShape = mask->shape;
        return StreamOf(r.tiles8, mask->mask, &r.rect, compression);
    }
    case kHistoryLayer:
    case kHistoryLayerAdded:
        r.args[0] = u.args[0];
        return layer && SnapshotOf(r.layer, *layer);
    case kHistoryLayerAndSelection: {
        r.args[0] = u.args[0];
        const CMangaSelection* mask = document.CurrentSelectionMask();
        bool ok = layer && SnapshotOf(r.layer, *layer);
        // ok stands last so that the mask is streamed even when the layer snapshot failed; the
        // result is still false if either is missing.
        ok = mask && StreamOf(r.tiles8, mask->mask, nullptr, compression) && ok;
        return ok;
    }
    case kHistoryLayerRange:
        CopyArgs(u, r, 2);
        r.document = new (std::nothrow) TDocumentSnapshot();
        return r.document && r.document->CaptureRange(document, u.args[0], u.args[1]);
    case kHistoryLayerList:
        r.list = u.list;
        r.document = new (std::nothrow) TDocumentSnapshot();
        return r.document && r.document->CaptureList(document, u.list);
    case kHistoryLayerDeleted:
        // Only the index is kept. No layer content is read, so a null layer is no failure here.
        r.args[0] = u.args[0];
        return true;
    case kHistoryLayerOrder:
        CopyArgs(u, r, 2);
        r.list = ParentIdsOf(document);
        return true;
    case kHistoryLayerTree:
        // Ids, parents and active index all come from the document's present state, none from the
        // undo record.
        r.list2 = LayerIdsOf(document);
        r.list = ParentIdsOf(document);
        r.args[0] = document.ActiveIndex();
        return true;
    case kHistoryLayerProperties:
        r.args[0] = u.args[0];
        if (!layer)
            return false;
        r.props = PropsOfLayer(*layer);
        r.args[1] = static_cast<std::int32_t>(layer->name.size());
        r.layerName = layer->name;
        return true;
    case kHistoryLayerFlags:
        r.list = u.list;
        // Reads the flags through r.list, so the list must be copied first.
        r.flags = FlagsOf(document, r.list);
        return true;
    case kHistorySelectionCopy:
    case kHistorySelectionMove: {
        r.rect = u.rect;
        CopyArgs(u, r, 3);
        bool ok = layer && PixelsInRect(r, *layer, r.rect);
        if (u.kind == kHistorySelectionCopy) {
            // The mask the restore writes to, with its own shape (see the
            // selection kind above).
            const CMangaSelection* mask = document.CurrentSelectionMask();
            ok = mask && CopyOf(r.mask8, mask->mask) && ok;
            r.selectionShape = mask ? mask->shape : kSelectionNone;
        }
        return ok;
    }
    case kHistoryLayerOffset:
    case kHistoryLayersOffset:
        return CaptureLayerOffsetRedo(document, u, r);
    case kHistoryMergeDown:
        // A change, not a state: redo merges again.
        CopyArgs(u, r, 3);
        return true;
    case kHistoryDocumentTransform:
        r.transform = u.transform;
        return true;
    case kHistoryVectorObject:
    case kHistoryVectorAdded:
    case kHistoryVectorMove:
    case kHistoryVectorRotate:
        return CaptureVectorRedo(document, u, r);
    case kHistoryMaterialAdded:
    case kHistoryMaterialDeleted:
    case kHistoryMaterialState:
    case kHistoryMaterialOrder:
        return CaptureMaterialRedo(document, u, r);
    default:
        // A kind without a case succeeds with nothing added to the record.
        return true;
    }
}

bool CMangaHistory::CaptureStepRedo(const CMangaDocument& document, int k)
{
    // Steps below captured are done already. With captured at 2, steps 0 and 1 return here, and
    // step 2 is captured and raises it to 3. Steps must be taken in ascending order: going to step
    // 3 first would set it to 4, and step 2 would be passed over later.
    if (k < progress_.captured)
        return true;
    const int s = StepSlot(0, k);
    THistoryRecord& u = undo[s];
    THistoryRecord& r = redo[s];
    // Drops whatever the slot held, including the remains of a failed attempt, so this must come
    // before kind and name are set.
    r.Clear();
    r.kind = u.kind;
    r.name = u.name;
    // Held tiles are their own redo state: the restore exchanges them with
    // the layer's, so the redo record shares the set.
    if (u.HoldsTiles()) {
        r.rect = u.rect;
        r.args[0] = u.args[0];
        r.held32 = u.held32;
        r.held8 = u.held8;
        r.held1 = u.held1;
    } else if (!CaptureRedo(document, u, r, compression)) {
        // captured stays as it was, so a later call for this step starts over.
        return false;
    }
    progress_.captured = k + 1;
    return true;
}

} // namespace vorn
