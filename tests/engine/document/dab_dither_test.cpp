#include "engine/document/dab_dither.h"

#include "engine/document/engine_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace dab_dither_test {

TEST(DabDither_Defaults, HalftoneOfSixtyLinesAtSixHundredDpi)
{
    const TDabDither dither;
    EXPECT_EQ(dither.mode, 0);
    EXPECT_TRUE(dither.matrix.empty());
    EXPECT_EQ(dither.screenLines, 60);
    EXPECT_EQ(dither.screenResolution, 600);
    // 600 / 60 = 10 pixels per line on the 45-degree lattice: 10 / sqrt 2,
    // rounded, is a 7-pixel cell.
    EXPECT_EQ(dither.screen.cellWidth, 7);
    EXPECT_EQ(dither.screen.screenType, 1);
}

// The program's one dither lives in the engine settings, made in mode 0.
TEST(DabDither_Defaults, EngineSettingsHoldTheHalftoneDither)
{
    const CEngineSettings settings;
    EXPECT_EQ(settings.dither.mode, 0);
    EXPECT_EQ(settings.dither.screenLines, 60);
    EXPECT_EQ(settings.dither.screenResolution, 600);
    EXPECT_TRUE(settings.dither.Test(3, 5, 255));
    EXPECT_FALSE(settings.dither.Test(3, 5, 0));
}

// The pixels of one 4 x 4 block that a coverage sets, as a row-major mask.
std::vector<int> Block(const TDabDither& d, int v, int originX = 0, int originY = 0)
{
    std::vector<int> set;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            set.push_back(d.Test(originX + x, originY + y, static_cast<std::uint8_t>(v)) ? 1 : 0);
    return set;
}

// Each further 16 levels of coverage set one more cell in the order of the
// mode's matrix: 16 m < v for the order value m of the cell.
TEST(DabDither_Matrix, CellsFillInTheOrderOfTheMode)
{
    struct Case {
        int mode;
        int v;
        std::vector<int> block;
    };
    const std::vector<Case> cases = {
        {2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Bayer values 0 and 1 sit at (0, 0) and (2, 2).
        {2, 17, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        // All but the cell of order 15 at (0, 3).
        {2, 240, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1}},
        {2, 241, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // Rows: cells 0..4 are the first row and the start of the second.
        {3, 65, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Columns: the first column and the top of the second.
        {4, 65, {1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
        {4, 255, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        TDabDither d;
        d.SetMode(c.mode);
        EXPECT_EQ(d.matrixSize, 4);
        EXPECT_EQ(Block(d, c.v), c.block) << "mode " << c.mode << " v " << c.v;
        // The order repeats every four pixels.
        EXPECT_EQ(Block(d, c.v, 8, 12), c.block) << "mode " << c.mode << " v " << c.v;
    }
}

TEST(DabDither_Matrix, ThresholdModeSplitsAt128)
{
    TDabDither d;
    d.SetMode(1);
    EXPECT_FALSE(d.Test(0, 0, 127));
    EXPECT_TRUE(d.Test(0, 0, 128));
    EXPECT_TRUE(d.Test(1001, 77, 128));
}

TEST(DabDither_Matrix, HandMadeMatrixKeepsLowBitsAndIgnoresOutsideCells)
{
    TDabDither d;
    d.SetMode(5);
    // A matrix mode without a matrix sets nothing.
    EXPECT_FALSE(d.Test(0, 0, 255));

    d.SetMatrixSize(2);
    d.SetCell(0, 0, 0);
    d.SetCell(1, 0, 256 + 3);
    d.SetCell(0, 1, 1);
    d.SetCell(1, 1, 2);
    d.SetCell(2, 0, 0);
    d.SetCell(-1, 1, 0);
    EXPECT_EQ(d.matrix, (std::vector<int>{0, 3, 1, 2}));
    // Thresholds 4 m: coverage 5 sets the cells of order 0 and 1.
    EXPECT_TRUE(d.Test(0, 0, 5));
    EXPECT_FALSE(d.Test(1, 0, 5));
    EXPECT_TRUE(d.Test(0, 1, 5));
    EXPECT_FALSE(d.Test(1, 1, 5));
    EXPECT_TRUE(d.Test(1, 0, 13));

    d.ClearMatrix();
    EXPECT_EQ(d.matrix, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(d.Test(1, 1, 1));
    // A threshold of n x n x m at 256 or more never sets the pixel.
    d.SetCell(1, 1, 64);
    EXPECT_FALSE(d.Test(1, 1, 255));
}

// The halftone dots cover about as much of the page as the coverage asks.
TEST(DabDither_Screen, DotAreaFollowsTheCoverage)
{
    const TDabDither d;
    // 56 is a whole number of 7-pixel cells and of the 8-cell dither order.
    constexpr int kSide = 7 * 8 * 2;
    for (int v : {0, 32, 64, 128, 192, 224, 255}) {
        int set = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                set += d.Test(x, y, static_cast<std::uint8_t>(v)) ? 1 : 0;
        const double share = static_cast<double>(set) / (kSide * kSide);
        EXPECT_NEAR(share, v / 255.0, 0.04) << "coverage " << v;
    }
}

TEST(DabDither_Screen, NewRulingTakesEffectAtTheNextHalftoneMode)
{
    TDabDither d;
    d.SetScreen(30, 600);
    EXPECT_EQ(d.screen.cellWidth, 7);
    d.SetMode(0);
    // 20 pixels per line: 20 / sqrt 2 rounds to 14.
    EXPECT_EQ(d.screen.cellWidth, 14);

    // A copy carries the screen it was built with.
    const TDabDither copy = d;
    EXPECT_EQ(copy.screen.cellWidth, 14);
    for (int x = 0; x < 28; ++x)
        EXPECT_EQ(copy.Test(x, 3, 100), d.Test(x, 3, 100)) << x;
}

}  // namespace dab_dither_test
} // namespace vorn
