/*
 * Checks the scalers for tiled stores and plain images pixel by pixel against a slow reference,
 * and pins down their rules on clipping, modes and tile making. MakeSource fills a store from a
 * seeded generator and returns a flat copy of what it reads; the Reference functions compute from
 * that copy what each destination pixel must be. Positions are 16.16 fixed point: destination
 * pixel x covers the source from x * step to (x + 1) * step, with the step from StepOf. The
 * comparisons are exact, so the reference's order of divisions and its rounding down are part of
 * what is tested.
 */
#include "engine/image/tiled_scale.h"

#include "engine/support/parallel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vorn {
namespace tiled_scale_test {

// --- A straightforward reference over flat arrays ----------------------------
// Every source pixel of the footprint, weights from the positions directly,
// sums in 64 bits.

struct TFlat32 {
    int w = 0;
    int h = 0;
    // Row by row with no padding. Pixels of 8-bit and 1-bit stores are kept here too, one to an
    // entry, so one reference serves all depths.
    std::vector<TBpp32> p;
    TBpp32 At(std::int64_t x, std::int64_t y) const
    {
        // Only the right and bottom edges are tested, so callers must not pass negative
        // coordinates. A box's last index can equal the width or height, which is why reading past
        // the edge has to give 0 rather than fail.
        return x < w && y < h ? p[static_cast<std::size_t>(y * w + x)] : 0;
    }
};

// The top 8 of the 16 fraction bits, 0 to 255; the lower 8 are dropped.
std::uint32_t Fraction(std::uint64_t v)
{
    return static_cast<std::uint32_t>((v >> 8) & 255);
}

// Weight of source pixel i, 0 to 255, on one axis of a footprint from p0 to p1. With 256 pixels
// reduced to 100 the step is 167772: destination pixel 0 ends at 2.56, so pixels 0, 1 and 2 weigh
// 255, 255 and 143. Destination pixel 1 starts there and gives pixels 2 to 5 the weights 112, 255,
// 255 and 30. Pixel 2 is thus shared as 143 + 112 = 255.
std::uint32_t AxisWeight(std::uint64_t i, std::uint64_t p0, std::uint64_t p1)
{
    const std::uint64_t first = p0 >> 16, last = p1 >> 16;
    // A footprint within one source pixel, as happens when enlarging: 100 to 150 has step 43690,
    // and destination pixel 0 weighs 170 - 0. This must come before the tests for first and last,
    // which would both match and count one side only.
    if (first == last)
        return Fraction(p1) - Fraction(p0);
    if (i == first)
        return 255 - Fraction(p0);
    // When the footprint ends exactly on a pixel boundary this is 0, so the pixel after the box is
    // visited but adds nothing.
    if (i == last)
        return Fraction(p1);
    return 255;
}

// Source pixels per destination pixel in 16.16, rounded down: 256 to 100 gives 167772 from
// 167772.16. Rounding down keeps the end of the last box, d * step, from passing the source's
// edge. The ratio s / d must stay below 65536 for the result to fit in 32 bits.
std::uint32_t StepOf(int s, int d)
{
    return static_cast<std::uint32_t>(static_cast<long double>(s) / d * 65536.0L);
}

// Averages colour weighted by alpha, so transparent pixels lower the alpha of the result but never
// tint it. W counts every weight, transparent pixels and pixels outside the source included.
TBpp32 ReferenceBox32(const TFlat32& src, std::uint32_t sx, std::uint32_t sy, int x, int y)
{
    const std::uint64_t x0 = std::uint64_t(x) * sx, x1 = x0 + sx, y0 = std::uint64_t(y) * sy, y1 = y0 + sy;
    std::uint64_t A = 0, R = 0, G = 0, B = 0, W = 0;
    for (std::uint64_t r = y0 >> 16; r <= y1 >> 16; ++r)
        for (std::uint64_t c = x0 >> 16; c <= x1 >> 16; ++c) {
            // Two axis weights of up to 255 are multiplied and brought back to 0 to 255, rounding
            // down for each pixel.
            const std::uint64_t w = AxisWeight(c, x0, x1) * AxisWeight(r, y0, y1) / 255;
            const TBpp32 v = src.At(static_cast<std::int64_t>(c), static_cast<std::int64_t>(r));
            // Alpha is scaled and rounded down before it is summed, and the same rounded value
            // weights the colours. Dividing once after the loops would give slightly different
            // results.
            const std::uint64_t a = (v >> 24) * w / 255;
            A += a;
            R += ((v >> 16) & 255) * a;
            G += ((v >> 8) & 255) * a;
            B += (v & 255) * a;
            W += w;
        }
    // Guards the divisions by A below. It also covers W, since a nonzero A needs at least one
    // nonzero weight.
    if (A == 0)
        return 0;
    // Colours are divided by the alpha sum, alpha by the weight sum. Two opaque red pixels among
    // four at full weight give A = 510 and W = 1020: alpha is 510 * 255 / 1020 = 127, while red is
    // still 255.
    return static_cast<TBpp32>((A * 255 / W) << 24 | (R / A) << 16 | (G / A) << 8 | B / A);
}

// The plain weighted mean of one channel, with no alpha. Each product is rounded down before it is
// added, as in ReferenceBox32.
int ReferenceBox8(const TFlat32& src, std::uint32_t sx, std::uint32_t sy, int x, int y)
{
    const std::uint64_t x0 = std::uint64_t(x) * sx, x1 = x0 + sx, y0 = std::uint64_t(y) * sy, y1 = y0 + sy;
    std::uint64_t S = 0, W = 0;
    for (std::uint64_t r = y0 >> 16; r <= y1 >> 16; ++r)
        for (std::uint64_t c = x0 >> 16; c <= x1 >> 16; ++c) {
            const std::uint64_t w = AxisWeight(c, x0, x1) * AxisWeight(r, y0, y1) / 255;
            S += (src.At(static_cast<std::int64_t>(c), static_cast<std::int64_t>(r)) & 255) * w / 255;
            W += w;
        }
    // A nonzero S implies a nonzero W, so this test also prevents a division by zero.
    return S ? static_cast<int>(S * 255 / W) : 0;
}

// Takes the source pixel under the destination pixel's top left corner, not its centre: with step
// 167772, x = 1 starts at 2.56 and reads column 2.
TBpp32 ReferenceNearest(const TFlat32& src, std::uint32_t sx, std::uint32_t sy, int x, int y)
{
    return src.At(static_cast<std::int64_t>((std::uint64_t(x) * sx) >> 16),
                  static_cast<std::int64_t>((std::uint64_t(y) * sy) >> 16));
}

// --- Fixtures ------------------------------------------------------------------
// A store with drawn tiles, absent tiles with non-zero fills, absent zero
// tiles, and transparent pixels of every colour; the flat copy reads alike.

template <class TStore>
TFlat32 MakeSource(TStore& store, int w, int h, unsigned seed, std::uint32_t valueMask)
{
    using Pixel = typename TStore::Pixel;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(store.Resize(w, h));
    std::mt19937 rng(seed);
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col) {
            // The kind of tile shifts from row to row. Row 0 runs absent, fill, drawn, drawn; row
            // 1 runs drawn, absent, fill, drawn.
            switch ((row * 3 + col) % 4) {
            case 0: break;  // absent, fill 0
            case 1: store.SetTileFill(col, row, static_cast<Pixel>(rng() & valueMask)); break;
            default:
                for (int y = row * 128; y < std::min(h, row * 128 + 128); ++y)
                    for (int x = col * 128; x < std::min(w, col * 128 + 128); ++x) {
                        // The mask limits the values to the store's depth; a mask of 1 gives the 0
                        // and 1 values from which the one-bit test is built.
                        std::uint32_t v = rng() & valueMask;
                        if (sizeof(Pixel) == 4 && (rng() & 3) == 0)
                            v &= 0x00ffffffu;  // transparent, colour kept
                        store.SetPixel(x, y, static_cast<Pixel>(v));
                    }
            }
        }
    // Read back through GetPixel rather than recorded while drawing, so that absent tiles appear
    // with their fill values.
    TFlat32 flat{w, h, std::vector<TBpp32>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            flat.p[static_cast<std::size_t>(y) * w + x] = store.GetPixel(x, y);
    return flat;
}

struct TSizeCase {
    int sw, sh, dw, dh;
};

// Reductions, a fractional enlargement below 2 (still averaged), an
// enlargement of 2 or more (nearest even in mode 1), and mixed axes.
const TSizeCase kSizes[] = {
    {256, 256, 100, 100}, {300, 200, 200, 120}, {100, 130, 150, 170}, {256, 256, 600, 600},
    {1000, 300, 400, 77},  {200, 40, 90, 100},   {3, 5, 1, 1},
};

TEST(TiledScale, StoresAndImagesMatchTheReference)
{
    for (const TSizeCase& c : kSizes) {
        TiledImage32 src32;
        TiledImage8 src8;
        const TFlat32 flat32 = MakeSource(src32, c.sw, c.sh, 7u + c.sw, 0xffffffffu);
        const TFlat32 flat8 = MakeSource(src8, c.sw, c.sh, 11u + c.sh, 0xffu);
        const std::uint32_t sx = StepOf(c.sw, c.dw), sy = StepOf(c.sh, c.dh);
        // Both axes must enlarge by less than 2 for averaging to apply. 200 x 40 to 90 x 100
        // reduces in x but enlarges by 2.5 in y, so the whole picture takes the nearest pixel.
        const bool averages = c.sw * 2 > c.dw && c.sh * 2 > c.dh;
        for (int mode : {0, 1}) {
            TiledImage32 dst32;
            TiledImage8 dst8;
            CImage32 img32(c.dw, c.dh);
            CImage8 img8(c.dw, c.dh);
            ASSERT_TRUE(dst32.Resize(c.dw, c.dh) && dst8.Resize(c.dw, c.dh));
            ASSERT_TRUE(ScaleTiled32(dst32, src32, 0, 0, c.dw, c.dh, mode, nullptr));
            ASSERT_TRUE(ScaleTiled8(dst8, src8, 0, 0, c.dw, c.dh, mode, nullptr));
            ASSERT_TRUE(ScaleTiled32ToImage32(img32, src32, 0, 0, c.dw, c.dh, mode, nullptr));
            ASSERT_TRUE(ScaleTiled8ToImage8(img8, src8, 0, 0, c.dw, c.dh, mode, nullptr));
            const bool box = mode == 1 && averages;
            // Stops after five wrong pixels for each size and mode, so that one broken rule does
            // not flood the log.
            int wrong = 0;
            for (int y = 0; y < c.dh && wrong < 5; ++y)
                for (int x = 0; x < c.dw && wrong < 5; ++x) {
                    const TBpp32 e32 = box ? ReferenceBox32(flat32, sx, sy, x, y) : ReferenceNearest(flat32, sx, sy, x, y);
                    const int e8 = box ? ReferenceBox8(flat8, sx, sy, x, y)
                                       : static_cast<int>(ReferenceNearest(flat8, sx, sy, x, y));
                    const bool ok = dst32.GetPixel(x, y) == e32 && img32.GetPixel(x, y) == e32
                                    && dst8.GetPixel(x, y) == e8 && img8.GetPixel(x, y) == e8;
                    if (!ok)
                        ++wrong;
                    EXPECT_TRUE(ok) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " mode " << mode
                                    << " at " << x << "," << y << ": " << std::hex << dst32.GetPixel(x, y) << " / "
                                    << img32.GetPixel(x, y) << " want " << e32 << std::dec << "; 8-bit "
                                    << int(dst8.GetPixel(x, y)) << " / " << int(img8.GetPixel(x, y)) << " want "
                                    << e8;
                }
        }
    }
}

TEST(TiledScale, BoxWeightsOfTheWorkedExamples)
{
    // Both ratios 2: the 2 x 2 box of (0, 0) at full weight; left column
    // opaque red, right column transparent.
    TiledImage32 src2, dst2;
    ASSERT_TRUE(src2.Resize(4, 4) && dst2.Resize(2, 2));
    src2.SetPixel(0, 0, 0xffff0000u);
    src2.SetPixel(0, 1, 0xffff0000u);
    src2.SetPixel(2, 0, 0xff0000ffu);  // third column: next box, weight 0 here
    ASSERT_TRUE(ScaleTiled32(dst2, src2, 0, 0, 2, 2, 1, nullptr));
    EXPECT_EQ(dst2.GetPixel(0, 0), 0x7fff0000u);
    // 131072 is 2.0 in 16.16, the step of 4 to 2, so the single-pixel sampler must agree with the
    // full scaler.
    EXPECT_EQ(BoxSampleTiled32(src2, 131072, 131072, 0, 0), 0x7fff0000u);
    // A box of nothing but transparent pixels gives 0, colour or not.
    src2.SetPixel(2, 2, 0x00ffffffu);
    EXPECT_EQ(BoxSampleTiled32(src2, 131072, 131072, 1, 1), 0u);
    // A footprint wholly outside the source.
    TiledImage8 src8;
    ASSERT_TRUE(src8.Resize(4, 4));
    src8.Fill(200);
    // Destination pixel 5 starts at source position 10, beyond the last column, 3.
    EXPECT_EQ(AreaAverageSample8(src8, 131072, 131072, 5, 5), 0);
    // This box ends at index 4, just outside the source, but with weight 0, so the edge is not
    // darkened: 800 * 255 / 1020 = 200.
    EXPECT_EQ(AreaAverageSample8(src8, 131072, 131072, 1, 1), 200);
}

// The box sums of a reduction of 300:1 pass 2^32 (65,025 x 90,000 for one
// channel); they must not wrap.
TEST(TiledScale, LargeReductionsDoNotOverflow)
{
    TiledImage32 src32, dst32;
    TiledImage8 src8, dst8;
    TiledImage1 src1;
    ASSERT_TRUE(src32.Resize(600, 600) && dst32.Resize(2, 2) && src8.Resize(600, 600) && dst8.Resize(2, 2)
                && src1.Resize(600, 600));
    src32.Fill(0xffffffffu);
    src8.Fill(255);
    // A set bit counts as 255 when scaled into an 8-bit image, hence the expected 255 below.
    src1.Fill(1);
    ASSERT_TRUE(ScaleTiled32(dst32, src32, 0, 0, 2, 2, 1, nullptr));
    ASSERT_TRUE(ScaleTiled8(dst8, src8, 0, 0, 2, 2, 1, nullptr));
    CImage8 cover(2, 2);
    ASSERT_TRUE(ScaleTiled1ToImage8(cover, src1, 0, 0, 2, 2, 1, nullptr));
    CImage32 plain(600, 600), small(2, 2);
    // In a uniform opaque picture each colour sum is the channel value times the alpha sum, so the
    // division must return the channel exactly.
    plain.Fill(0xff204080u);
    ASSERT_TRUE(ScaleImage32(small, plain, 0, 0, 2, 2, 1, nullptr));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(dst32.GetPixel(x, y), 0xffffffffu);
            EXPECT_EQ(dst8.GetPixel(x, y), 255);
            EXPECT_EQ(cover.GetPixel(x, y), 255);
            EXPECT_EQ(small.GetPixel(x, y), 0xff204080u);
        }
}

