// The row blend cells of 1-bit destinations (bit rows compared as bytes).
#include "tests/engine/blend/row_blend_cells.h"

namespace vorn {
namespace row_blend_cells {

// Builds the expected results of the row blends that write 1-bit rows. Each factory returns a
// RowFunction whose check runs one mode and returns 0 on a match, 1 on a mismatch. Row1To1 works
// out its bits inline, while the others build a source row and hand a per-pixel rule to CheckBits.
// Whole bytes are compared, so bits outside the run must survive too.
RowFunction Row1To1()
{
    RowFunction f{"BlendRow1To1", {0, 1, 2, 3, 4, 34, 35}, {}};
    f.check = [](int mode, std::uint32_t, bool defined) {
        const std::vector<std::uint8_t> src = {0xb2, 0x5c, 0x0f, 0xe1};
        std::vector<std::uint8_t> dst = {0x3c, 0xa5, 0x96, 0x7e};
        // The two offsets differ, so source and destination bits never line up within a byte: the
        // run reads bits 3 to 21 and writes bits 6 to 24, both inside four bytes.
        const int sx = 3, dx = 6, n = 19;
        std::vector<std::uint8_t> want = dst;
        if (defined)
            for (int i = 0; i < n; ++i) {
                const bool s = BitOf(src, sx + i), d = BitOf(want, dx + i);
                bool r = d;
                switch (mode) {
                case 0: r = s; break;
                case 1:
                case 35: r = d && s; break;
                case 2:
                case 34: r = d || s; break;
                case 3: r = d != s; break;
                case 4: r = d && !s; break;
                default: break;
                }
                SetBit(want.data(), dx + i, r);
            }
        BlendRow1To1(Mode(mode), src.data(), sx, dst.data(), dx, n);
        EXPECT_EQ(dst, want) << "1To1 mode " << mode;
        return dst == want ? 0 : 1;
    };
    return f;
}

namespace {

// A bit row function run over a 1-bit destination, compared with rule(i):
// 1 or 0 sets the bit, -1 leaves it.
template <class Src, class Rule>
int CheckBits(const char* name, int mode, bool defined, const std::vector<Src>& src, Rule rule,
              const std::function<void(std::uint8_t*, int, int)>& run)
{
    // Five bytes hold 40 bits and the run starts at bit 5, so src may have at most 35 entries.
    std::vector<std::uint8_t> dst = {0x3c, 0xa5, 0x96, 0x7e, 0x18};
    const int dx = 5, n = static_cast<int>(src.size());
    std::vector<std::uint8_t> want = dst;
    // For an undefined mode the rule is not called and want stays the original row, so rules need
    // not handle modes outside their set.
    if (defined)
        for (int i = 0; i < n; ++i) {
            const int v = rule(i);
            if (v >= 0)
                SetBit(want.data(), dx + i, v != 0);
        }
    run(dst.data(), dx, n);
    EXPECT_EQ(dst, want) << name << " mode " << mode;
    return dst == want ? 0 : 1;
}

} // namespace

RowFunction Row8To1()
{
    RowFunction f{"BlendRow8To1", {2, 4, 5}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec = OpOf<TPaintOp8>(mode, op);
        std::vector<std::uint8_t> src;
        for (int k = 0; k < 3; ++k)
            src.insert(src.end(), std::begin(kVal8), std::end(kVal8));
        return CheckBits<std::uint8_t>(
            "8To1", mode, defined, src,
            [&](int i) {
                const bool high = src[i] >= 128;
                // For values 127 and 128, mode 2 gives leave and set, mode 4 leave and clear, mode
                // 5 clear and leave. Opacity plays no part.
                return mode == 2 ? (high ? 1 : -1) : mode == 4 ? (high ? 0 : -1) : (high ? -1 : 0);
            },
            [&](std::uint8_t* d, int dx, int n) { BlendRow8To1(rec, src.data(), 0, d, dx, n); });
    };
    return f;
}

RowFunction RowMasked8To1()
{
    RowFunction f{"BlendRowMasked8To1", {2, 4}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec = OpOf<TPaintOp8>(mode, op);
        std::vector<std::uint8_t> src, mask;
        // Pairs each value with masks on both sides of the threshold: 127 blocks the pixel, 128
        // lets it through.
        for (const std::uint8_t m : {0, 127, 128, 255})
            for (const std::uint8_t v : kVal8) {
                src.push_back(v);
                mask.push_back(m);
            }
        return CheckBits<std::uint8_t>(
            "Masked8To1", mode, defined, src,
            [&](int i) { return src[i] >= 128 && mask[i] >= 128 ? (mode == 2 ? 1 : 0) : -1; },
            [&](std::uint8_t* d, int dx, int n) { BlendRowMasked8To1(rec, src.data(), 0, d, dx, n, mask.data()); });
    };
    return f;
}

RowFunction Row32To1()
{
    RowFunction f{"BlendRow32To1", {4, 6}, {}};
    f.check = [](int mode, std::uint32_t op, bool defined) {
        TPaintOp8 rec = OpOf<TPaintOp8>(mode, op);
        std::vector<TBpp32> src(std::begin(kPix32), std::end(kPix32));
        // Edge pixels: channel sums of 384 (light) and 383 (dark), then alpha 128, which counts,
        // and 127, which leaves the bit alone.
        src.push_back(0xff808080u);
        src.push_back(0xff7f8080u);
        src.push_back(0x80000000u);
        src.push_back(0x7fffffffu);
        return CheckBits<TBpp32>(
            "32To1", mode, defined, src,
            [&](int i) {
                const TBpp32 s = src[i];
                if (ChA(s) < 128)
                    return -1;
                const bool light = ChR(s) + ChG(s) + ChB(s) >= 384;
                // Mode 6 writes a bit for light and dark alike; mode 4 only clears under dark
                // pixels.
                return mode == 6 ? (light ? 0 : 1) : (light ? -1 : 0);
            },
            [&](std::uint8_t* d, int dx, int n) { BlendRow32To1(rec, src.data(), 0, d, dx, n); });
    };
    return f;
}

} // namespace row_blend_cells
} // namespace vorn
