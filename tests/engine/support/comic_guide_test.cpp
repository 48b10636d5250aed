#include "engine/support/comic_guide.h"

#include <gtest/gtest.h>

namespace vorn {
namespace comic_guide_test {

// The document's guide starts at 10 x 10 cm outside, 5 x 5 inside, bleed
// 0.3 cm, switched off; the comic-guide vector object has other defaults.
TEST(ComicGuide_Defaults, DocumentGuideStartsSmallAndOff)
{
    const TComicGuide guide;
    EXPECT_FALSE(guide.visible);
    EXPECT_FALSE(guide.enabled);
    EXPECT_FALSE(guide.spread);
    EXPECT_DOUBLE_EQ(guide.nuritashi, 0.3);
    EXPECT_DOUBLE_EQ(guide.innerWidth, 5.0);
    EXPECT_DOUBLE_EQ(guide.innerHeight, 5.0);
    EXPECT_DOUBLE_EQ(guide.outerWidth, 10.0);
    EXPECT_DOUBLE_EQ(guide.outerHeight, 10.0);
    EXPECT_DOUBLE_EQ(guide.spineWidth, 0.0);
}

TEST(ComicGuide_Fit, FramesFollowThePageSize)
{
    struct Case {
        int width, height, dpi;
        double outerW, outerH, innerW, innerH;
    };
    const Case cases[] = {
        // A4 at 600 dpi.
        {2480, 3508, 600, 2480 * 2.54 / 600, 3508 * 2.54 / 600, 2480 * 2.54 / 600 - 3.0,
         3508 * 2.54 / 600 - 3.0},
        // 1.27 cm: the inner frame would be negative and stops at 0.1.
        {300, 300, 600, 1.27, 1.27, 0.1, 0.1},
        // 3.1 cm leaves exactly the smallest inner frame.
        {310, 3100, 254, 3.1, 31.0, 0.1, 28.0},
        // No resolution: no outer frame, the smallest inner frame.
        {2480, 3508, 0, 0.0, 0.0, 0.1, 0.1},
    };
    for (const Case& c : cases) {
        TComicGuide guide;
        guide.FitToDocumentSize(c.width, c.height, c.dpi);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.dpi);
        EXPECT_NEAR(guide.outerWidth, c.outerW, 1e-9);
        EXPECT_NEAR(guide.outerHeight, c.outerH, 1e-9);
        EXPECT_NEAR(guide.innerWidth, c.innerW, 1e-9);
        EXPECT_NEAR(guide.innerHeight, c.innerH, 1e-9);
    }
}

TEST(ComicGuide_Fit, A4IsAboutTenAndAHalfByFifteenCentimetres)
{
    TComicGuide guide;
    guide.FitToDocumentSize(2480, 3508, 600);
    EXPECT_NEAR(guide.outerWidth, 10.499, 0.001);
    EXPECT_NEAR(guide.outerHeight, 14.851, 0.001);
}

TEST(ComicGuide_Fit, KeepsFlagsBleedAndSpine)
{
    TComicGuide guide;
    guide.visible = true;
    guide.enabled = true;
    guide.spread = true;
    guide.nuritashi = 0.5;
    guide.spineWidth = 1.2;
    guide.FitToDocumentSize(1000, 1000, 300);
    EXPECT_TRUE(guide.visible);
    EXPECT_TRUE(guide.enabled);
    EXPECT_TRUE(guide.spread);
    EXPECT_DOUBLE_EQ(guide.nuritashi, 0.5);
    EXPECT_DOUBLE_EQ(guide.spineWidth, 1.2);
}

}  // namespace comic_guide_test
} // namespace vorn
