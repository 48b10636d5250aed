#pragma once
// Commands on the material items of the active raster layer (bitmaps from
// the material library and comic-panel frames floating above the pixels),
// each one undo step: add, add a frame, delete, raise, lower, reset scale or
// angle, and merge them into the pixels. And the texture fill, which tiles a
// pattern straight into the active layer's pixels through the selection
// ("Fill (Texture)").
//
// Every command refuses before it records: without an active layer, on a
// hidden or locked layer (also through a folder), and where it has nothing
// to act on (a full list for the adds, no current item, an item already at
// the end it would move past). Memory running out for a step, for the
// change or for the items' overlay drawn after it leaves the items, the
// pixels and the undo list as they were, and the call ends with a
// bad_alloc. Need context.document and context.history; the frame's colour
// reads context.toolSettings. Application thread.
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"

#include <string>

namespace vorn {

struct TEditContext;
struct TTextureParams;

// "Add Material": a bitmap item centred on (x, y) at scale 1, unturned. On
// 8-bit and 1-bit layers the image is turned grey first, in place. True when
// the item was added.
bool AddMaterial(const TEditContext& context, CImage32& image, int x, int y);
// "Add Material (Koma)": a rectangular frame of the given line width, black
// or (with useForeColour) the fore colour; on 8-bit layers the fore colour's
// luminance as grey, on 1-bit layers black or white by whether the fore
// colour counts as ink.
bool AddMaterialKoma(const TEditContext& context, int left, int top, int width, int height, int lineWidth,
                     bool useForeColour);
// "Delete Material": the current item; the selection is kept consistent
// (the next item takes the index, or the new last one).
void DeleteMaterial(const TEditContext& context);
// The frame property dialog's OK: the current item, a rectangular or polygon
// frame, takes the line width and colour, recorded as the item's state with
// the empty name; the document is marked modified and the items redrawn.
// Refused only without a current frame: unlike the commands around it, a
// hidden or locked layer takes the change too.
bool SetFrameBorder(const TEditContext& context, int lineWidth, TBpp32 color);
// The current item one place up (toward the end) or down, under the
// caller's name.
void RaiseMaterial(const TEditContext& context, const std::string& undoName);
void LowerMaterial(const TEditContext& context, const std::string& undoName);
// The current item's scale back to 1 and/or its angle to 0.
void ResetMaterial(const TEditContext& context, bool resetScale, bool resetAngle, const std::string& undoName);
// Every item blended into the layer's pixels (32-bit over; 8-bit as ink by
// alpha; 1-bit bits set for dark, cleared for light pixels of alpha 128 or
// more), then the list emptied. Recorded as the whole layer.
void RasterizeMaterials(const TEditContext& context, const std::string& undoName);

// "Fill (Texture)": each pattern given (32-bit, 8-bit, 1-bit, in that
// order) tiled into the active layer over the selection's tiles, weighted by
// the selection, or over the whole canvas without one. Sets the params' mask
// offset to the layer's offset (also when it then refuses). Refused while
// the engine is busy and for hidden, locked or non-raster layers. A result
// the layer cannot take whole is taken back with its step, and the call ends
// with a bad_alloc, as memory running out does.
void FillTextureOp(const TEditContext& context, const TiledImage32* pattern32, const TiledImage8* pattern8,
                   const TiledImage1* pattern1, TTextureParams& params);
// The pattern filter's application: the texture fill of a colour repeat
// tile, then the layer's uniform tiles compacted. One undo step, "Fill
// (Texture)", or none when the fill refuses or its result cannot land whole
// (then nothing changes); true when it filled.
bool FillPatternOp(const TEditContext& context, const TiledImage32& tile, TTextureParams& params);

} // namespace vorn
