/*
 * Writes the steps that undo works from, one method for each kind of change. A writer takes the
 * slot at writeIndex through TakeRecord, mostly by way of Open, fills the fields its kind uses and
 * ends with Commit, which counts the step, moves writeIndex on and trims to the memory limit. The
 * payload has to be in place before Commit, because the trim measures it. A payload that could not
 * be had does not stop the commit: the step is there, and a false result tells the caller it is
 * incomplete.
 */
#include "engine/history/history_payloads.h"
#include "engine/history/manga_history.h"

#include "engine/document/manga_document.h"

#include <new>

namespace vorn {

// TakeRecord has already dropped the undone steps and discarded what the slot held, so redo is
// lost here and not at Commit. The step itself is not counted yet: writeIndex stays put until
// Commit, and a second Open before it would hand out the same slot.
THistoryRecord* CMangaHistory::Open(std::int32_t kind, const std::string& name)
{
    THistoryRecord* rec = TakeRecord();
    rec->kind = kind;
    rec->name = name;
    return rec;
}

bool CMangaHistory::RecordDocument(const CMangaDocument& document, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryDocument, name);
    rec->document = new (std::nothrow) TDocumentSnapshot();
    // A failed allocation leaves rec->document null, and the && then keeps CaptureAll from being
    // called through it.
    const bool held = rec->document && rec->document->CaptureAll(document);
    Commit();
    return held;
}

// Two integers are the whole payload, so unlike the capturing writers this one has no incomplete
// record to report.
void CMangaHistory::RecordResolution(int oldDpi, int newDpi, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryResolution, name);
    rec->args[0] = oldDpi;
    rec->args[1] = newDpi;
    Commit();
}

void CMangaHistory::RecordBackground(const CMangaDocument& document, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryBackground, name);
    rec->args[0] = document.checkerBG ? 1 : 0;
    BackgroundArgs(document, rec->args);
    Commit();
}

namespace {

// Tiles are held as copies while the history's memory allows (a copy is
// several times faster than compressing, and restores by exchange), else,
// or when the copies cannot be had, streamed.
template <class T>
bool RecordPixels(CMangaHistory& h, std::int32_t kind, TTileStream* THistoryRecord::*field,
                  std::shared_ptr<THeldTiles<T>> THistoryRecord::*heldField, const TiledImage<T>& store,
                  const TRect& r, int layerIndex, const std::string& name, std::int32_t compression)
{
    // A null rectangle succeeds without taking a slot, so undone steps stay redoable. A true
    // result therefore does not prove that a step was added.
    if (r.IsNull())
        return true;
    THistoryRecord* rec = h.TakeRecord();
    rec->kind = kind;
    rec->name = name;
    rec->rect = r;
    rec->args[0] = layerIndex;
    // TakeRecord must run first: dropping undone steps moves writeIndex, and MayHold leaves that
    // slot out of its sum. With a limit of 100 and 70 used by other steps, 30 bytes may be held
    // and 31 are streamed; when the others use nothing, any size may be held.
    if (h.MayHold(HeldBytesOf(store, r), h.writeIndex))
        rec->*heldField = CopyHeld(store, r);
    // The stream is written only when no copy was taken, so a record carries one form or the
    // other.
    const bool held = rec->*heldField || StreamOf(rec->*field, store, &r, compression);
    h.Commit();
    return held;
}

} // namespace

// The two member pointers must name fields of the store's own pixel type; the 8 and 1 bit writers
// below differ only in these and in the kind.
bool CMangaHistory::RecordPixels32(const TiledImage32& store, const TRect& r, int layerIndex, const std::string& name)
{
    return RecordPixels(*this, kHistoryPixels32, &THistoryRecord::tiles32, &THistoryRecord::held32, store, r, layerIndex, name, compression);
}

bool CMangaHistory::RecordPixels8(const TiledImage8& store, const TRect& r, int layerIndex, const std::string& name)
{
    return RecordPixels(*this, kHistoryPixels8, &THistoryRecord::tiles8, &THistoryRecord::held8, store, r, layerIndex, name, compression);
}

bool CMangaHistory::RecordPixels1(const TiledImage1& store, const TRect& r, int layerIndex, const std::string& name)
{
    return RecordPixels(*this, kHistoryPixels1, &THistoryRecord::tiles1, &THistoryRecord::held1, store, r, layerIndex, name, compression);
}

// Unlike the pixel writers, this one goes straight to a stream without asking MayHold, and it
// makes a step even for a null rectangle.
bool CMangaHistory::RecordSelection(const TiledImage8& mask, const TRect& r, int maskIndex, int shape,
                                    const std::string& name)
{
    THistoryRecord* rec = Open(kHistorySelection, name);
    rec->rect = r;
    rec->args[0] = maskIndex;
    rec->selectionShape = shape;
    const bool held = StreamOf(rec->tiles8, mask, &r, compression);
    Commit();
    return held;
}

bool CMangaHistory::RecordLayer(const CMangaLayer& layer, int layerIndex, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayer, name);
    rec->args[0] = layerIndex;
    const bool held = SnapshotOf(rec->layer, layer);
    Commit();
    return held;
}

bool CMangaHistory::RecordLayerAndSelection(const CMangaLayer& layer, int layerIndex, const CMangaSelection& mask,
                                            const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerAndSelection, name);
    rec->args[0] = layerIndex;
    // The two results are taken separately and joined only at the return, so a failed layer
    // snapshot does not keep the mask from being recorded.
    const bool layerHeld = SnapshotOf(rec->layer, layer);
    const bool maskHeld = StreamOf(rec->tiles8, mask.mask, nullptr, compression);
    Commit();
    return layerHeld && maskHeld;
}

