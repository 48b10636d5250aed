// The vector builds of the row kernels (normal, multiply, screen; full-alpha
// and colour-only; normal under a mask) against their scalar twins: every
// byte must match, over every alpha pair, every opacity, every mask value,
// block-sized runs of one alpha class (which take the block shortcuts),
// blocks that mix every class (whose translucent lanes are computed apart)
// and ragged tails.
#include "engine/blend/paint_op.h"
#include "engine/blend/blend_kernels.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/separable_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace vorn {
namespace vector_rows_test {

// The modes are walked by number, as the mode table gives them.
EPaintMode Mode(int number) { return static_cast<EPaintMode>(number); }

constexpr int kVectorModes[] = {6, 8, 10, 11, 13, 14, 15, 20, 39, 40, 43, 44, 46, 47, 48, 53};

struct TBuild {
    const char* name;
    TNormalRowFn fn;
};

// The vector builds of a mode this processor runs, and the one BlendRow32To32
// dispatches to.
std::vector<TBuild> Builds(int mode)
{
    const TVectorRowBuilds builds = VectorRowBuilds(Mode(mode));
    std::vector<TBuild> out = {{"sse2", builds.sse2}, {"dispatched", VectorRow(Mode(mode))}};
    if (CpuHasAvx2())
        out.push_back({"avx2", builds.avx2});
    if (CpuHasAvx512() && builds.avx512)
        out.push_back({"avx512", builds.avx512});
    return out;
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
    for (const int mode : kVectorModes) {
        std::vector<TBpp32> want = rows.dst;
        VectorRowBuilds(Mode(mode)).scalar(rows.src.data(), want.data(), n, op);
        for (const TBuild& build : Builds(mode)) {
            ASSERT_NE(build.fn, nullptr) << "mode " << mode;
            std::vector<TBpp32> got = rows.dst;
            build.fn(rows.src.data(), got.data(), n, op);
            for (int i = 0; i < n; ++i) {
                const auto at = static_cast<std::size_t>(i);
                ASSERT_EQ(got[at], want[at]) << build.name << " mode " << mode << ", " << what << ", op " << op
                                             << ", pixel " << i << std::hex << " s " << rows.src[at] << " d "
                                             << rows.dst[at];
            }
        }
    }
}

TEST(VectorRows, EveryAlphaPairMatchesScalar)
{
    // All 65,536 (source alpha, destination alpha) pairs, with colours that
    // stress the quotient: extremes, equal channels and random ones.
    std::mt19937 rng(77);
    const std::uint32_t colourPairs[][2] = {{0x000000u, 0xffffffu}, {0xffffffu, 0x000000u}, {0x123456u, 0x123456u},
                                            {0xff00ffu, 0x00ff00u}, {0, 0}};
    for (const std::uint32_t op : {1u, 77u, 254u, 255u}) {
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

TEST(VectorRows, RandomRowsEveryOpacityMatchScalar)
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

TEST(VectorRows, OpaqueGroundWithTranslucentIslandsMatchesScalar)
{
    // A composite's usual row: an opaque destination, so most blocks have
    // no translucent lane and stage nothing, with islands of translucent
    // destination pixels between them whose lanes are staged and spread
    // back across the blocks in between. Sources drawn per pixel among
    // clear, opaque and partial; islands of every length up to a block and
    // beyond, at odd places; counts that leave ragged tails.
    const struct {
        int count;
        int islandEvery;
        int islandLength;
    } cases[] = {{1021, 80, 3}, {517, 37, 16}, {2048, 300, 1}, {999, 96, 40}, {33, 20, 5}};
    for (const auto& c : cases) {
        for (const std::uint32_t op : {1u, 128u, 254u, 255u}) {
            TRows rows(op + static_cast<std::uint32_t>(c.count), c.count, 1);
            for (int i = 0; i < c.count; ++i) {
                const auto at = static_cast<std::size_t>(i);
                const std::uint32_t alpha = i % c.islandEvery < c.islandLength ? 1u + (rows.dst[at] >> 24) % 254u : 255u;
                rows.dst[at] = (rows.dst[at] & 0xffffffu) | (alpha << 24);
            }
            ExpectSameAsScalar(rows, op, "opaque ground");
        }
    }
}

TEST(VectorRows, RunsOfEveryAlphaPairAcrossChunksMatchScalar)
{
    // Runs of whole blocks in which every pixel has one source alpha and
    // one destination alpha, every pair of clear, barely there, partial,
    // nearly and fully opaque in turn: a block with every lane translucent
    // is computed after the rest of its chunk (an opaque source at full
    // opacity apart from the others), so rows span several chunks of the
    // widest build, runs straddle the chunk ends, and counts leave every
    // kind of tail.
    const std::uint32_t alphas[] = {0, 1, 128, 254, 255};
    constexpr int kPairs = 25;
    const struct {
        int count;
        int runLength;
    } cases[] = {{1043, 16}, {1600, 48}, {520, 32}, {512, 16}, {15, 16}};
    for (const auto& c : cases) {
        for (const std::uint32_t op : {1u, 128u, 254u, 255u}) {
            TRows rows(op * 3 + static_cast<std::uint32_t>(c.count), c.count, 1);
            for (int i = 0; i < c.count; ++i) {
                const int pair = i / c.runLength % kPairs;
                const auto at = static_cast<std::size_t>(i);
                rows.src[at] = (rows.src[at] & 0xffffffu) | (alphas[pair % 5] << 24);
                rows.dst[at] = (rows.dst[at] & 0xffffffu) | (alphas[pair / 5] << 24);
            }
            ExpectSameAsScalar(rows, op, "runs of alpha pairs");
        }
    }
}

TEST(VectorRows, OverClearBuildsAreNormalOverOntoAClearRow)
{
    // Every build against the scalar twin, and the twin against the normal
    // blend at full opacity onto a clear row, which the builds stand in for:
    // clear, opaque and partial sources per pixel or in runs, odd widths,
    // and clear sources whose colour bytes are not 0.
    const TRowBuilds<TOverClearRowFn> builds = OverClearRowBuilds();
    std::vector<TOverClearRowFn> fns = {builds.sse2, OverClearRow()};
    if (CpuHasAvx2())
        fns.push_back(builds.avx2);
    if (CpuHasAvx512() && builds.avx512)
        fns.push_back(builds.avx512);
    const struct {
        int count;
        int runLength;
    } cases[] = {{1, 1}, {15, 1}, {16, 16}, {17, 1}, {61, 1}, {203, 8}, {517, 64}};
    TPaintOp32 normal;
    normal.mode = EPaintMode::kNormal;
    normal.opacity = 255;
    for (const auto& c : cases) {
        const TRows rows(static_cast<std::uint32_t>(c.count), c.count, c.runLength);
        std::vector<TBpp32> want(rows.src.size(), 0u);
        BlendRow32To32(normal, rows.src.data(), 0, want.data(), 0, c.count);
        std::vector<TBpp32> scalar(rows.src.size(), 0x5a5a5a5au);
        builds.scalar(rows.src.data(), scalar.data(), c.count);
        EXPECT_EQ(scalar, want) << "scalar, count " << c.count;
        for (std::size_t b = 0; b < fns.size(); ++b) {
            ASSERT_NE(fns[b], nullptr) << b;
            std::vector<TBpp32> got(rows.src.size(), 0xa5a5a5a5u);
            fns[b](rows.src.data(), got.data(), c.count);
            EXPECT_EQ(got, want) << "build " << b << ", count " << c.count;
        }
    }
}

TEST(VectorRows, OpaqueDestRowsAreTheFullAlphaRowsOntoAnOpaqueRow)
{
    // Every build of the rows that take the destination as opaque against
    // the mode's full-alpha scalar twin there, which must leave it opaque:
    // sources clear, opaque and partial per pixel or in runs of whole
    // blocks, odd widths, every opacity class; modes with such rows and
    // modes without any.
    const struct {
        int count;
        int runLength;
    } cases[] = {{1, 1}, {15, 1}, {16, 16}, {17, 1}, {61, 1}, {203, 8}, {517, 64}, {1000, 97}};
    for (const int mode : kVectorModes) {
        const TVectorRowBuilds builds = OpaqueDestRowBuilds(Mode(mode));
        const bool fullAlpha = mode == 39 || mode >= 40;
        ASSERT_EQ(builds.scalar != nullptr, fullAlpha) << "mode " << mode;
        ASSERT_EQ(OpaqueDestRow(Mode(mode)) != nullptr, fullAlpha) << "mode " << mode;
        if (!fullAlpha)
            continue;
        std::vector<TBuild> fns = {{"sse2", builds.sse2}, {"dispatched", OpaqueDestRow(Mode(mode))}};
        if (CpuHasAvx2())
            fns.push_back({"avx2", builds.avx2});
        if (CpuHasAvx512() && builds.avx512)
            fns.push_back({"avx512", builds.avx512});
        for (const auto& c : cases) {
            for (const std::uint32_t op : {1u, 128u, 254u, 255u}) {
                TRows rows(op * 7 + static_cast<std::uint32_t>(c.count + mode), c.count, c.runLength);
                for (TBpp32& d : rows.dst)
                    d |= 0xff000000u;
                std::vector<TBpp32> want = rows.dst;
                VectorRowBuilds(Mode(mode)).scalar(rows.src.data(), want.data(), c.count, op);
                for (const TBpp32 p : want)
                    ASSERT_EQ(p >> 24, 0xffu) << "mode " << mode << ", op " << op;
                for (const TBuild& build : fns) {
                    ASSERT_NE(build.fn, nullptr) << build.name << " mode " << mode;
                    std::vector<TBpp32> got = rows.dst;
                    build.fn(rows.src.data(), got.data(), c.count, op);
                    EXPECT_EQ(got, want) << build.name << " mode " << mode << ", op " << op << ", count " << c.count;
                }
            }
        }
    }
}

// Mask values: 0 and 255 in runs (whole blocks kept or at full strength) or
// drawn per pixel among 0, 255 and partial values.
std::vector<std::uint8_t> MaskRow(std::uint32_t seed, int count, int runLength)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(count));
    std::uint32_t cls = 0;
    for (int i = 0; i < count; ++i) {
        if (i % runLength == 0)
            cls = rng() % 3;
        mask[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(cls == 0 ? 0 : cls == 1 ? 255 : rng() & 0xffu);
    }
    return mask;
}

TEST(VectorRows, MaskedRowsEveryOpacityMatchScalar)
{
    const struct {
        int count;
        int runLength;
    } cases[] = {{61, 1}, {203, 8}, {300, 64}, {5, 1}};
    for (const auto& c : cases) {
        for (std::uint32_t op = 0; op <= 255; ++op) {
            const std::uint32_t seed = op * 17 + static_cast<std::uint32_t>(c.count);
            const TRows rows(seed, c.count, c.runLength);
            const std::vector<std::uint8_t> mask = MaskRow(seed + 1, c.count, c.runLength);
            for (const int mode : {6, 39}) {
                const TMaskedRowBuilds builds = MaskedVectorRowBuilds(Mode(mode));
                std::vector<TBpp32> want = rows.dst;
                builds.scalar(rows.src.data(), want.data(), c.count, op, mask.data());
                std::vector<std::pair<const char*, TMaskedRowFn>> run = {{"sse2", builds.sse2},
                                                                         {"dispatched", MaskedVectorRow(Mode(mode))}};
                if (CpuHasAvx2())
                    run.emplace_back("avx2", builds.avx2);
                if (CpuHasAvx512() && builds.avx512)
                    run.emplace_back("avx512", builds.avx512);
                for (const auto& [name, fn] : run) {
                    ASSERT_NE(fn, nullptr) << name << " mode " << mode;
                    std::vector<TBpp32> got = rows.dst;
                    fn(rows.src.data(), got.data(), c.count, op, mask.data());
                    ASSERT_EQ(got, want) << name << " mode " << mode << " op " << op << " count " << c.count;
                }
            }
        }
    }
}

TEST(VectorRows, ScalarTwinsAreTheRowBlendOfTheirMode)
{
    // Each scalar twin is the per-pixel kernel of its mode, the named
    // single-pixel kernels (a clear source leaves the pixel, a clear
    // destination takes the weighted source), over random pixels and
    // opacities. Normal over keeps its own opaque-destination mix and is
    // pinned by the worked examples instead.
    const struct {
        int mode;
        void (*pixel)(TBpp32&, const TBpp32&, std::uint8_t);
        bool fullAlpha;
    } cases[] = {{6, BlendNormalKeepAlpha32, false},     {8, BlendMultiplyKeepAlpha32, false},
                 {10, BlendOverlayKeepAlpha32, false},   {11, BlendScreenKeepAlpha32, false},
                 {13, BlendLightenKeepAlpha32, false},   {14, BlendDarkenKeepAlpha32, false},
                 {15, BlendDifferenceKeepAlpha32, false}, {20, BlendHardLightKeepAlpha32, false},
                 {40, BlendMultiply32, true},            {43, BlendOverlay32, true},
                 {44, BlendScreen32, true},              {46, BlendLighten32, true},
                 {47, BlendDarken32, true},              {48, BlendDifference32, true},
                 {53, BlendHardLight32, true}};
    const TRows rows(5, 4000, 3);
    for (const auto& c : cases) {
        for (const std::uint32_t op : {255u, 100u, 1u}) {
            std::vector<TBpp32> got = rows.dst, want = rows.dst;
            VectorRowBuilds(Mode(c.mode)).scalar(rows.src.data(), got.data(), static_cast<int>(got.size()), op);
            for (std::size_t i = 0; i < want.size(); ++i) {
                const TBpp32 s = rows.src[i];
                if (ChA(s) == 0)
                    continue;
                if (c.fullAlpha && ChA(want[i]) == 0)
                    want[i] = op == 255 ? s : WithAlpha(s, Div255(ChA(s) * op));
                else
                    c.pixel(want[i], s, static_cast<std::uint8_t>(op));
            }
            EXPECT_EQ(got, want) << "mode " << c.mode << " op " << op;
        }
    }
}

TEST(VectorRows, RowBlendUsesTheVectorRowsOnItsSpan)
{
    // BlendRow32To32 at an offset into both rows equals the scalar twin on
    // the same span; pixels outside the span stay.
    const TRows rows(5, 300, 3);
    for (const int mode : kVectorModes) {
        for (const std::uint32_t op : {255u, 100u}) {
            TPaintOp32 rec;
            rec.mode = Mode(mode);
            rec.opacity = static_cast<std::uint8_t>(op);
            std::vector<TBpp32> got = rows.dst, want = rows.dst;
            BlendRow32To32(rec, rows.src.data(), 11, got.data(), 5, 250);
            VectorRowBuilds(Mode(mode)).scalar(rows.src.data() + 11, want.data() + 5, 250, op);
            EXPECT_EQ(got, want) << "mode " << mode << " op " << op;
            EXPECT_EQ(got[4], rows.dst[4]);
            EXPECT_EQ(got[255], rows.dst[255]);
        }
    }
}

} // namespace vector_rows_test
} // namespace vorn
