#pragma once
// The vector object kinds of the history: one object's state (27), an added
// object (28), and the selected objects of a layer moved (32) or turned (33).
// Kind 27 saves a state that both directions put back; 28, 32 and 33 save the
// change, which undo takes back and redo makes again.
#include <cstdint>

namespace vorn {

class CMangaDocument;
class ICanvasLink;
struct THistoryRecord;

// Redo capture: the same description, and for 27 and 28 a copy of the object
// as it is now. False when the layer or object does not exist or could not
// be copied whole.
[[nodiscard]] bool CaptureVectorRedo(const CMangaDocument& document, const THistoryRecord& undoRecord,
                                     THistoryRecord& redoRecord);
// Whether the layer, the objects and the copy the restore in the direction
// needs are there.
[[nodiscard]] bool VectorRecordRestorable(int direction, const THistoryRecord& r, const CMangaDocument& document);
// Restore in a direction, then the layer's objects drawn again in the view
// (may be null) and the canvas marked changed. False when a layer or object
// the record names is missing or an object could not be copied whole.
[[nodiscard]] bool RestoreVectorRecord(int direction, const THistoryRecord& r, CMangaDocument& document,
                                       ICanvasLink* view);

} // namespace vorn
