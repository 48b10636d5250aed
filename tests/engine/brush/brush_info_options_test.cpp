/*
 * Exercises the option slots held in a brush record: moving values stored in an older layout into
 * the current slots, clamping to ranges, resetting, and ignoring indexes outside the block. The
 * migration tests install a preset with SetType, write the shorter old list over its first slots
 * and call the migrate method for that type, which works in place. Clamping is a separate later
 * step, so migrated values may still lie out of range until ClampValues runs.
 */
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_info_options.h"

#include "engine/brush/brush_types.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace vorn {
namespace brush_info_options_test {

// n is not checked against the array, so callers must keep it within the block's capacity.
std::vector<int> Values(const TBrushOptions& options, int n)
{
    return std::vector<int>(options.value, options.value + n);
}

// Writes only the leading slots; those past the end of the list keep what the preset put there.
void SetValues(TBrushOptions& options, const std::vector<int>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        options.value[i] = values[i];
}

// Old-layout values are read over the new preset, then migrated.
TEST(BrushOptions_Migrate, OldLayoutsMoveIntoTheCurrentSlots)
{
    // stored is shorter than expected by the slots the new layout inserts: one for the bitmap
    // types, two for the scatter types.
    struct Case {
        int type;
        void (TBrushOptions::*migrate)();
        std::vector<int> stored;
        std::vector<int> expected;
    };
    // In the first row the old check box 1 in slot 2 becomes 100 in slot 3, slot 2 takes 50, and
    // the rest move up one.
    const Case cases[] = {
        {kBrushBitmap, &TBrushOptions::MigrateBitmap, {50, 1, 1, 1, 0, 0}, {50, 1, 50, 100, 1, 0, 0}},
        {kBrushBitmap, &TBrushOptions::MigrateBitmap, {30, 0, 0, 0, 25, 60}, {30, 0, 50, 0, 0, 25, 60}},
        {kBrushBitmapWc, &TBrushOptions::MigrateBitmapWc, {25, 1, 1, 70, 30}, {25, 1, 50, 100, 70, 30}},
        {kBrushScatter,
         &TBrushOptions::MigrateScatter,
         {20, 30, 20, 1, 1, 40, 5},
         {20, 30, 20, 0, 50, 100, 1, 40, 5}},
        {kBrushScatterWc,
         &TBrushOptions::MigrateScatterWc,
         {80, 50, 20, 0, 70, 30},
         {80, 50, 20, 0, 50, 0, 70, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        CBrushInfo brush;
        brush.SetType(c.type);
        SetValues(brush.options, c.stored);
        // Taken before migrating, so the last check shows that migration leaves the count alone.
        const int count = brush.options.count;
        (brush.options.*c.migrate)();
        EXPECT_EQ(Values(brush.options, count), c.expected);
        EXPECT_EQ(brush.options.count, count);
    }
}

// A stored check box value far out of range must not overflow when turned
// into a percentage; the reader's clamp then brings it into range.
TEST(BrushOptions_Migrate, HugeStoredValuesSaturate)
{
    CBrushInfo brush;
    brush.SetType(kBrushBitmap);
    // INT_MAX / 10 times 100 does not fit in an int, so the result must stop at INT_MAX.
    brush.options.value[2] = INT_MAX / 10;
    brush.options.MigrateBitmap();
    EXPECT_EQ(brush.options.value[3], INT_MAX);
    // The first migration rewrote slot 2, so it needs a new input before the second call.
    brush.options.value[2] = INT_MIN / 10;
    brush.options.MigrateBitmap();
    EXPECT_EQ(brush.options.value[3], INT_MIN);
    brush.options.ClampValues();
    EXPECT_EQ(brush.options.value[3], 0);
}

TEST(BrushOptions_Block, ClampCheckBoxesAndRanges)
{
    TBrushOptions options;
    options.SetRange(0, 0, 1, 1);
    options.SetRange(1, 5, 80, 25);
    options.value[0] = 7;
    options.value[1] = -3;
    // Slot 2 was given no range, so the default upper limit of 100 applies.
    options.value[2] = 101;
    options.ClampValues();
    EXPECT_EQ(options.value[0], 1);
    EXPECT_EQ(options.value[1], 5);
    EXPECT_EQ(options.value[2], 100);

    EXPECT_TRUE(options.IsCheckBox(0));
    EXPECT_TRUE(options.IsChecked(0));
    options.value[0] = 0;
    EXPECT_FALSE(options.IsChecked(0));
    EXPECT_FALSE(options.IsCheckBox(1));
    EXPECT_FALSE(options.IsCheckBox(10));
    EXPECT_FALSE(options.IsCheckBox(-1));
}

TEST(BrushOptions_Block, IndexesOutsideTheBlockAreIgnored)
{
    TBrushOptions options;
    options.SetRange(10, 1, 2, 2);
    options.SetRange(-1, 1, 2, 2);
    options.ResetOption(12);
    // Checks all slots, so a stray write into a neighbour would show too.
    for (int i = 0; i < TBrushOptions::kCapacity; ++i) {
        EXPECT_EQ(options.min[i], 0);
        EXPECT_EQ(options.max[i], 100);
    }
}

TEST(BrushOptions_Block, ResetRestoresEveryOption)
{
    CBrushInfo brush;
    brush.SetType(kBrushRoller);
    brush.options.hint[3] = L"x";
    brush.options.Reset();
    EXPECT_EQ(brush.options.count, 0);
    // Runs to the capacity because Reset has already set count to 0.
    for (int i = 0; i < TBrushOptions::kCapacity; ++i) {
        EXPECT_EQ(brush.options.name[i], L"name");
        EXPECT_EQ(brush.options.hint[i], L"hint");
        EXPECT_EQ(brush.options.value[i], 50);
        EXPECT_EQ(brush.options.max[i], 100);
        EXPECT_FALSE(brush.options.needsSeveralTips[i]);
    }
    brush.options.SetRange(4, 0, 1, 0);
    brush.options.ResetOption(4);
    EXPECT_EQ(brush.options.max[4], 100);
    EXPECT_EQ(brush.options.value[4], 50);
}

}  // namespace brush_info_options_test
} // namespace vorn
