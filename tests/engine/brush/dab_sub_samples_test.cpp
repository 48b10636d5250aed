// The sub-sample counts of edge pixels: every build against a brute-force
// count of the sub-samples themselves, on seeded random runs: grids of 1 to
// 64 sub-sample rows, read one after another or every second or third
// (the rows between hold other values), limits of -1 (a row the circle
// misses) to far past the run, runs left, right and across the centre, of
// fewer pixels than a lane block or several blocks, with and without a
// skipped middle (whose counts stay as they were).
#include "engine/brush/dab_sub_samples.h"
#include "engine/blend/normal_over_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace vorn {
namespace dab_sub_samples_test {

TEST(DabSubSamples, EveryBuildCountsTheSubSamplesInside)
{
    std::vector<std::pair<const char*, TSubSampleCountFn>> builds = {
        {"scalar", SubSampleCountsScalar}, {"sse2", SubSampleCountsSse2}, {"dispatched", SubSampleCounts()}};
    if (CpuHasAvx2())
        builds.emplace_back("avx2", SubSampleCountsAvx2);
    std::mt19937 rng(4242);
    for (int round = 0; round < 4000; ++round) {
        const int rows = 1 + static_cast<int>(rng() % (round % 4 == 0 ? 64 : 17));
        TSubSampleRun run;
        run.s = 1 + static_cast<int>(rng() % 16);
        run.n = static_cast<int>(rng() % 35);
        run.sx0 = static_cast<int>(rng() % 1200) - 600;
        run.skip0 = run.n ? static_cast<int>(rng() % static_cast<unsigned>(run.n)) : 0;
        run.skip1 = rng() % 3 == 0 ? run.skip0 : run.skip0 + static_cast<int>(rng() % (run.n - run.skip0 + 1));
        const int stride = 1 + static_cast<int>(rng() % 3);
        std::vector<std::int32_t> limits(static_cast<std::size_t>(rows * stride));
        for (std::int32_t& limit : limits)
            limit = static_cast<std::int32_t>(rng() % 700) - 1;
        const auto limitOf = [&](int j) { return limits[static_cast<std::size_t>(j * stride)]; };

        std::vector<int> want(static_cast<std::size_t>(run.n), -7);
        for (int i = 0; i < run.n; ++i) {
            if (i >= run.skip0 && i < run.skip1)
                continue;
            int inside = 0;
            for (int j = 0; j < rows; ++j)
                for (int k = 0; k < run.s; ++k) {
                    const int sx = run.sx0 + i * run.s + k;
                    inside += (sx >= -limitOf(j) && sx <= limitOf(j));
                }
            want[static_cast<std::size_t>(i)] = inside;
        }
        for (const auto& [name, fn] : builds) {
            std::vector<int> got(static_cast<std::size_t>(run.n), -7);
            fn(limits.data(), rows, stride, run, got.data());
            for (int i = 0; i < run.n; ++i)
                ASSERT_EQ(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)])
                    << name << " round " << round << " pixel " << i << " rows " << rows << " s " << run.s
                    << " stride " << stride << " sx0 " << run.sx0 << " skip " << run.skip0 << ".." << run.skip1;
        }
    }
}

}  // namespace dab_sub_samples_test
} // namespace vorn
