#pragma once
// What the undo and redo step does to the document for each record kind, in
// direction 0 (the record is an undo record) or 1 (the redo record the undo
// captured). Used only by the step.
#include <cstdint>

namespace vorn {

class CMangaDocument;
class ICanvasLink;
struct THistoryRecord;

// Puts the record's state back, brings what derives from it up to date
// (reduced levels, composite cache, active-layer backup, saved selection,
// dirty rectangle) and redraws what the kind redraws in the view, then adds
// the kind's update flags to *flags. The view may be null: only the
// document's side then runs. False when the state could not be put back
// whole; kinds without a restore here add no flags and report true.
// A restore that memory ran out for (false, or a bad_alloc) either changed
// nothing or left the document where the same restore run again reaches the
// record's state; a restore that came back true leaves nothing to run
// again, so that what cannot be done twice (an exchange of held tiles, a
// layer removed or inserted, an object moved) is done last, or undone when
// what follows it fails.
// Whether the record holds what RestoreRecord needs in the direction, for
// the document as it is: false for a slot the memory trim emptied (kind 0),
// a payload its writer or the undo's capture could not have, and a layer,
// mask, object or item the record names that the document lacks. Such a
// record can never be put back whole, however often its restore runs.
[[nodiscard]] bool RecordRestorable(int direction, const THistoryRecord& r, const CMangaDocument& document);

// Whether every tile stream the record holds (its own, its snapshots') is
// whole: each entry reads and each compressed block expands. A restorable
// record whose restore failed over intact streams failed for want of
// memory, and the restore run again can go whole. Reads the streams through.
[[nodiscard]] bool RecordPayloadIntact(const THistoryRecord& r);

[[nodiscard]] bool RestoreRecord(int direction, const THistoryRecord& r, CMangaDocument& document, ICanvasLink* view,
                                 int* flags);

} // namespace vorn