bool CMangaHistory::RecordLayerRange(const CMangaDocument& document, int first, int last, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerRange, name);
    rec->args[0] = first;
    rec->args[1] = last;
    rec->document = new (std::nothrow) TDocumentSnapshot();
    const bool held = rec->document && rec->document->CaptureRange(document, first, last);
    Commit();
    return held;
}

// The indices are kept beside the snapshot made from the same vector, in the caller's order.
bool CMangaHistory::RecordLayerList(const CMangaDocument& document, const std::vector<int>& indices,
                                    const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerList, name);
    rec->list.assign(indices.begin(), indices.end());
    rec->document = new (std::nothrow) TDocumentSnapshot();
    const bool held = rec->document && rec->document->CaptureList(document, indices);
    Commit();
    return held;
}

void CMangaHistory::RecordLayerAdded(int layerIndex, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerAdded, name);
    rec->args[0] = layerIndex;
    Commit();
}

// The snapshot reads the layer itself, so the call has to come while the layer still exists.
bool CMangaHistory::RecordLayerDeleted(const CMangaLayer& layer, int layerIndex, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerDeleted, name);
    rec->args[0] = layerIndex;
    const bool held = SnapshotOf(rec->layer, layer);
    Commit();
    return held;
}

bool CMangaHistory::RecordLayerOrder(const CMangaDocument& document, int to, int moved, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerOrder, name);
    rec->args[0] = to;
    rec->args[1] = moved;
    // Building the list inside Filled lets a failure come back as the result, with the step still
    // committed.
    const bool held = Filled([&] { rec->list = ParentIdsOf(document); });
    Commit();
    return held;
}

bool CMangaHistory::RecordLayerTree(const CMangaDocument& document, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerTree, name);
    rec->args[0] = document.ActiveIndex();
    // Layer ids and parent ids are filled under one Filled, so a single result covers both lists.
    const bool held = Filled([&] {
        rec->list2 = LayerIdsOf(document);
        rec->list = ParentIdsOf(document);
    });
    Commit();
    return held;
}

bool CMangaHistory::RecordLayerProperties(int layerIndex, const TLayerProps& props, const std::wstring& layerName,
                                          const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerProperties, name);
    rec->args[0] = layerIndex;
    // The name's length, so that a name memory ran out for reads as missing
    // rather than as an empty name.
    rec->args[1] = static_cast<std::int32_t>(layerName.size());
    rec->props = props;
    // For a five-letter name args[1] is already 5 here, so if this copy fails the empty layerName
    // disagrees with it.
    const bool held = Filled([&] { rec->layerName = layerName; });
    Commit();
    return held;
}

bool CMangaHistory::RecordLayerFlags(const CMangaDocument& document, const std::vector<int>& indices,
                                     const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryLayerFlags, name);
    const bool held = Filled([&] {
        rec->list.assign(indices.begin(), indices.end());
        // FlagsOf is given the record's own list, so the assignment above must come first.
        rec->flags = FlagsOf(document, rec->list);
    });
    Commit();
    return held;
}

bool CMangaHistory::RecordSelectionCopy(const CMangaLayer& layer, int layerIndex, const CMangaSelection& mask,
                                        const TRect& r, const std::string& name)
{
    THistoryRecord* rec = Open(kHistorySelectionCopy, name);
    rec->rect = r;
    rec->args[0] = layerIndex;
    rec->selectionShape = mask.shape;
    const bool pixelsHeld = PixelsInRect(*rec, layer, r);
    // The mask goes into mask8 as a copy, not into tiles8 as a stream, and is attempted even when
    // the pixels failed.
    const bool maskHeld = CopyOf(rec->mask8, mask.mask);
    Commit();
    return pixelsHeld && maskHeld;
}

bool CMangaHistory::RecordSelectionMove(const CMangaLayer& layer, int layerIndex, const TRect& r,
                                        const std::string& name)
{
    THistoryRecord* rec = Open(kHistorySelectionMove, name);
    rec->rect = r;
    rec->args[0] = layerIndex;
    const bool held = PixelsInRect(*rec, layer, r);
    Commit();
    return held;
}

// Both layers are snapshotted in full, upper in layer and lower in layer2, matching args[0] and
// args[1].
bool CMangaHistory::RecordMergeDown(const CMangaLayer& upper, int upperIndex, const CMangaLayer& lower,
                                    int lowerIndex, bool flag, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryMergeDown, name);
    rec->args[0] = upperIndex;
    rec->args[1] = lowerIndex;
    rec->args[2] = flag ? 1 : 0;
    const bool upperHeld = SnapshotOf(rec->layer, upper);
    const bool lowerHeld = SnapshotOf(rec->layer2, lower);
    Commit();
    return upperHeld && lowerHeld;
}

void CMangaHistory::RecordDocumentTransform(int transform, const std::string& name)
{
    THistoryRecord* rec = Open(kHistoryDocumentTransform, name);
    rec->transform = transform;
    Commit();
}

// The mark takes a slot of its own and counts as a step: a group of three records fills five
// slots, and OpenStep returns 5 for it. OpenStep stops at the first closing mark it meets, so
// groups must not be nested.
void CMangaHistory::BeginGroup(const std::string& name)
{
    Open(kHistoryGroupBegin, name);
    Commit();
}

// Until this mark is written, OpenStep finds no end mark on top and undoes the group's records one
// at a time.
void CMangaHistory::EndGroup(const std::string& name)
{
    Open(kHistoryGroupEnd, name);
    Commit();
}

} // namespace vorn
