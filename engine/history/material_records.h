#pragma once
// The material kinds of the history: an item added (35) or deleted (36),
// an item's placement or shape changed (37), an item moved in the list
// (38). Records name the layer by index and the item by its list position.
#include <cstdint>

namespace vorn {

class CMangaDocument;
class ICanvasLink;
struct THistoryRecord;

inline constexpr std::int32_t kHistoryMaterialAdded = 35;
inline constexpr std::int32_t kHistoryMaterialDeleted = 36;
inline constexpr std::int32_t kHistoryMaterialState = 37;
inline constexpr std::int32_t kHistoryMaterialOrder = 38;

// Redo capture of kinds 35 to 38. False when memory ran out or the item a
// state record names is missing.
[[nodiscard]] bool CaptureMaterialRedo(const CMangaDocument& document, const THistoryRecord& undoRecord,
                                       THistoryRecord& redoRecord);
// Whether the layer, the items and the pixels the restore in the direction
// needs are there.
[[nodiscard]] bool MaterialRecordRestorable(int direction, const THistoryRecord& r, const CMangaDocument& document);
// Restore of kinds 35 to 38 in a direction (0 undo, 1 redo), then the
// layer's overlay rendered again and the canvas redrawn. False when the
// layer or item the record names is missing.
[[nodiscard]] bool RestoreMaterial(int direction, const THistoryRecord& r, CMangaDocument& document,
                                   ICanvasLink* view);

} // namespace vorn
