/*
 * Computes one or two frame rectangles in pixels from the page size and the guide's centimetre
 * sizes.
 */
#include "engine/support/comic_frame_rects.h"

#include "engine/support/units.h"

namespace vorn {

bool GuideOffersFrames(const TComicGuide& guide)
{
    return guide.visible && guide.innerWidth > 0.0 && guide.innerHeight > 0.0;
}

std::vector<TRect> NewFrameRects(const TComicGuide& guide, int width, int height, int dpi, EFramePlacement placement)
{
    if (placement == kFrameAtMargin || !GuideOffersFrames(guide)) {
        const int m = width / 30;
        return {TRect(m, m, width - 2 * m, height - 2 * m)};
    }
    const bool inner = placement == kFrameAtInnerGuide;
    const int w = CmToPixel(inner ? guide.innerWidth : guide.outerWidth, dpi);
    const int h = CmToPixel(inner ? guide.innerHeight : guide.outerHeight, dpi);
    const int y = height / 2 - h / 2;
    if (!guide.spread)
        return {TRect(width / 2 - w / 2, y, w, h)};
    const int o = CmToPixel(guide.outerWidth, dpi);
    const int p = CmToPixel(guide.spineWidth, dpi);
    // Each frame is centred on its own page, so the step is the outer width plus spine even for
    // inner frames: width 1000, o 400, w 300 and p 20 give x = 140 and 560.
    const int x = width / 2 - o / 2 - w / 2 - p / 2;
    return {TRect(x, y, w, h), TRect(x + o + p, y, w, h)};
}

} // namespace vorn
