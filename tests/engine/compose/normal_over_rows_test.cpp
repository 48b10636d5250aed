// The vector builds of the normal rows against their scalar twin: every
// byte must match, over every alpha pair, every opacity, block-sized runs of
// one alpha class (which take the block shortcuts) and ragged tails.
#include "engine/compose/normal_over_rows.h"
#include "engine/compose/paint_op.h"
#include "engine/compose/row_blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vorn {
namespace normal_over_rows_test {

struct TBuild {
    const char* name;
    TNormalRowFn over;
    TNormalRowFn keepAlpha;
};

std::vector<TBuild> Builds()
{
    std::vector<TBuild> builds = {{"sse2", NormalOverRowSse2, NormalKeepAlphaRowSse2},
                                  {"dispatched", NormalOverRow, NormalKeepAlphaRow}};
    if (CpuHasAvx2())
        builds.push_back({"avx2", NormalOverRowAvx2, NormalKeepAlphaRowAvx2});
    return builds;
}

// Alpha of a random pixel: clear, opaque or partial, drawn per run of
// runLength pixels so that whole vector blocks share a class.
struct TRows {
    std::vector<TBpp32> src, dst;
    TRows(std::uint32_t seed, int count, int runLength) : src(count), dst(count)
    {
        std::mt19937 rng(seed);
        std::uint32_t sClass = 0, dClass = 0;
        const auto alpha = [&rng](std::uint32_t cls) -> std::uint32_t {
            return cls == 0 ? 0u : cls == 1 ? 255u : rng() & 0xffu;
        };
        for (int i = 0; i < count; ++i) {
            if (i % runLength == 0) {
                sClass = rng() % 3;
                dClass = rng() % 3;
            }
            const auto at = static_cast<std::size_t>(i);
            src[at] = (rng() & 0xffffffu) | (alpha(sClass) << 24);
            dst[at] = (rng() & 0xffffffu) | (alpha(dClass) << 24);
            // Equal channels take a shortcut in the scalar path.
            if (rng() % 8 == 0)
                dst[at] = (dst[at] & 0xff000000u) | (src[at] & 0x00ffffffu);
        }
    }
};

void ExpectSameAsScalar(const TRows& rows, std::uint32_t op, const char* what)
{
    const int n = static_cast<int>(rows.src.size());
    std::vector<TBpp32> overRef = rows.dst, keepRef = rows.dst;
    NormalOverRowScalar(rows.src.data(), overRef.data(), n, op);
    NormalKeepAlphaRowScalar(rows.src.data(), keepRef.data(), n, op);
    for (const TBuild& build : Builds()) {
        std::vector<TBpp32> over = rows.dst, keep = rows.dst;
        build.over(rows.src.data(), over.data(), n, op);
        build.keepAlpha(rows.src.data(), keep.data(), n, op);
        for (int i = 0; i < n; ++i) {
            const auto at = static_cast<std::size_t>(i);
            ASSERT_EQ(over[at], overRef[at]) << build.name << " over, " << what << ", op " << op << ", pixel " << i
                                             << std::hex << " s " << rows.src[at] << " d " << rows.dst[at];
            ASSERT_EQ(keep[at], keepRef[at]) << build.name << " keep-alpha, " << what << ", op " << op << ", pixel "
                                             << i << std::hex << " s " << rows.src[at] << " d " << rows.dst[at];
        }
    }
}

TEST(NormalOverRows, EveryAlphaPairMatchesScalar)
{
    // All 65,536 (source alpha, destination alpha) pairs, with colours that
    // stress the quotient: extremes, equal channels and random ones.
    std::mt19937 rng(77);
    const std::uint32_t colourPairs[][2] = {{0x000000u, 0xffffffu}, {0xffffffu, 0x000000u}, {0x123456u, 0x123456u},
                                            {0xff00ffu, 0x00ff00u}, {0, 0}};
    for (const std::uint32_t op : {1u, 2u, 77u, 128u, 254u, 255u}) {
        for (const auto& colours : colourPairs) {
            TRows rows(1, 65536, 65536);
            for (std::uint32_t k = 0; k < 65536; ++k) {
                const bool random = colours[0] == 0 && colours[1] == 0;
                const std::uint32_t sc = random ? rng() & 0xffffffu : colours[0];
                const std::uint32_t dc = random ? rng() & 0xffffffu : colours[1];
                rows.src[k] = sc | ((k & 0xffu) << 24);
                rows.dst[k] = dc | ((k >> 8) << 24);
            }
            ExpectSameAsScalar(rows, op, "alpha pairs");
        }
    }
}

TEST(NormalOverRows, RandomRowsEveryOpacityMatchScalar)
{
    // Run lengths 1 (classes mixed in every block), 8 and 64 (whole blocks
    // of one class), counts that leave every tail length.
    const struct {
        int count;
        int runLength;
    } cases[] = {{61, 1}, {64, 8}, {203, 64}, {7, 1}, {1, 1}};
    for (const auto& c : cases) {
        for (std::uint32_t op = 0; op <= 255; ++op) {
            const TRows rows(op * 31 + static_cast<std::uint32_t>(c.count), c.count, c.runLength);
            ExpectSameAsScalar(rows, op, "random rows");
        }
    }
}

TEST(NormalOverRows, RowBlendModesUseTheSameBytes)
{
    // BlendRow32To32 with modes 39 and 6 at an offset into both rows equals
    // the scalar twin on the same span; pixels outside the span stay.
    const TRows rows(5, 300, 3);
    for (const int mode : {39, 6}) {
        for (const std::uint32_t op : {255u, 100u}) {
            TPaintOp32 rec;
            rec.mode = mode;
            rec.opacity = static_cast<std::uint8_t>(op);
            std::vector<TBpp32> got = rows.dst, want = rows.dst;
            BlendRow32To32(rec, rows.src.data(), 11, got.data(), 5, 250);
            (mode == 39 ? NormalOverRowScalar : NormalKeepAlphaRowScalar)(rows.src.data() + 11, want.data() + 5, 250,
                                                                         op);
            EXPECT_EQ(got, want) << "mode " << mode << " op " << op;
            EXPECT_EQ(got[4], rows.dst[4]);
            EXPECT_EQ(got[255], rows.dst[255]);
        }
    }
}

} // namespace normal_over_rows_test
} // namespace vorn
