#include "engine/support/comic_frame_rects.h"

#include "rect_print.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace comic_frame_rects_test {

// New frames: the margin inset, or the guide's inner or outer frame centred
// on the page (one per page of a spread), in whole pixels at the resolution.
TEST(ComicFrameRects, PlacedByMarginOrGuide)
{
    TComicGuide shown;
    shown.visible = true;
    TComicGuide hidden = shown;
    hidden.visible = false;
    TComicGuide flat = shown;
    flat.innerHeight = 0.0;
    TComicGuide spread = shown;
    spread.spread = true;
    spread.spineWidth = 1.2;
    struct {
        const char* what;
        const TComicGuide& guide;
        int width, height, dpi;
        EFramePlacement placement;
        std::vector<TRect> frames;
    } const cases[] = {
        {"margin", shown, 3000, 2000, 254, kFrameAtMargin, {TRect(100, 100, 2800, 1800)}},
        {"margin of a narrow page", shown, 29, 50, 254, kFrameAtMargin, {TRect(0, 0, 29, 50)}},
        {"hidden guide", hidden, 3000, 2000, 254, kFrameAtInnerGuide, {TRect(100, 100, 2800, 1800)}},
        {"inner frame without area", flat, 3000, 2000, 254, kFrameAtOuterGuide, {TRect(100, 100, 2800, 1800)}},
        {"inner", shown, 3000, 2000, 254, kFrameAtInnerGuide, {TRect(1250, 750, 500, 500)}},
        {"outer", shown, 3000, 2000, 254, kFrameAtOuterGuide, {TRect(1000, 500, 1000, 1000)}},
        // 5 cm at 350 dpi is 688.98 pixels: 688, halves of odd sizes truncated.
        {"inner, truncated", shown, 3001, 2001, 350, kFrameAtInnerGuide, {TRect(1156, 656, 688, 688)}},
        {"inner on a spread", spread, 3000, 2000, 254, kFrameAtInnerGuide,
         {TRect(690, 750, 500, 500), TRect(1810, 750, 500, 500)}},
        {"outer on a spread", spread, 3000, 2000, 254, kFrameAtOuterGuide,
         {TRect(440, 500, 1000, 1000), TRect(1560, 500, 1000, 1000)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NewFrameRects(c.guide, c.width, c.height, c.dpi, c.placement), c.frames);
    }
    EXPECT_TRUE(GuideOffersFrames(shown));
    EXPECT_FALSE(GuideOffersFrames(hidden));
    EXPECT_FALSE(GuideOffersFrames(flat));
}

} // namespace comic_frame_rects_test
} // namespace vorn
