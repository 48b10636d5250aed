#pragma once
// Mirroring (left to right) and flipping (upside down) of the active layer's
// content, or of every member of an active folder, as one undo step each:
// "Layer Mirror" / "Folder Mirror", "Layer Upside Down" / "Folder Upside
// Down". Pixels move without resampling, so doing it twice restores them.
//
// What turns over follows the current selection: without one, the whole
// store; with a rectangle (or select-all) selection, the rectangle bounding
// its selected pixels, turned in place; with a general shape, only the
// selected pixels inside that rectangle, laid back over the rest (32-bit
// normal blend, 8-bit maximum, 1-bit set bits) and the selection mask with
// them. Folders turn every member whole, whatever the selection; vector
// layers turn their objects across the canvas. The layer offset never
// changes. Locked layers are refused (nothing recorded, 0) and locked
// members of a folder are left as they are. A turn that leaves every pixel
// as it was (a store held in one fill value all over, a rectangle whose
// pixels turn into themselves, a vector layer without objects, a folder of
// only such members) records nothing and returns 0. Application thread.
#include "engine/image/tiled_image.h"
#include "engine/support/progress.h"
#include "engine/support/rect.h"

namespace vorn {

struct TEditContext;

// 0x121 for a layer (text and 64-bit layers: nothing recorded), 0xA20 for
// "Folder Mirror", 0xB21 for "Folder Upside Down"; 0 when refused.
int MirrorLayer(const TEditContext& context);
int FlipLayerVertical(const TEditContext& context);

// The rectangle's pixels reversed along each row (mirror) or each column
// (flip); positions outside the image read 0 and are not written.
void MirrorTiledRect1(TiledImage1& image, const TRect& r, TProgressCallback progress);
void MirrorTiledRect8(TiledImage8& image, const TRect& r, TProgressCallback progress);
void MirrorTiledRect32(TiledImage32& image, const TRect& r, TProgressCallback progress);
void FlipTiledRect1(TiledImage1& image, const TRect& r, TProgressCallback progress);
void FlipTiledRect8(TiledImage8& image, const TRect& r, TProgressCallback progress);
void FlipTiledRect32(TiledImage32& image, const TRect& r, TProgressCallback progress);
// The same over the whole image.
void MirrorTiled1(TiledImage1& image, TProgressCallback progress);
void MirrorTiled8(TiledImage8& image, TProgressCallback progress);
void MirrorTiled32(TiledImage32& image, TProgressCallback progress);
void FlipTiled1(TiledImage1& image, TProgressCallback progress);
void FlipTiled8(TiledImage8& image, TProgressCallback progress);
void FlipTiled32(TiledImage32& image, TProgressCallback progress);

// The selected pixels of the store (mask in document coordinates placed at
// (dx, dy), minus the layer offset) turned over inside rect (document
// coordinates) and laid back over the unselected rest. False when the copy
// that turns could not be had whole: the store may then be partway.
bool MirrorSelectedPixels1(TiledImage1& store, const TiledImage8& mask, const TRect& rect, int dx, int dy,
                           bool horizontal);
bool MirrorSelectedPixels8(TiledImage8& store, const TiledImage8& mask, const TRect& rect, int dx, int dy,
                           bool horizontal);
bool MirrorSelectedPixels32(TiledImage32& store, const TiledImage8& mask, const TRect& rect, int dx, int dy,
                            bool horizontal);

} // namespace vorn
