// The builds of the colour dab's shading row against the scalar twin on
// seeded random rows: coverage 0..255 and skipped pixels, destinations clear,
// opaque or between (in runs, so that whole vector blocks take the opaque
// shortcut), colours of every alpha, painting over and keeping alpha.
#include "engine/brush/dab_colour_rows.h"
#include "engine/blend/normal_over_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace vorn {
namespace dab_colour_rows_test {

std::uint32_t AlphaOfClass(std::mt19937& rng, std::uint32_t cls)
{
    return cls == 0 ? 0u : cls == 1 ? 255u : rng() & 0xffu;
}

TEST(DabColourRows, EveryBuildGivesTheTwinsBytes)
{
    std::vector<std::pair<const char*, TDabColourRowFn>> builds = {{"sse2", DabColourRowSse2},
                                                                    {"dispatched", DabColourRow()}};
    if (CpuHasAvx2())
        builds.emplace_back("avx2", DabColourRowAvx2);
    std::mt19937 rng(9001);
    for (int round = 0; round < 3000; ++round) {
        const int count = static_cast<int>(rng() % 70);
        const int runLength = 1 + static_cast<int>(rng() % 16);
        const TBpp32 colour = (AlphaOfClass(rng, rng() % 3) << 24) | (rng() & 0xffffffu);
        const bool over = rng() % 3 != 0;
        std::vector<TBpp32> dst(static_cast<std::size_t>(count));
        std::vector<std::uint32_t> coverage(static_cast<std::size_t>(count));
        std::uint32_t dClass = 0, cClass = 0;
        for (std::size_t i = 0; i < dst.size(); ++i) {
            if (i % static_cast<std::size_t>(runLength) == 0) {
                dClass = rng() % 3;
                cClass = rng() % 4;
            }
            dst[i] = (AlphaOfClass(rng, dClass) << 24) | (rng() & 0xffffffu);
            // Channels equal to the colour's take a shortcut in the twin.
            if (rng() % 8 == 0)
                dst[i] = (dst[i] & 0xff000000u) | (colour & 0x00ffffffu);
            coverage[i] = cClass == 0 ? kDabSkip : cClass == 1 ? 255u : cClass == 2 ? 0u : rng() & 0xffu;
        }
        std::vector<TBpp32> want = dst;
        DabColourRowScalar(want.data(), coverage.data(), count, colour, over);
        for (const auto& [name, fn] : builds) {
            std::vector<TBpp32> got = dst;
            fn(got.data(), coverage.data(), count, colour, over);
            for (std::size_t i = 0; i < dst.size(); ++i)
                ASSERT_EQ(got[i], want[i]) << name << " round " << round << " pixel " << i << std::hex << " d "
                                           << dst[i] << " colour " << colour << " coverage " << coverage[i]
                                           << " over " << over;
        }
    }
}

}  // namespace dab_colour_rows_test
} // namespace vorn
