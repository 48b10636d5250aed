#pragma once
// What the undo and redo step does to the document for each record kind, in
// direction 0 (the record is an undo record) or 1 (the redo record the undo
// captured). Used only by the step.
#include <cstdint>

namespace vorn {

class CMangaDocument;
class ICanvasLink;
struct THistoryRecord;

// Whether the record holds what RestoreRecord needs in the direction, for
// the document as it is: false for a slot the memory trim emptied (kind 0),
// a payload its writer or the undo's capture could not have, a layer,
// mask, object or item the record names that the document lacks, and a
// layer move that can never land (LayerOffsetCanLand, the check the move's
// restore makes first). Such a record can never be put back whole, however
// often its restore runs.
[[nodiscard]] bool RecordRestorable(int direction, const THistoryRecord& r, const CMangaDocument& document);

// Whether a restore of the record that came back short, the record being
// restorable, failed for want of memory alone, so that run
// again with memory it can go whole: every tile stream the record holds (its
// own, its snapshots') reads through and its compressed blocks expand,
// every layer snapshot has its layer copy, with every material item it
// captured, and the stream of its kind.
// Reads the streams through; called only after a restore failed.
[[nodiscard]] bool RestoreMayGoWhole(const THistoryRecord& r);

// Puts the record's state back, brings what derives from it up to date
// (reduced levels, composite cache, active-layer backup, saved selection,
// dirty rectangle) and redraws what the kind redraws in the view, then adds
// the kind's update flags to *flags. The view may be null: only the
// document's side then runs. False when the state could not be put back
// whole; kinds without a restore here add no flags and report true.
// A restore that memory ran out for (false, or a bad_alloc) either changed
// nothing or left the document where the same restore run again reaches the
// record's state. What cannot be done twice (an exchange of held tiles, a
// layer or object inserted or removed, a move, a turn) is therefore made
// whole aside and done last, with nothing after it that can throw, or is
// undone when what follows it fails.
[[nodiscard]] bool RestoreRecord(int direction, const THistoryRecord& r, CMangaDocument& document, ICanvasLink* view,
                                 int* flags);

} // namespace vorn
