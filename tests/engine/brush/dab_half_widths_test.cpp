// The circle's half widths by row against a count of the columns inside,
// over squared radii that are squares, one off a square and neither, from
// none (0) to a few thousand rows; the cache's answers against fresh tables
// while radii come and go in its slots (and share them), and a radius too
// large for a table answering row by row.
#include "engine/brush/dab_half_widths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vorn {
namespace dab_half_widths_test {

// The largest L with L^2 + t^2 < radius2, or -1, by walking L up.
std::int64_t Widest(std::int64_t radius2, std::int64_t t)
{
    std::int64_t width = -1;
    while ((width + 1) * (width + 1) + t * t < radius2)
        ++width;
    return width;
}

TEST(DabHalfWidths, EveryRowHoldsTheWidestColumnInside)
{
    std::vector<std::int64_t> radii2 = {0, 1, 2, 3, 4, 5, 63, 64, 65, 1024 * 1024 - 1, 1024 * 1024, 1024 * 1024 + 1};
    std::mt19937 rng(7);
    for (int i = 0; i < 40; ++i)
        radii2.push_back(rng() % 200000);
    std::vector<std::int32_t> table;
    for (const std::int64_t radius2 : radii2) {
        BuildHalfWidths(radius2, table);
        ASSERT_FALSE(table.empty());
        EXPECT_EQ(table.back(), -1) << radius2;
        const auto rows = static_cast<std::int64_t>(table.size()) - 1;
        EXPECT_TRUE(rows == 0 || Widest(radius2, rows - 1) >= 0) << radius2;
        EXPECT_EQ(Widest(radius2, rows), -1) << radius2;
        for (std::int64_t t = 0; t < rows; ++t)
            ASSERT_EQ(table[static_cast<std::size_t>(t)], Widest(radius2, t)) << radius2 << " row " << t;
    }
}

TEST(DabHalfWidths, TheCacheAnswersAsFreshTablesWhateverItHeldBefore)
{
    CHalfWidthCache cache;
    std::mt19937 rng(8);
    std::vector<std::int32_t> table;
    for (int i = 0; i < 3000; ++i) {
        // Mostly the squared radii of dabs of nearby sizes, sometimes ones
        // too large to keep, or to table at all.
        const std::int64_t r = i % 50 == 0 ? 1000 + rng() % 70000 : rng() % 300;
        const std::int64_t radius2 = i % 97 == 0 ? (std::int64_t{1} << 32) + rng() % 1000 : r * r - rng() % 2;
        const THalfWidths widths = cache.Get(radius2);
        const std::int64_t t = static_cast<std::int64_t>(rng() % (2 * r + 20)) - r - 10;
        if (radius2 >= (std::int64_t{1} << 32)) {
            EXPECT_EQ(widths.widths, nullptr);
            ASSERT_EQ(widths.At(t), Widest(radius2, t < 0 ? -t : t)) << radius2 << " row " << t;
            ASSERT_EQ(widths.At(t + 70000), Widest(radius2, t + 70000 < 0 ? -(t + 70000) : t + 70000));
            continue;
        }
        BuildHalfWidths(radius2, table);
        const std::int64_t row = t < 0 ? -t : t;
        const std::int32_t want = row + 1 < static_cast<std::int64_t>(table.size()) ? table[static_cast<std::size_t>(row)] : -1;
        ASSERT_EQ(widths.At(t), want) << radius2 << " row " << t;
        ASSERT_EQ(widths.Tabled(t), want) << radius2 << " row " << t;
    }
}

} // namespace dab_half_widths_test
} // namespace vorn
