#pragma once
// Where the Add Frame command puts new comic frames on a page: inset by a
// margin, or on the page guide's inner or outer frame, whose sizes are in
// centimetres.
#include "engine/support/comic_guide.h"
#include "engine/support/rect.h"

#include <vector>

namespace vorn {

enum EFramePlacement : int {
    // Inset by a thirtieth of the page width on every side.
    kFrameAtMargin = 0,
    kFrameAtInnerGuide = 1,
    kFrameAtOuterGuide = 2,
};

// The guide can place frames: it is shown and its inner frame has an area.
bool GuideOffersFrames(const TComicGuide& guide);

// The rectangles of the frames added to a page of width x height pixels at
// dpi. A guide frame is the guide's inner or outer size in whole pixels,
// centred by integer halves; on a spread one frame per page, the pages the
// outer width apart plus the spine. The margin placement is taken also when
// the guide offers no frames.
std::vector<TRect> NewFrameRects(const TComicGuide& guide, int width, int height, int dpi, EFramePlacement placement);

} // namespace vorn
