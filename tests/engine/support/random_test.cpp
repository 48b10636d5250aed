/*
 * Checks the random helpers against the shared engine generator, first by exact values after a
 * fixed seed, then by range and statistics over many draws.
 */
#include "engine/support/random.h"

#include "platform/random15.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace random_test {

TEST(Random_Values, DrawFromTheEngineGeneratorInItsRange)
{
    EngineRandom().Seed(1);
    // The raw draws after seed 1 are 41, 18467 and 6334, each divided by 32767, so the order of
    // these three calls matters. Reversed bounds simply run downwards from 5.
    EXPECT_DOUBLE_EQ(Random01(), 41 / 32767.0);
    EXPECT_DOUBLE_EQ(RandomRange(10.0, 20.0), 10.0 + 10.0 * (18467 / 32767.0));
    EXPECT_DOUBLE_EQ(RandomRange(5.0, -5.0), 5.0 - 10.0 * (6334 / 32767.0));

    double lo = 1.0, hi = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double v = Random01();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0.0);
    EXPECT_LE(hi, 1.0);
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
}

TEST(Random_Gauss, MeanAndSpreadFollowTheArguments)
{
    EngineRandom().Seed(1);
    constexpr int kSamples = 20000;
    double sum = 0.0, sumSq = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        const double v = RandomGauss(50.0, 4.0);
        sum += v;
        sumSq += v * v;
    }
    const double mean = sum / kSamples;
    const double sd = std::sqrt(sumSq / kSamples - mean * mean);
    EXPECT_NEAR(mean, 50.0, 0.1);
    EXPECT_NEAR(sd, 4.0, 0.15);
    // The generator is shared, so later tests start from a known state.
    EngineRandom().Seed(1);
}

}  // namespace random_test
} // namespace vorn