TEST(TiledScale, RectangleAndModeRules)
{
    TiledImage8 src;
    ASSERT_TRUE(src.Resize(40, 40));
    src.Fill(90);
    struct Case {
        int x, y, w, h, mode;
        int firstX, lastX, firstY, lastY;  // computed block, inclusive; lastX < firstX: none
    };
    const Case cases[] = {
        {-10, 0, 20, 20, 1, 0, 9, 0, 19},   // x < 0 shortens w
        {15, 15, 50, 50, 0, 15, 19, 15, 19}, // cut at the destination's edge
        {0, 0, 20, 20, 2, 0, -1, 0, -1},    // unknown mode while reducing: nothing
        {0, 0, 0, 5, 1, 0, -1, 0, -1},
    };
    for (const Case& c : cases) {
        CImage8 dst(20, 20);
        // The source holds only 90, so a 7 left in the destination marks a pixel that was not
        // computed.
        dst.Fill(7);
        // Clipped, empty and unknown-mode calls must all return true: having nothing to compute is
        // not a failure.
        ASSERT_TRUE(ScaleTiled8ToImage8(dst, src, c.x, c.y, c.w, c.h, c.mode, nullptr));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                EXPECT_EQ(dst.GetPixel(x, y), inside ? 90 : 7) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
    // Unknown modes enlarging by 2 or more take the nearest pixel.
    CImage8 big(100, 100);
    ASSERT_TRUE(ScaleTiled8ToImage8(big, src, 0, 0, 100, 100, 2, nullptr));
    // 40 to 100 has step 26214; 99 * 26214 lies at about 39.6, so the last pixel reads source
    // column and row 39, still inside.
    EXPECT_EQ(big.GetPixel(99, 99), 90);
    // Steps that cannot be held compute nothing and say so.
    TiledImage8 wide, one;
    // 70000 to 1 needs a step of 70000 * 65536 = 4,587,520,000, more than 32 unsigned bits can
    // hold.
    ASSERT_TRUE(wide.Resize(70000, 1) && one.Resize(1, 1));
    EXPECT_FALSE(ScaleTiled8(one, wide, 0, 0, 1, 1, 1, nullptr));
}

TEST(TiledScale, TilesAppearOnlyWhereNeeded)
{
    // Source 512 x 512: left half fill 0 (absent), right half drawn.
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(512, 512));
    // 256 is a multiple of the tile side 128, so the drawn half begins on a tile edge and the two
    // tile columns to its left stay absent.
    ASSERT_TRUE(src.FillRect(256, 0, 256, 512, 0xff336699u));
    TiledImage32 serial, parallel;
    ASSERT_TRUE(serial.Resize(300, 300) && parallel.Resize(300, 300));
    ASSERT_TRUE(ScaleTiled32(serial, src, 0, 0, 300, 300, 1, nullptr));
    ASSERT_TRUE(ScaleTiled32Parallel(parallel, src, 0, 0, 300, 300, 1, nullptr));
    // Serial: tile column 0 (destination x 0..127 reads source 0..218) stays
    // absent; the parallel form makes all nine.
    for (int row = 0; row < 3; ++row) {
        // Column 1 is not checked in the serial store: it reads source 218 to 436 and so straddles
        // the absent and drawn halves.
        EXPECT_EQ(serial.FindTile(0, row), nullptr);
        EXPECT_NE(serial.FindTile(2, row), nullptr);
        for (int col = 0; col < 3; ++col)
            EXPECT_NE(parallel.FindTile(col, row), nullptr);
    }
}

