/*
 * Checks the conversions between numeric values and the words stored for them, for blend modes and
 * for three-state settings. Each test goes from value to word and back, then feeds in values and
 * words outside the table to pin the fallback.
 */
#include "engine/file/blend_mode_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace blend_mode_names_test {

TEST(BlendModeNamesTest, EveryIdRoundTripsAndStrangersReadAsNormal)
{
    // The position in this table is the id, so reordering it changes the expected mapping.
    const char* const names[] = {"through", "normal", "mul",   "add",       "inverse",   "div",  "overlay",
                                 "screen",  "light",  "dark",  "diff",      "dodge",     "burn", "softlight",
                                 "hardlight", "hue",  "saturation", "color", "luminosity"};
    for (int id = 0; id < 19; ++id) {
        EXPECT_STREQ(StoredBlendModeName(id), names[id]);
        EXPECT_EQ(ParseBlendMode(StoredBlendModeName(id)), id);
    }
    for (int id : {19, -1, 1000})
        EXPECT_STREQ(StoredBlendModeName(id), "normal") << id;
    // Matching is exact in case and length; the explicit 5 keeps the embedded NUL, so a comparison
    // that stopped there would wrongly see mul.
    for (const std::string& text : {std::string("Normal"), std::string(""), std::string("multiply"),
                                    std::string("mul "), std::string("mul\0x", 5)})
        EXPECT_EQ(ParseBlendMode(text), 1) << text;
}

TEST(BlendModeNamesTest, TriStateWordsBothWays)
{
    // Values outside 0 to 2 are written as each, so 3 reads back as 0.
    const struct {
        int value;
        const char* name;
        int readBack;
    } cases[] = {{0, "each", 0}, {1, "on", 1}, {2, "off", 2}, {3, "each", 0}, {-1, "each", 0}};
    for (const auto& c : cases) {
        EXPECT_STREQ(TriStateName(c.value), c.name) << c.value;
        EXPECT_EQ(ParseTriState(TriStateName(c.value)), c.readBack) << c.value;
    }
    EXPECT_EQ(ParseTriState("On"), 0);
    EXPECT_EQ(ParseTriState(""), 0);
}

}  // namespace blend_mode_names_test
} // namespace vorn
