#pragma once
// The two calls around every application of a filter to the active layer,
// which make it one undo step: RecordLayerUndo before the kernel runs,
// CompactCurrentLayer after it. Only raster layers (1, 8 and 32 bits) take
// part; for any other kind both do nothing, text layers included.
//
// Both use the filter area: with something selected (by content: a mask
// compacted into fill values still selects) the union of the mask's tiles
// that exist or have a non-zero fill, moved into layer coordinates; with
// nothing selected the layer's whole store. A filter context built for the
// kernel must take the same rectangle, so that the record covers every pixel
// the kernel may write. Application thread.
#include "engine/document/manga_layer.h"
#include "engine/filter/filter_context.h"
#include "engine/support/rect.h"

#include <string>

namespace vorn {

class CMangaDocument;
struct TEditContext;

// Layer coordinates; may reach past the store up to the next tile line.
TRect FilterArea(const CMangaDocument& document, const CMangaLayer& layer);

// Records the store's tiles under the filter area (kind 4, 5 or 6) with the
// name. Needs context.document and context.history. A filter whose writes
// reach past the filter area (whole mosaic cells) records the area it may
// write instead, in layer coordinates. False when the step could not take
// the pixels for lack of memory (it is recorded all the same); true when
// the step holds them or nothing was recorded.
bool RecordLayerUndo(const TEditContext& context, const std::string& name);
bool RecordLayerUndo(const TEditContext& context, const std::string& name, const TRect& area);
// Frees every uniform tile of the whole store into its fill value, then
// notifies the change over the filter area, or over the given one.
void CompactCurrentLayer(const TEditContext& context);
void CompactCurrentLayer(const TEditContext& context, const TRect& changed);

} // namespace vorn