TEST(TiledScale, ParallelTilesEqualTheSerialResult)
{
    // The switch set in the loop outlasts it, so the earlier value is kept here and put back on
    // the last line.
    const bool threaded = IsMultithreadingEnabled();
    // Both sizes average: the second enlarges by 1.4 in x while reducing in y. Each destination
    // spans several tiles on both axes.
    for (const TSizeCase& c : {TSizeCase{1000, 700, 390, 333}, TSizeCase{500, 500, 700, 480}}) {
        TiledImage32 src32;
        TiledImage8 src8;
        (void)MakeSource(src32, c.sw, c.sh, 3u, 0xffffffffu);
        (void)MakeSource(src8, c.sw, c.sh, 5u, 0xffu);
        for (bool multi : {true, false}) {
            SetMultithreadingEnabled(multi);
            TiledImage32 a32, b32;
            TiledImage8 a8, b8;
            ASSERT_TRUE(a32.Resize(c.dw, c.dh) && b32.Resize(c.dw, c.dh) && a8.Resize(c.dw, c.dh)
                        && b8.Resize(c.dw, c.dh));
            // A partial rectangle with a negative corner.
            const int x = -30, y = 50, w = c.dw - 40, h = c.dh;
            ASSERT_TRUE(ScaleTiled32(a32, src32, x, y, w, h, 1, nullptr));
            ASSERT_TRUE(ScaleTiled32Parallel(b32, src32, x, y, w, h, 1, nullptr));
            ASSERT_TRUE(ScaleTiled8(a8, src8, x, y, w, h, 1, nullptr));
            ASSERT_TRUE(ScaleTiled8Parallel(b8, src8, x, y, w, h, 1, nullptr));
            // Plain images share their rows out over the cores instead.
            CImage32 image32(c.dw, c.dh);
            CImage8 image8(c.dw, c.dh);
            ASSERT_TRUE(ScaleTiled32ToImage32(image32, src32, x, y, w, h, 1, nullptr));
            ASSERT_TRUE(ScaleTiled8ToImage8(image8, src8, x, y, w, h, 1, nullptr));
            int wrong = 0;
            for (int py = 0; py < c.dh; ++py)
                for (int px = 0; px < c.dw; ++px)
                    wrong += a32.GetPixel(px, py) != b32.GetPixel(px, py) || a8.GetPixel(px, py) != b8.GetPixel(px, py)
                             || (px < x + w && py >= y && (a32.GetPixel(px, py) != image32.GetPixel(px, py)
                                                || a8.GetPixel(px, py) != image8.GetPixel(px, py)));
            EXPECT_EQ(wrong, 0) << c.sw << " -> " << c.dw << (multi ? " threaded" : " serial");
        }
    }
    SetMultithreadingEnabled(threaded);
}

