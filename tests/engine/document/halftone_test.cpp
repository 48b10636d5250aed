/*
 * Checks how a layer takes its halftone settings: the bounds they are held to, the table that
 * turns grey values into tones, a layer kind that ignores them, and the halftone origin.
 */
#include "engine/document/manga_layer.h"

#include <gtest/gtest.h>

namespace vorn {
namespace halftone_test {

TEST(Halftone, SettingsAreClampedAndFixedDensityFillsTheToneTable)
{
    CMangaLayer layer;
    layer.kind = kLayer8bpp;
    layer.SetHalftone(1, 3, 0, 0);
    EXPECT_EQ(layer.halftoneLine, 5);
    EXPECT_EQ(layer.halftoneDensityValue, 1);
    EXPECT_EQ(layer.GetToneTable()[200], 200);
    layer.SetHalftone(1, 60, 0, 150);
    EXPECT_EQ(layer.halftoneDensityValue, 100);

    struct Case {
        int density;
        int tone;
    };
    // The expected tone is the density's share of 255, rounded: 10 gives 25.5, so 26; 1 gives
    // 2.55, so 3. Value 0 stays 0.
    for (const Case c : {Case{10, 26}, Case{50, 128}, Case{1, 3}, Case{100, 255}}) {
        SCOPED_TRACE(c.density);
        layer.SetHalftone(1, 60, 1, c.density);
        const std::uint8_t* tone = layer.GetToneTable();
        EXPECT_EQ(tone[0], 0);
        for (int v = 1; v < 256; ++v)
            ASSERT_EQ(tone[v], c.tone) << v;
    }
}

TEST(Halftone, OtherKindsAreLeftAloneAndTheOriginFollowsTheStore)
{
    CMangaLayer layer;
    layer.kind = kLayer32bpp;
    layer.SetHalftone(1, 3, 1, 10);
    EXPECT_EQ(layer.halftoneType, 0);
    EXPECT_EQ(layer.halftoneLine, 60);
    layer.halftoneOriginX = 3;
    layer.halftoneOriginY = 4;
    // The store's offset is added to the origin: 3 - 128 = -125.
    layer.ofsx = -128;
    EXPECT_EQ(layer.GetHalftoneOrigin().x, -125);
    EXPECT_EQ(layer.GetHalftoneOrigin().y, 4);
}

}  // namespace halftone_test
} // namespace vorn
