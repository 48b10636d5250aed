#pragma once
// The layer panel's four property commands (protect alpha, lock, opacity,
// clipping), the pending move offsets the move tool accumulates, the
// nine-position alignment arithmetic and the two questions with which the
// layer menu enables flip and align. The property commands have a
// single-layer form (exactly one layer selected in the panel: the whole
// property block recorded, kind 21) and a multi-layer form (the flags of
// every selected layer recorded, kind 22); the multi-layer form gives every
// selected layer the value the active layer gets. A value every layer it
// would set already has (an opacity released where it was) records no
// step. They need
// context.document and context.history. Application thread.
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CMangaDocument;
struct TEditContext;

void ToggleProtectAlpha(const TEditContext& context);
void ToggleLocked(const TEditContext& context);
void SetLayerOpacityOp(const TEditContext& context, std::uint8_t value);
// Under the wait cursor, document marked modified; in the multi-layer form a
// layer inside a closed folder keeps its value (though it is recorded).
void ToggleClipping(const TEditContext& context);

// Raster and vector layers; a folder only while nothing is selected; never a
// text layer, nor a layer locked itself or through a folder.
bool CanFlipActiveLayer(const TEditContext& context);
// A visible, unlocked raster, text or folder layer with at most one layer
// selected in the panel.
bool CanAlignActiveLayer(const TEditContext& context);

// Adds to (*x, *y) the shift that puts bounds of that size at one of nine
// places of the canvas: 0..8 row by row from the top-left; other positions
// add nothing.
void AlignOffset(const CMangaDocument& document, const TRect& bounds, int* x, int* y, int position);

// Every layer's pending move offset back to (0, 0).
void ResetMoveOffsets(const TEditContext& context);
// The offset added to the pending move offset of every layer that moves with
// the active one: with a folder active, the folder, everything inside it and
// its link group; otherwise the layers selected in the panel and the
// active layer's link group (also through a folder).
void AddMoveOffsetToMovingLayers(const TEditContext& context, const double offset[2]);

} // namespace vorn
