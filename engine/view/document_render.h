#pragma once
// The whole document as one picture at a reduced size, away from any canvas
// window (navigator, file thumbnails, export, printing, snapshots): the
// layers composed through a view at a power-of-two scale, without filter
// preview, onion-skin inks or selection overlay. GUI thread only.
#include "engine/support/pixel_types.h"

namespace vorn {

class CImage32;
class CMangaDocument;
class CMangaView;

// The target must already be the document size times scale. Raster layers
// are drawn only at the scales 1, 1/2 .. 1/64 (the reduced levels); vector
// layers come from their preview images. With the checkerboard background
// the picture is flattened onto background, else background is the ground.
void RenderDocumentThroughView(CMangaView& view, CImage32& target, double scale, TBpp32 background);
// The whole document resampled into the target's size: on white with the
// checkerboard, else on the background colour.
void RenderDocumentScaled(CMangaDocument& document, CImage32& target);
// The document at the largest power-of-two scale at most 1 that fits
// maxWidth x maxHeight; the target is resized to it and mirrored like the
// view. Nothing when the picture would be narrower or lower than 2.
void RenderDocumentRegion(CMangaView& view, CImage32& target, int maxWidth, int maxHeight, double& outScale);
// One layer shown on a white card centred over the view's current picture:
// the clean copy takes the display image, then the largest of the layer's
// levels 0..6 that is smaller than it both ways is drawn (colour only, 8-
// and 1-bit ink in black) and outlined, in red for the active layer; the
// whole clean copy is queued as a patch. A raster layer too large at every
// level gets no card; an index that names no layer queues nothing.
void ShowLayerPreview(CMangaView& view, int index);

} // namespace vorn
