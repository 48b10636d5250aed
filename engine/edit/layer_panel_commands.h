#pragma once
// The edits the layer list and the layer panel make to one layer by index:
// its colour, its blend mode, the values of the property dialog and the
// entrenching of its halftone screen. Each records one undo step before it
// changes the layer and marks the document modified; an index that names no
// layer, and for the colour and the blend mode a value the layer already
// has, change nothing and record nothing (false). They need
// context.document and context.history. Application thread.
#include "engine/support/pixel_types.h"

#include <cstdint>
#include <string>

namespace vorn {

class CMangaDocument;
struct TEditContext;

// What the layer property dialog sets; the watercolour edge only on a
// 32-bit layer.
struct TLayerDialogValues {
    std::wstring name;
    bool draft = false;
    TBpp32 color = 0xff000000u;
    std::int32_t effect = 0;
    std::int32_t edgeWidth = 3;
    std::int32_t edgeAlpha = 255;
};

// The layer's colour, always opaque; recorded as its properties.
bool SetLayerColorOp(const TEditContext& context, int layerIndex, TBpp32 color);
// The blend mode, recorded as the layer's properties; the composite is
// redrawn.
bool SetLayerBlendModeOp(const TEditContext& context, int layerIndex, std::int32_t mode);
// The dialog's values, recorded as the layer's properties, also when they
// are the layer's own (OK confirmed an unedited dialog).
bool SetLayerDialogValues(const TEditContext& context, int layerIndex, const TLayerDialogValues& values);
// The panel's opacity release: SetLayerOpacityOp under the wait cursor, then
// the document marked modified even when the command refused the change.
void SetPanelOpacity(const TEditContext& context, std::uint8_t value);
// The halftone screen baked into the layer's pixels, recorded as the whole
// layer ("Layer Rasterize") under the wait cursor. False, nothing recorded
// or marked modified, for a layer without a halftone screen.
bool EntrenchLayerEffect(const TEditContext& context, int layerIndex);

// Visibility is not recorded, yet it changes what the document shows: it
// counts as an unsaved change and the composite is redrawn. The index must
// name a layer.
// Flips the layer's visibility, or with others that of every other layer.
void FlipLayerVisibility(CMangaDocument& document, int layerIndex, bool others);
void SetLayerVisibility(CMangaDocument& document, int layerIndex, bool visible);

} // namespace vorn
