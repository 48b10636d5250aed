/*
 * Checks the conversions between pixels, inches, centimetres and resolutions, above all which ones
 * round and which truncate.
 */
#include "engine/support/units.h"

#include <gtest/gtest.h>

namespace vorn {
namespace units_test {

TEST(Units_Resolution, DotsPerMetreAndPerInchRoundHalfAwayFromZero)
{
    struct Case {
        int dpm, dpi;
    };
    for (const Case& c : {Case{2835, 72}, Case{3780, 96}, Case{11811, 300}, Case{23622, 600}})
        EXPECT_EQ(DpmToDpi(c.dpm), c.dpi) << c.dpm;
    // 72 / 0.0254 is 2834.65, so truncating would give 2834; the negative case mirrors it.
    for (const Case& c : {Case{2835, 72}, Case{3780, 96}, Case{11811, 300}, Case{23622, 600}, Case{-2835, -72}})
        EXPECT_EQ(DpiToDpm(c.dpi), c.dpm) << c.dpi;
    // A resolution stored as dots per metre (PNG, BMP) reads back unchanged.
    for (int dpi = 1; dpi <= 4800; ++dpi)
        ASSERT_EQ(DpmToDpi(DpiToDpm(dpi)), dpi);
}

TEST(Units_Length, ConversionsTruncateTowardZeroAndGuardZeroDpi)
{
    EXPECT_EQ(InchToPixel(1.999, 100), 199);
    EXPECT_EQ(InchToPixel(-1.999, 100), -199);
    EXPECT_DOUBLE_EQ(InchToPixelF(1.5, 600), 900.0);
    EXPECT_EQ(CmToPixel(2.54, 600), 600);
    EXPECT_EQ(CmToPixel(1.0, 600), 236);  // 236.22
    EXPECT_EQ(CmToPixel(-1.0, 600), -236);
    EXPECT_NEAR(CmToPixelF(1.0, 600), 236.2204724, 1e-6);
    EXPECT_DOUBLE_EQ(PixelToInch(300, 600), 0.5);
    EXPECT_NEAR(PixelToCm(600, 600), 2.54, 1e-12);
    // A resolution of zero yields 0 instead of a division by zero.
    EXPECT_EQ(PixelToInch(300, 0), 0.0);
    EXPECT_EQ(PixelToCm(300, 0), 0.0);
    EXPECT_NEAR(InchToCm(2.0), 5.08, 1e-12);
    EXPECT_NEAR(CmToInch(5.08), 2.0, 1e-12);
}

}  // namespace units_test
} // namespace vorn
