// The reciprocal quotient of the soft dab profile index against integer
// division, on the divisors and numerators where a floating-point estimate
// lands next to an integer: exact multiples, one below, one above, and the
// largest products the dab radii reach.
#include "engine/brush/dab_kernels.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace floor_quotient_test {

TEST(DabFloorQuotient, EqualsIntegerDivision)
{
    std::mt19937_64 rng(17);
    // Divisors of small and large dabs: outer2 for r <= 3, outer2 >> 8 up
    // to the largest radius, and random ones between.
    std::vector<std::int64_t> divisors = {1, 2, 3, 7, 64, 255, 576, 65025, 16000000, 1000000007};
    for (int k = 0; k < 200; ++k)
        divisors.push_back(1 + static_cast<std::int64_t>(rng() % 100000000));
    int checked = 0;
    for (const std::int64_t d : divisors) {
        const double inv = 1.0 / static_cast<double>(d);
        for (std::int64_t q = 0; q < 5000; q += 1 + q / 7) {
            for (const std::int64_t delta : {-1, 0, 1}) {
                const std::int64_t n = q * d + delta;
                if (n < 0)
                    continue;
                ASSERT_EQ(dab_detail::FloorQuotient(n, d, inv), n / d) << n << " / " << d;
                ++checked;
            }
        }
        for (int k = 0; k < 200; ++k) {
            const std::int64_t n = static_cast<std::int64_t>(rng() % (std::uint64_t{1} << 50));
            ASSERT_EQ(dab_detail::FloorQuotient(n, d, inv), n / d) << n << " / " << d;
        }
    }
    EXPECT_GT(checked, 30000);
}

} // namespace floor_quotient_test
} // namespace vorn
