// The vector build of the 2:1 row reduction against its scalar twin on
// seeded random rows: every byte must match, for rows of any length (the
// scalar tail included), blocks of alpha 0, opaque blocks, and blocks whose
// alphas and channels sit at the extremes where a truncated quotient would
// first go wrong.
#include "engine/blend/average2x2.h"
#include "engine/blend/normal_over_rows.h"
#include "engine/image/halve_row32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace vorn {
namespace halve_row32_test {

TBpp32 Pixel(std::mt19937& rng, int mode)
{
    static constexpr std::uint32_t kEdgeAlphas[] = {0, 1, 2, 3, 127, 128, 253, 254, 255};
    static constexpr std::uint32_t kEdgeChannels[] = {0, 1, 2, 127, 128, 254, 255};
    const auto edge = [&rng](const auto& table) { return table[rng() % std::size(table)]; };
    switch (mode) {
    case 0:
        return static_cast<TBpp32>(rng());
    case 1: // alpha 0 with any colour
        return static_cast<TBpp32>(rng()) & 0x00ffffffu;
    case 2: // opaque
        return static_cast<TBpp32>(rng()) | 0xff000000u;
    default: {
        TBpp32 p = edge(kEdgeAlphas) << 24;
        for (int c = 0; c < 3; ++c)
            p |= (rng() % 3 == 0 ? static_cast<TBpp32>(rng() & 0xff) : edge(kEdgeChannels)) << (8 * c);
        return p;
    }
    }
}

TEST(HalveRow32, VectorBuildGivesTheScalarBytes)
{
    if (!CpuHasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(20261213);
    for (int round = 0; round < 4000; ++round) {
        const int count = static_cast<int>(rng() % 70);
        const int mode = static_cast<int>(rng() % 4);
        // Rows of a 2 * count + 1 pixel stride: the bottom row is not the
        // top row's neighbour in memory by accident of alignment.
        const int stride = 2 * count + 1;
        std::vector<TBpp32> src(static_cast<std::size_t>(2 * stride));
        for (TBpp32& p : src)
            p = Pixel(rng, mode == 3 && rng() % 8 == 0 ? static_cast<int>(rng() % 3) : mode);
        std::vector<TBpp32> want(static_cast<std::size_t>(count) + 1, 0xdeadbeefu);
        std::vector<TBpp32> got = want;
        HalveRow32Scalar(src.data(), src.data() + stride, want.data(), count);
        HalveRow32Avx2(src.data(), src.data() + stride, got.data(), count);
        for (int k = 0; k <= count; ++k)
            ASSERT_EQ(got[k], want[k]) << "round " << round << " mode " << mode << " pixel " << k << " of " << count;
    }
}

// Blocks of two pixels of the same channel value over every pair of alphas:
// the quotients land on and just below every integer the scalar division
// gives.
TEST(HalveRow32, EveryAlphaPairMatchesTheBlockMean)
{
    if (!CpuHasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    for (const TBpp32 colour : {0x00ff01feu, 0x00807f00u, 0x0001fffeu}) {
        std::vector<TBpp32> rows(1024), out(256);
        TBpp32* top = rows.data();
        TBpp32* bottom = top + 512;
        for (std::uint32_t a0 = 0; a0 < 256; ++a0) {
            for (std::uint32_t a1 = 0; a1 < 256; ++a1) {
                top[2 * a1] = (a0 << 24) | colour;
                top[2 * a1 + 1] = (a1 << 24) | (colour ^ 0x00ffffffu);
                bottom[2 * a1] = (255u << 24) | colour;
                bottom[2 * a1 + 1] = (a1 << 24) | colour;
            }
            HalveRow32Avx2(top, bottom, out.data(), 256);
            for (int k = 0; k < 256; ++k)
                ASSERT_EQ(out[k], Average2x2Weighted32(top + 2 * k, 512))
                    << "alphas " << a0 << ", " << k << " colour " << std::hex << colour;
        }
    }
}

// Every alpha sum a block can have (1 to 1020), with weighted sums exactly
// on, one below and one above every multiple of it: the only places where
// a truncated float quotient could land on the wrong integer. Two alphas a
// step apart (x and x + 1) carry the +-1; the other two take up the rest
// of the sum.
TEST(HalveRow32, EveryAlphaSumTruncatesOnAndBesideEveryMultiple)
{
    if (!CpuHasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    struct TBlock {
        std::uint32_t alpha[4];
        std::uint32_t channel[4];
    };
    std::vector<TBlock> blocks;
    for (std::uint32_t sum = 1; sum <= 1020; ++sum) {
        if (sum == 1020) { // every alpha 255: only multiples of 255 exist
            for (std::uint32_t q = 0; q <= 255; ++q)
                blocks.push_back({{255, 255, 255, 255}, {q, q, q, q}});
            continue;
        }
        const std::uint32_t x = sum > 511 ? (sum - 511 + 1) / 2 : 0;
        const std::uint32_t rest = sum - 2 * x - 1;
        const std::uint32_t a2 = std::min(255u, rest);
        const TBlock shape{{x, x + 1, a2, rest - a2}, {}};
        for (std::uint32_t q = 0; q <= 255; ++q) {
            TBlock on = shape;
            std::fill(std::begin(on.channel), std::end(on.channel), q);
            blocks.push_back(on);
            if (q == 0 || q == 255)
                continue;
            TBlock below = on;
            below.channel[0] = q + 1;
            below.channel[1] = q - 1;
            blocks.push_back(below);
            TBlock above = on;
            above.channel[0] = q - 1;
            above.channel[1] = q + 1;
            blocks.push_back(above);
        }
    }
    constexpr int kPerRow = 256;
    std::vector<TBpp32> rows(4 * kPerRow), out(kPerRow);
    TBpp32* top = rows.data();
    TBpp32* bottom = top + 2 * kPerRow;
    for (std::size_t first = 0; first < blocks.size(); first += kPerRow) {
        const int n = static_cast<int>(std::min<std::size_t>(kPerRow, blocks.size() - first));
        for (int k = 0; k < n; ++k) {
            const TBlock& b = blocks[first + static_cast<std::size_t>(k)];
            TBpp32* corner[4] = {top + 2 * k, top + 2 * k + 1, bottom + 2 * k, bottom + 2 * k + 1};
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t c = b.channel[i];
                *corner[i] = b.alpha[i] << 24 | c << 16 | (255 - c) << 8 | c;
            }
        }
        HalveRow32Avx2(top, bottom, out.data(), n);
        for (int k = 0; k < n; ++k) {
            const TBlock& b = blocks[first + static_cast<std::size_t>(k)];
            std::uint32_t alphaSum = 0;
            std::uint32_t weighted = 0;
            for (int i = 0; i < 4; ++i) {
                alphaSum += b.alpha[i];
                weighted += b.alpha[i] * b.channel[i];
            }
            const std::uint32_t want = weighted / alphaSum;
            ASSERT_EQ(out[k] & 0xff, want) << "alpha sum " << alphaSum << " weighted sum " << weighted;
            ASSERT_EQ(out[k], Average2x2Weighted32(top + 2 * k, 2 * kPerRow))
                << "alpha sum " << alphaSum << " weighted sum " << weighted;
        }
    }
}

} // namespace halve_row32_test
} // namespace vorn
