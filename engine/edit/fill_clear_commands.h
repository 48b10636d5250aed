#pragma once
// Filling and clearing the selected area of raster layers, each one undo
// step: "Fill (Selected)" paints one colour into the active layer where the
// selection is, "Clear (Selected)" empties the selected area of the active
// layer or of every layer selected in the layer panel. The selection mask is
// the coverage, so a partly selected pixel is partly filled or cleared;
// without a selection the whole layer is filled or emptied (as tile fill
// values: no tile memory). A selection counts when some pixel of it is
// selected, also when it is held only in tile fill values.
//
// Hidden and locked layers (also through a folder) are refused, and so is
// everything while a press of a selection, fill, move or transform tool is
// being dragged (context.pressInProgress). Need context.document and
// context.history; FillSelectionForeColor also context.toolSettings.
// A fill or clear whose result a layer cannot take whole (a tile that
// cannot be made) is taken back with its step and ends with a bad_alloc, as
// memory running out does. Application thread.
#include "engine/support/pixel_types.h"

namespace vorn {

struct TEditContext;

// 32-bit: normal over, or colour only (alpha kept) when the layer protects
// alpha; 8-bit: toward 255 minus the luminance; 1-bit: bits set where the
// selection reaches 128, whatever the colour. A fill that leaves every pixel
// as it was (the colour the area already has) records no step. Returns
// 0x221, or 0 when refused. Text, vector and folder layers change nothing
// (0x221).
int FillSelection(const TEditContext& context, TBpp32 colour);
// FillSelection with the fore colour as stored, alpha included.
int FillSelectionForeColor(const TEditContext& context);
// Two or more layers selected in the panel: ClearSelectionAreaLayers; else
// ClearSelectionArea. 0 while a press is in progress.
int ClearLayers(const TEditContext& context);
// The active layer: alpha (32-bit) or value (8-bit) lowered by the mask,
// bits cleared where it reaches 128; without a selection the layer emptied.
// A layer without content under the selection, or without any, records no
// step. Returns 0x221, or 0 when refused.
int ClearSelectionArea(const TEditContext& context);
// Every visible, unlocked raster layer selected in the panel that holds
// content where the clear reaches, as one step (none: no step). Returns 0.
int ClearSelectionAreaLayers(const TEditContext& context);

} // namespace vorn
