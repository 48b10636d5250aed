#pragma once
// The pictures of the brush preview panel: the split of the panel into the
// size picture on the left and the sample stroke on the right, and the size
// picture itself: a grey disc of the brush's full size and a black disc of
// its smallest size (both at the canvas zoom), an asterisk while the size
// differs from the registered size, and a thin frame. GUI thread only.
#include "engine/support/pixel_types.h"

namespace vorn {

class CBrushInfo;
class CImageView;
class CImage32;

struct TBrushPreviewSplit {
    // Width of the size picture (at most the panel height) and of the
    // stroke picture; both 1..512.
    int sizeWidth = 1;
    int strokeWidth = 1;
};

TBrushPreviewSplit SplitBrushPreview(int width, int height);

// A disc of radius r around (cx, cy) in the preview's way: a radius larger
// than the picture's larger side fills the whole picture, a radius of 0 or
// less, or above 1000, draws nothing.
void DrawPreviewDisc(CImage32& image, TBpp32 colour, double cx, double cy, double r);

// Fills the picture white; with a brush, draws its discs at the zoom, the
// asterisk and the frame.
void DrawBrushSizePicture(CImageView& picture, const CBrushInfo* brush, double zoom);

} // namespace vorn
