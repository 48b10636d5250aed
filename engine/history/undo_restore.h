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
[[nodiscard]] bool RestoreRecord(int direction, const THistoryRecord& r, CMangaDocument& document, ICanvasLink* view,
                                 int* flags);

} // namespace vorn
