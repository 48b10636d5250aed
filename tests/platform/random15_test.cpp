/*
 * Checks a generator of integers from 0 to 32767: its first values, its range and its use from
 * several threads. The sequence follows from the seed, and a default-built generator starts as one
 * seeded with 1. Random15 draws from the generator that EngineRandom returns, so seeding that one
 * sets what it gives next.
 */
#include "platform/random15.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace vorn {
namespace random15_test {

TEST(Random15_Sequence, FirstValuesFromSeedOne)
{
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    CRandom15 fresh;
    for (int value : expected)
        EXPECT_EQ(fresh.Next(), value);

    // The draw from seed 99 must leave no trace once Seed sets a new start.
    CRandom15 reseeded(99);
    reseeded.Next();
    reseeded.Seed(1);
    EXPECT_EQ(reseeded.Next(), 41);

    EngineRandom().Seed(1);
    EXPECT_EQ(Random15(), 41);
    EXPECT_EQ(Random15(), 18467);
}

TEST(Random15_Sequence, CoversZeroTo32767)
{
    CRandom15 generator;
    std::vector<bool> seen(32768, false);
    // 1 << 20 draws make 32 per value on average.
    for (int i = 0; i < 1 << 20; ++i) {
        const int v = generator.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRandom15Max);
        seen[v] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 32768);
}

TEST(Random15_Threads, ConcurrentCallsShareOneSequenceWithoutLosingSteps)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 5000;
    CRandom15 shared;
    std::vector<std::vector<int>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread fills its own vector, and the outer one is sized beforehand, so only the
        // generator is contended.
        threads.emplace_back([&shared, &drawn, t] {
            for (int i = 0; i < kPerThread; ++i)
                drawn[t].push_back(shared.Next());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int> all;
    for (const std::vector<int>& values : drawn)
        all.insert(all.end(), values.begin(), values.end());
    CRandom15 reference;
    std::vector<int> expected;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        expected.push_back(reference.Next());
    // Which thread gets which value differs between runs, so order is dropped and the 40000 values
    // are compared as sorted lists.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

}  // namespace random15_test
} // namespace vorn
