// The builds of the rotated copy's row kernels against their scalar twins on
// seeded random rows: every byte must match, for rows that run inside the
// source, across its edges, wholly outside it, one source pixel per step
// (the plain-copy run), and at positions too large for 32-bit lanes.
#include "engine/blend/normal_over_rows.h"
#include "engine/compose/rotated_view_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vorn {
namespace rotated_view_rows_test {

struct TSource {
    std::vector<TBpp32> pixels;
    TRotatedSource view;
    TSource(std::mt19937& rng, int w, int h, int stride) : pixels(static_cast<std::size_t>(stride) * h)
    {
        // Runs of equal pixels take the bilinear shortcut; the rest differ.
        TBpp32 last = 0;
        for (TBpp32& p : pixels) {
            if (rng() % 4 != 0)
                last = static_cast<TBpp32>(rng());
            p = last;
        }
        view = TRotatedSource{pixels.data(), stride, w, h};
    }
};

struct TRow {
    TFixed64 u, v, du, dv;
    int count;
};

// Random rows: steps from a tenth of a pixel to a few pixels in any
// direction, starts before, inside and beyond the source.
TRow RandomRow(std::mt19937& rng, const TRotatedSource& s)
{
    std::uniform_int_distribution<std::int64_t> step(-3 * 65536, 3 * 65536);
    std::uniform_int_distribution<std::int64_t> atX(-8 * 65536, (s.width + 8) * std::int64_t{65536});
    std::uniform_int_distribution<std::int64_t> atY(-8 * 65536, (s.height + 8) * std::int64_t{65536});
    TRow row{atX(rng), atY(rng), step(rng), step(rng), static_cast<int>(rng() % 200)};
    switch (rng() % 6) {
    case 0:  // one source pixel across, none down
        row.du = 65536;
        row.dv = 0;
        break;
    case 1:  // a row that stays in one source row
        row.dv = 0;
        break;
    case 2:  // positions past what 32-bit lanes hold
        row.u += (std::int64_t{1} << 31) * (rng() % 2 == 0 ? 1 : -1);
        break;
    default:
        break;
    }
    return row;
}

std::vector<TBpp32> Destination(std::mt19937& rng, int count)
{
    std::vector<TBpp32> out(static_cast<std::size_t>(count) + 1);
    for (TBpp32& p : out)
        p = static_cast<TBpp32>(rng());
    return out;
}

void ExpectSameRows(const std::vector<TBpp32>& want, const std::vector<TBpp32>& got, const char* build,
                    const TRow& row, int round)
{
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << build << " round " << round << " pixel " << i << " of " << row.count
                                   << ": u " << row.u << " v " << row.v << " du " << row.du << " dv " << row.dv;
}

TEST(RotatedViewRows, EveryBuildGivesTheScalarBytes)
{
    std::mt19937 rng(20240611);
    std::vector<std::pair<const char*, TNearestRowFn>> nearest = {{"baseline", NearestRowSse2},
                                                                   {"dispatched", NearestRow()}};
    std::vector<std::pair<const char*, TBilinearRowFn>> bilinear = {{"dispatched", BilinearRow()}};
    if (CpuHasAvx2()) {
        nearest.emplace_back("avx2", NearestRowAvx2);
        bilinear.emplace_back("avx2", BilinearRowAvx2);
    }
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + static_cast<int>(rng() % 90);
        const int h = 1 + static_cast<int>(rng() % 60);
        const TSource source(rng, w, h, w + static_cast<int>(rng() % 3));
        const TRotatedSource& s = source.view;
        const TRow row = RandomRow(rng, s);
        const std::vector<TBpp32> before = Destination(rng, row.count);

        std::vector<TBpp32> want = before;
        NearestRowScalar(s, want.data(), row.count, row.u, row.v, row.du, row.dv);
        for (const auto& [name, fn] : nearest) {
            std::vector<TBpp32> got = before;
            fn(s, got.data(), row.count, row.u, row.v, row.du, row.dv);
            ExpectSameRows(want, got, name, row, round);
        }
        for (const bool clear : {false, true}) {
            want = before;
            BilinearRowScalar(s, want.data(), row.count, row.u, row.v, row.du, row.dv, clear);
            for (const auto& [name, fn] : bilinear) {
                std::vector<TBpp32> got = before;
                fn(s, got.data(), row.count, row.u, row.v, row.du, row.dv, clear);
                ExpectSameRows(want, got, name, row, round);
            }
        }
    }
}

}  // namespace rotated_view_rows_test
} // namespace vorn
