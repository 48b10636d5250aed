#pragma once
// The two offset kinds of the history: one layer's content moved (23) and
// several layers moved together (26). Both record the move itself; undo
// applies the opposite move, redo the move again.
//
// A move bakes the content into a fresh store placed by the offset rule, so
// applying the opposite move gives the content back at its place but not
// always in the store it had: a store that had grown past content since
// erased comes back smaller. Later records of that layer address pixels in
// store coordinates, so each record also keeps the store's origin and size
// from before the move (after it, in a redo record) and the restore puts
// the content back into exactly that store. A vector layer moved with others
// has no store to place: its objects move instead.
#include <cstdint>

namespace vorn {

class CMangaDocument;
class CMangaLayer;
struct THistoryRecord;

// Redo capture of kinds 23 and 26: the same move, and the stores' placement
// now. False when a listed layer does not exist.
[[nodiscard]] bool CaptureLayerOffsetRedo(const CMangaDocument& document, const THistoryRecord& undoRecord,
                                          THistoryRecord& redoRecord);
// Whether the move of kind 23 or 26 in a direction can land whatever
// memory there is: every layer it names exists, and each raster layer's
// content, moved, stays within the largest store a move may make and
// within the placement the record keeps for its store. What this refuses
// RestoreLayerOffset refuses before anything changes; past it, only memory
// stops the restore. Reads content bounds, allocates nothing.
[[nodiscard]] bool LayerOffsetCanLand(int direction, const THistoryRecord& r, const CMangaDocument& document);
// Restore of kinds 23 and 26 in a direction, each moved layer then notified
// as changed whole (levels, composite cache, and for kind 23 or the active
// layer also the backup and the whole canvas dirty). False, every layer
// as it was, when a move can never land (LayerOffsetCanLand) or memory ran
// out; false as well when a named layer is missing, the others moved.
[[nodiscard]] bool RestoreLayerOffset(int direction, const THistoryRecord& r, CMangaDocument& document);

} // namespace vorn
