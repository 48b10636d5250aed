#pragma once
// The canvas window's size commands: the canvas resized around an anchor,
// the image resampled to a new size and resolution, the resolution alone
// changed, and the canvas trimmed to the selection. Each takes the wait
// cursor, marks the document modified and records one undo step with the
// empty name before it changes anything: the whole document, or for the
// resolution alone a resolution record. A refusal comes first and changes
// nothing (false). They need context.document and context.history; the
// caller centres its view on the changed canvas. Application thread.
#include "engine/support/progress.h"

namespace vorn {

class CMangaDocument;
struct TEditContext;

// Refused for a side below 1, and when the size stays and either nothing
// outside is to be deleted or no layer is offset or sized apart from the
// canvas. deleteOutside also cuts the layers' stores to the new canvas;
// without it, refused as well when some layer's content lies so far out
// that no store could take the canvas's shift and keep it in its place.
bool ResizeCanvasCommand(const TEditContext& context, int width, int height, int anchor, bool deleteOutside,
                         TProgressCallback progress);
// Whether every raster layer's content keeps its place on the picture when
// the canvas becomes width x height around the anchor with the stores
// kept: false when content lies so far out that no store can take the
// canvas's shift, and it would stay where it was while the rest of the
// picture moved. Reads every layer's content bounds.
bool CanvasShiftKeepsContent(const CMangaDocument& document, int width, int height, int anchor);
// Whether every layer scales with the picture when the image is resampled
// to width x height: false when some raster layer's store (content far off
// the canvas makes a large one) would scale past the largest side a store
// may have, or some text's scaled offset past what an int holds, and that
// layer would keep its size and place while the rest of the picture scaled.
bool ImageScaleKeepsContent(const CMangaDocument& document, int width, int height);
// The image resampled to width x height and given the resolution. Refused
// for a side below 1, when size and resolution both stay, and when some
// layer cannot scale with the picture (ImageScaleKeepsContent).
bool ResampleImageCommand(const TEditContext& context, int width, int height, int dpi, TProgressCallback progress);
// Refused when the resolution stays.
bool ChangeResolutionCommand(const TEditContext& context, int dpi);
// TrimToSelection recorded as the whole document (marked modified even when
// the trim then refuses); its update flags.
int TrimCanvasCommand(const TEditContext& context, bool deleteOutside, TProgressCallback progress);

} // namespace vorn
