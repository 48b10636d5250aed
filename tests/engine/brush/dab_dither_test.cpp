#include "engine/brush/dab_dither.h"

#include "engine/support/engine_settings.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(DabDither_Defaults, HalftoneOfSixtyLinesAtSixHundredDpi)
{
    const TDabDither dither;
    EXPECT_EQ(dither.mode, 0);
    EXPECT_TRUE(dither.matrix.empty());
    EXPECT_EQ(dither.screenLines, 60);
    EXPECT_EQ(dither.screenResolution, 600);
}

// The program's one dither lives in the engine settings, made in mode 0.
TEST(DabDither_Defaults, EngineSettingsHoldTheHalftoneDither)
{
    const CEngineSettings settings;
    EXPECT_EQ(settings.dither.mode, 0);
    EXPECT_EQ(settings.dither.screenLines, 60);
    EXPECT_EQ(settings.dither.screenResolution, 600);
}

} // namespace
} // namespace vorn