TEST(TiledScale, OneBitSources)
{
    TiledImage1 src;
    TiledImage8 as8;
    // Drawn into an 8-bit store with mask 1, then copied bit by bit, so the one-bit store has a
    // flat copy for the reference to read.
    const TFlat32 flat = MakeSource(as8, 333, 200, 9u, 1u);
    ASSERT_TRUE(src.Resize(333, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 333; ++x)
            src.SetPixel(x, y, static_cast<TBpp1>(flat.p[static_cast<std::size_t>(y) * 333 + x]));
    // The box reference needs set bits as 255, since averaging 0 and 1 directly would round nearly
    // everything down to 0. The nearest checks use the unscaled copy and multiply afterwards.
    TFlat32 flat255 = flat;
    for (TBpp32& v : flat255.p)
        v *= 255;
    const int dw = 100, dh = 70;
    const std::uint32_t sx = StepOf(333, dw), sy = StepOf(200, dh);
    CImage8 box(dw, dh), nearest(dw, dh);
    TiledImage1 small;
    ASSERT_TRUE(small.Resize(dw, dh));
    ASSERT_TRUE(ScaleTiled1ToImage8(box, src, 0, 0, dw, dh, 1, nullptr));
    ASSERT_TRUE(ScaleTiled1ToImage8(nearest, src, 0, 0, dw, dh, 0, nullptr));
    // Takes no mode: a one-bit destination cannot hold an average, and the nearest bit is
    // expected.
    ASSERT_TRUE(ScaleTiled1(small, src, 0, 0, dw, dh, nullptr));
    int wrong = 0;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const int n = static_cast<int>(ReferenceNearest(flat, sx, sy, x, y));
            wrong += box.GetPixel(x, y) != ReferenceBox8(flat255, sx, sy, x, y);
            wrong += nearest.GetPixel(x, y) != n * 255;
            wrong += small.GetPixel(x, y) != n;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(TiledScale, PlainImagesFollowTheStoreRule)
{
    TiledImage32 store;
    // 257 x 131 leaves a last tile column one pixel wide and a last tile row three high, so boxes
    // cross tile edges that the plain image does not have.
    const TFlat32 flat = MakeSource(store, 257, 131, 21u, 0xffffffffu);
    CImage32 plain(257, 131);
    for (int y = 0; y < 131; ++y)
        for (int x = 0; x < 257; ++x)
            plain.SetPixel(x, y, flat.p[static_cast<std::size_t>(y) * 257 + x]);
    for (int mode : {0, 1}) {
        CImage32 a(90, 50), b(90, 50);
        ASSERT_TRUE(ScaleImage32(a, plain, 0, 0, 90, 50, mode, nullptr));
        ASSERT_TRUE(ScaleTiled32ToImage32(b, store, 0, 0, 90, 50, mode, nullptr));
        int wrong = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 90; ++x)
                wrong += a.GetPixel(x, y) != b.GetPixel(x, y);
        EXPECT_EQ(wrong, 0) << "mode " << mode;
    }
}

}  // namespace tiled_scale_test
} // namespace vorn
