// The lane builds of the 16-bit coverage rows against their scalar twin,
// byte for byte: every mode they serve and one they leave alone, opacities
// full, near full, half and none, colours opaque, clear and translucent,
// over rows whose coverage runs through every case of the rule (0, below
// one step of the high byte, full, 0xff00 and above, any) and whose pixels
// are clear, opaque or translucent, in runs long enough for whole blocks of
// one case and short enough for blocks that mix them, with ragged ends.
#include "engine/blend/coverage16_rows.h"
#include "engine/blend/row_blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vorn {
namespace coverage16_rows_test {

struct TBuild {
    const char* name;
    TCoverage16RowFn fn;
};

std::vector<TBuild> Builds()
{
    const TCoverage16RowBuilds builds = Coverage16RowBuilds();
    std::vector<TBuild> out = {{"sse2", builds.sse2}};
    if (CpuHasAvx2())
        out.push_back({"avx2", builds.avx2});
    if (CpuHasAvx512() && builds.avx512)
        out.push_back({"avx512", builds.avx512});
    // BlendRow16To32 itself, at an offset into both rows.
    out.push_back({"BlendRow16To32", [](const TPaintOp32& op, const std::uint16_t* s, TBpp32* d, int n) {
                       BlendRow16To32(op, s - 3, 3, d - 5, 5, n);
                   }});
    return out;
}

struct TRows {
    std::vector<std::uint16_t> coverage;
    std::vector<TBpp32> pixels;
};

TRows MakeRows(std::mt19937& rng, int count, int runLength)
{
    TRows rows;
    unsigned qClass = 0, dClass = 0;
    for (int i = 0; i < count; ++i) {
        if (i % runLength == 0) {
            qClass = rng() % 6;
            dClass = rng() % 3;
        }
        const std::uint32_t any = rng();
        const std::uint16_t q = qClass == 0   ? 0
                              : qClass == 1 ? static_cast<std::uint16_t>(1 + any % 255)
                              : qClass == 2 ? 0xffff
                              : qClass == 3 ? static_cast<std::uint16_t>(0xff00 + any % 0xff)
                                            : static_cast<std::uint16_t>(any);
        const std::uint32_t alpha = dClass == 0 ? 0u : dClass == 1 ? 255u : rng() & 0xffu;
        rows.coverage.push_back(rng() % 16 == 0 ? 0 : q);
        rows.pixels.push_back((rng() & 0xffffffu) | (alpha << 24));
    }
    return rows;
}

TEST(Coverage16Rows, LaneBuildsGiveTheScalarBytes)
{
    const EPaintMode modes[] = {EPaintMode::kCopy, EPaintMode::kNormal, EPaintMode::kColourNormal,
                                EPaintMode::kErase, static_cast<EPaintMode>(40)};
    const int opacities[] = {255, 254, 128, 1, 0};
    const TBpp32 colours[] = {0xff3366ccu, 0x003366ccu, 0x80ffffffu, 0xc0000000u};
    std::mt19937 rng(16);
    int checked = 0;
    for (const int runLength : {1, 5, 16, 64}) {
        for (const int count : {1, 7, 33, 255, 1000}) {
            const TRows rows = MakeRows(rng, count, runLength);
            for (const EPaintMode mode : modes) {
                for (const int opacity : opacities) {
                    TPaintOp32 op;
                    op.mode = mode;
                    op.opacity = static_cast<std::uint8_t>(opacity);
                    op.coverageColour = colours[rng() % 4];
                    std::vector<TBpp32> want = rows.pixels;
                    Coverage16RowScalar(op, rows.coverage.data(), want.data(), count);
                    for (const TBuild& build : Builds()) {
                        std::vector<TBpp32> got = rows.pixels;
                        build.fn(op, rows.coverage.data(), got.data(), count);
                        int wrong = 0;
                        for (int i = 0; i < count; ++i)
                            wrong += got[static_cast<std::size_t>(i)] != want[static_cast<std::size_t>(i)];
                        ASSERT_EQ(wrong, 0) << build.name << ", mode " << static_cast<int>(mode) << ", opacity "
                                            << opacity << ", colour " << std::hex << op.coverageColour << std::dec
                                            << ", " << count << " pixels in runs of " << runLength;
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The twin is the rule: a few pixels worked by hand.
TEST(Coverage16Rows, ScalarTwinFollowsTheRule)
{
    TPaintOp32 op;
    op.coverageColour = 0x80102030u;
    struct TCase {
        EPaintMode mode;
        int opacity;
        std::uint16_t q;
        TBpp32 before, after;
    };
    const TCase cases[] = {
        // Copy writes the colour at alpha h, coverage 0 included.
        {EPaintMode::kCopy, 255, 0x0000, 0xffabcdefu, 0x00102030u},
        {EPaintMode::kCopy, 17, 0x80ff, 0xffabcdefu, 0x80102030u},
        // Normal over a clear pixel: alpha h, or (opacity q) >> 16 below full.
        {EPaintMode::kNormal, 255, 0x8000, 0x00000000u, 0x80102030u},
        {EPaintMode::kNormal, 128, 0x8000, 0x00ffffffu, 0x40102030u},
        // Full coverage at full opacity paints the colour opaque.
        {EPaintMode::kNormal, 255, 0xffff, 0x40ffffffu, 0xff102030u},
        // Coverage 0 leaves the pixel.
        {EPaintMode::kNormal, 255, 0x0000, 0x40ffffffu, 0x40ffffffu},
        // Erase: 0x80 off an alpha of 0xc0; reaching the alpha clears.
        {EPaintMode::kErase, 255, 0x80aa, 0xc0123456u, 0x40123456u},
        {EPaintMode::kErase, 255, 0xc000, 0xc0123456u, 0x00000000u},
        // Full coverage at full opacity keeps the colour outright.
        {EPaintMode::kColourNormal, 255, 0xff10, 0x40ffffffu, 0x40102030u},
    };
    for (const TCase& c : cases) {
        op.mode = c.mode;
        op.opacity = static_cast<std::uint8_t>(c.opacity);
        TBpp32 d = c.before;
        Coverage16RowScalar(op, &c.q, &d, 1);
        EXPECT_EQ(d, c.after) << static_cast<int>(c.mode) << " " << std::hex << c.q;
    }
}

} // namespace coverage16_rows_test
} // namespace vorn
