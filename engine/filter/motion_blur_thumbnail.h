#pragma once
// The motion-blur dialog's thumbnail: the whole layer fitted into the
// picture on white, blurred with the dialog's values shrunk to the fit.
#include "engine/image/image32.h"

namespace vorn {

class CMangaLayer;

// The picture keeps its size. A 32-bit layer shows its colours by their
// alpha, an 8-bit layer shows black by its coverage, any other kind leaves
// the picture white. The distance (document pixels) is scaled by the fitted
// width over the layer's width and truncated, at least 1; angle in radians
// as MotionBlur32 takes it. A picture of no pixels is left alone, and so is
// one whose work buffers find no memory.
void RenderMotionBlurThumbnail(CImage32& picture, const CMangaLayer& layer, int distance, double angle);

} // namespace vorn
