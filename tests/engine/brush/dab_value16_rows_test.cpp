// The 16-bit value shading of dabs: the scalar twin against the dab's own
// rule for one pixel (TRule16::Write) on the cases where the rule's sums
// are largest or round at their edges, and every lane build against the
// twin on seeded random rows: coverage skipped, 0, full and anything
// between, in runs long enough for whole blocks of one kind and short
// enough for blocks that mix them, values and pixels at 0, 65535 and
// anything, lerping and uniting, rows with ragged ends.
#include "engine/brush/dab_kernels.h"
#include "engine/brush/dab_value16_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vorn {
namespace dab_value16_rows_test {

// What TRule16::Write reads of a dab's task.
struct TUniteFlag {
    std::uint8_t unite = 0;
};
struct TWriteTask {
    std::uint32_t value = 0;
    bool maximumMode = false;
    const TUniteFlag* params = nullptr;
};

TEST(DabValue16Rows, TwinFollowsTheDabsRuleAtTheEdges)
{
    const std::uint32_t edges[] = {0, 1, 2, 255, 256, 32767, 32768, 65279, 65280, 65533, 65534, 65535};
    std::mt19937 rng(1616);
    std::vector<std::uint32_t> values(std::begin(edges), std::end(edges));
    for (int i = 0; i < 20; ++i)
        values.push_back(rng() & 0xffffu);
    int checked = 0;
    for (const bool unite : {false, true}) {
        const TUniteFlag flag{static_cast<std::uint8_t>(unite)};
        for (const std::uint32_t v : values) {
            TWriteTask task;
            task.value = v;
            task.params = &flag;
            for (const std::uint32_t c : values) {
                std::vector<TBpp16> row;
                for (const std::uint32_t p : values)
                    row.push_back(static_cast<TBpp16>(p));
                std::vector<TBpp16> want = row;
                for (TBpp16& p : want)
                    dab_detail::TRule16::Write(p, c, task);
                const std::vector<std::uint32_t> coverage(row.size(), c);
                DabValue16RowScalar(row.data(), coverage.data(), static_cast<int>(row.size()), v, unite);
                ASSERT_EQ(row, want) << "value " << v << ", coverage " << c << (unite ? ", uniting" : ", lerping");
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 2 * 32 * 32);
}

TEST(DabValue16Rows, EveryBuildGivesTheTwinsBytes)
{
    const TDabValue16RowBuilds builds = DabValue16RowBuilds();
    struct TBuild {
        const char* name;
        TDabValue16RowFn fn;
    };
    std::vector<TBuild> list = {{"sse2", builds.sse2}, {"dispatched", builds.Fastest()}};
    if (CpuHasAvx2())
        list.push_back({"avx2", builds.avx2});
    if (CpuHasAvx512() && builds.avx512)
        list.push_back({"avx512", builds.avx512});
    std::mt19937 rng(6516);
    const auto level = [&](unsigned kind) -> std::uint32_t {
        return kind == 0 ? 0u : kind == 1 ? 65535u : kind == 2 ? 65535u - rng() % 3 : rng() & 0xffffu;
    };
    for (int round = 0; round < 2000; ++round) {
        const int count = 1 + static_cast<int>(rng() % 100);
        const int runLength = 1 + static_cast<int>(rng() % 40);
        const bool unite = rng() % 2 != 0;
        const std::uint32_t value = level(rng() % 4);
        std::vector<std::uint32_t> coverage;
        std::vector<TBpp16> pixels;
        unsigned coverageKind = 0, pixelKind = 0;
        for (int i = 0; i < count; ++i) {
            if (i % runLength == 0) {
                coverageKind = rng() % 5;
                pixelKind = rng() % 4;
            }
            coverage.push_back(coverageKind == 4 ? kDabSkip : level(coverageKind));
            pixels.push_back(static_cast<TBpp16>(level(pixelKind)));
        }
        std::vector<TBpp16> want = pixels;
        DabValue16RowScalar(want.data(), coverage.data(), count, value, unite);
        for (const TBuild& build : list) {
            std::vector<TBpp16> got = pixels;
            build.fn(got.data(), coverage.data(), count, value, unite);
            ASSERT_EQ(got, want) << build.name << ", round " << round << ", value " << value
                                 << (unite ? ", uniting" : ", lerping");
        }
    }
}

} // namespace dab_value16_rows_test
} // namespace vorn
