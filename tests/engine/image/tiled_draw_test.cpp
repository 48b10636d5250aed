/*
 * Draws tiled stores onto plain 32-bit images, at their own size and stretched, and one-bit
 * bitmaps into tiled stores, then checks the pixels, the tiles made and the changed rectangle
 * gathered in the op. Where content varies, the expected image comes by a second route: the plain
 * image's own stretch, or row functions run over a plain twin holding the same pixels. Random
 * content is seeded and written to store and twin in the same loop, so the two can't drift apart.
 * The changed rectangle accumulates over draws with one op, so the looped cases build a new op
 * each time.
 */
#include "engine/image/tiled_draw.h"

#include "engine/blend/row_blend.h"
#include "engine/image/image32.h"
#include "engine/image/tile_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace vorn {
namespace tiled_draw_test {

// Takes the mode as a bare number so that tests can loop over modes. The colour matters to the
// tests that draw coverage stores; fields not set here keep the defaults of TPaintOp32.
TPaintOp32 Op32(int mode)
{
    TPaintOp32 op;
    op.mode = static_cast<EPaintMode>(mode);
    op.coverageColour = 0xff2050a0u;
    return op;
}

// The recorded rectangle is two columns wider than the pixels drawn: a blit 10 wide at x 5 records
// width 12.
TEST(TiledDraw, ChangedRectReachesTwoPastEveryCombinedRow)
{
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(200, 200));
    ASSERT_TRUE(src.FillRect(0, 0, 200, 200, 0xff112233u));
    CImage32 dst(100, 100);
    TPaintOp32 op = Op32(39);
    EXPECT_TRUE(BlitTiled32ToImage32(op, dst, 5, 8, src, 0, 0, 10, 4));
    EXPECT_EQ(op.changedRect, TRect(5, 8, 12, 4));
    // A further blit widens it and never empties it.
    EXPECT_TRUE(BlitTiled32ToImage32(op, dst, 10, 3, src, 0, 0, 5, 1));
    // Union of (5, 8, 12, 4) and the second blit's (10, 3, 7, 1): both end at column 17, and the
    // rows run from 3 to 12, which gives height 9.
    EXPECT_EQ(op.changedRect, TRect(5, 3, 12, 9));
    // Wholly outside: false, record as it was.
    EXPECT_FALSE(BlitTiled32ToImage32(op, dst, 100, 0, src, 0, 0, 10, 10));
    EXPECT_FALSE(BlitTiled32ToImage32(op, dst, 0, 0, src, 200, 0, 10, 10));
    EXPECT_EQ(op.changedRect, TRect(5, 3, 12, 9));
}

// Skipping goes by tile, not by row content. The single pixel at (7, 0) makes one tile, so modes
// 39 and 6 record all 128 rows of that tile row though 127 of them are empty, and nothing for the
// absent tiles below.
TEST(TiledDraw, SkippedRowsLeaveChangedRectAloneUnlessTheModeCombinesThem)
{
    TiledImage8 src;
    ASSERT_TRUE(src.Resize(300, 300));
    src.SetPixel(7, 0, 200);
    struct {
        int mode;
        TRect changed;
    } const cases[] = {
        {39, TRect(0, 0, 12, 128)},  // only the tile row with a tile
        {6, TRect(0, 0, 12, 128)},
        {0, TRect(0, 0, 12, 300)},   // every row combined
        {5, TRect(0, 0, 12, 300)},
        {27, TRect(0, 0, 12, 300)},
        {31, TRect(0, 0, 12, 300)},
    };
    for (const auto& c : cases) {
        CImage32 dst(300, 300);
        TPaintOp32 op = Op32(c.mode);
        EXPECT_TRUE(BlitTiled8ToImage32(op, dst, 0, 0, src, 0, 0, 10, 300));
        EXPECT_EQ(op.changedRect, c.changed) << c.mode;
    }
}

// Pins the upper bound of the slot number from both sides: 11 draws, 12 returns false. The refusal
// has to come before any pixel or the changed rectangle is touched, for the plain blit and the
// stretch alike.
TEST(TiledDraw, WorkerSlotTwelveIsRefusedWithNothingDrawn)
{
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(64, 64));
    ASSERT_TRUE(src.FillRect(0, 0, 64, 64, 0xff00ff00u));
    CImage32 dst(64, 64);
    dst.Fill(0);
    TPaintOp32 op = Op32(0);
    op.workerSlot = 12;
    EXPECT_FALSE(BlitTiledAll32ToImage32(op, dst, 0, 0, src));
    EXPECT_EQ(op.changedRect, TRect());
    EXPECT_FALSE(StretchTiled32ToImage32(op, dst, 0, 0, 64, 64, src, 0, 0, 32, 32));
    EXPECT_EQ(dst.GetPixel(10, 10), 0u);
    op.workerSlot = 11;
    EXPECT_TRUE(BlitTiledAll32ToImage32(op, dst, 0, 0, src));
    EXPECT_EQ(dst.GetPixel(10, 10), 0xff00ff00u);
}

// At x -5 the first five source columns fall off the left edge, so destination column 0 shows
// source column 5 with coverage 30, and 35 of the 40 columns remain.
TEST(TiledDraw, WholeStoreAtNegativePositionStartsAtTheMatchingColumn)
{
    TiledImage8 src;
    ASSERT_TRUE(src.Resize(40, 3));
    for (int x = 0; x < 40; ++x)
        src.SetPixel(x, 1, static_cast<TBpp8>(x * 6));
    CImage32 dst(50, 5);
    dst.Fill(0);
    TPaintOp32 op = Op32(0);
    EXPECT_TRUE(BlitTiledAll8ToImage32(op, dst, -5, 0, src));
    CImage32 want(50, 5);
    want.Fill(0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 35; ++x) {
            const TBpp8 coverage = y == 1 ? static_cast<TBpp8>((x + 5) * 6) : 0;
            // Blending one pixel at a time keeps clipping out of the expected image. The zero rows
            // 0 and 2 are blended too, since mode 0 combines empty rows.
            BlendRow8To32(op, &coverage, 0, want.PixelPtr(x, y), 0, 1);
        }
    }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(dst.GetPixel(x, y), want.GetPixel(x, y)) << x << ", " << y;
    // 35 visible columns plus the two extra ones, over all three source rows.
    EXPECT_EQ(op.changedRect, TRect(0, 0, 37, 3));
}

// A copy writes zeros as well, but zeros over an absent tile change nothing, so no tile may be
// allocated for them. The blit still returns true, because the rectangles overlap.
TEST(TiledDraw, AllZeroBitmapCopiedIntoEmptyStoresMakesNoTile)
{
    CImage1 bits(300, 200);
    ASSERT_TRUE(bits.Fill(0));
    TPaintOp8 op;
    op.mode = EPaintMode::kCopy;
    TiledImage8 store8;
    ASSERT_TRUE(store8.Resize(400, 400));
    EXPECT_TRUE(BlitImage1ToTiled8(op, store8, 20, 30, bits, 0, 0, 300, 200));
    EXPECT_FALSE(store8.HasTiles());
    TiledImage1 store1;
    ASSERT_TRUE(store1.Resize(400, 400));
    EXPECT_TRUE(BlitImage1ToTiled1(op, store1, 20, 30, bits, 0, 0, 300, 200));
    EXPECT_FALSE(store1.HasTiles());
    // One set bit makes exactly the tile it lands in.
    bits.SetPixel(250, 150, 1);
    EXPECT_TRUE(BlitImage1ToTiled8(op, store8, 20, 30, bits, 0, 0, 300, 200));
    // Bit (250, 150) moves by (20, 30) to (270, 180) and becomes full coverage. With 128-pixel
    // tiles that is column 270 / 128 = 2 and row 180 / 128 = 1; the other five tiles under the
    // rectangle must stay absent.
    EXPECT_EQ(store8.GetPixel(270, 180), 255);
    EXPECT_EQ(AllocatedTiles(store8), 1);
    EXPECT_NE(store8.FindTile(2, 1), nullptr);
}

// Scaled draws of a store sample as the plain image's stretched blit does.
TEST(TiledDraw, StretchOfAStoreEqualsStretchOfTheSamePlainImage)
{
    constexpr int kW = 300;
    constexpr int kH = 260;
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(kW, kH));
    CImage32 plain(kW, kH);
    plain.Fill(0);
    std::mt19937 rng(3);
    // The empty band starts on a tile edge, but rows 200 to 255 put content in the same tile row,
    // so its zero rows lie within tiles that exist.
    for (int y = 0; y < kH; ++y) {
        if (y >= 128 && y < 200)
            continue;  // an empty band, skipped under mode 39
        for (int x = 0; x < kW; ++x) {
            const TBpp32 v = (rng() % 3 == 0) ? 0u : (0xff000000u | rng());
            store.SetPixel(x, y, v);
            plain.SetPixel(x, y, v);
        }
    }
    struct {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    } const cases[] = {
        {0, 0, 150, 130, 0, 0, 300, 260},      // halving
        {-10, 3, 400, 333, 0, 0, 300, 260},    // enlarging, clipped
        {7, 9, 90, 50, 130, 60, 121, 170},     // uneven steps
        {0, 0, 300, 260, 299, 0, 1, 260},      // one column stretched wide
        {20, 20, 77, 61, 250, 200, 100, 100},  // clipped on the source
    };
    for (int mode : {0, 39}) {
        // The offset adds 512 to a 16.16 source position, as in CheckCoverageStretch. Once a step,
        // 65536 * sw / dw, is below 512, the last sample crosses the end of the source; that is
        // the sw * 128 < dw test below. Only the one-column case meets it, with 128 < 300.
        for (bool offset : {false, true}) {
            for (const auto& c : cases) {
                // The plain stretch reads one pixel past the row there (see
                // StretchNeverSamplesPastTheRightEdge).
                if (offset && c.sw * 128 < c.dw)
                    continue;
                TPaintOp32 op = Op32(mode);
                op.subPixelOffset = offset;
                CImage32 got(320, 280);
                CImage32 want(320, 280);
                // Both images start from the same translucent colour, so the comparison also
                // covers pixels outside the drawn rectangle and blends that depend on what was
                // there.
                got.Fill(0x40808080u);
                want.Fill(0x40808080u);
                EXPECT_EQ(StretchTiled32ToImage32(op, got, c.dx, c.dy, c.dw, c.dh, store, c.sx, c.sy, c.sw, c.sh),
                          want.StretchBlitRect(op, c.dx, c.dy, c.dw, c.dh, plain, c.sx, c.sy, c.sw, c.sh));
                for (int y = 0; y < 280; ++y)
                    for (int x = 0; x < 320; ++x)
                        ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y))
                            << "mode " << mode << " offset " << offset << " case " << c.dx << "," << c.dy
                            << " at " << x << ", " << y;
            }
        }
    }
}

// Scaled draws of coverage stores: the scaled row function run on the plain
// twin's rows at the sample positions of the plain stretched blit.
template <class TStore, class TPlain, class TRowFn>
void CheckCoverageStretch(const TStore& store, const TPlain& plain, TRowFn rowFn,
                          bool (*draw)(const TPaintOp32&, CImage32&, double, double, double, double, const TStore&,
                                       double, double, double, double))
{
    // Each case lies wholly inside the 300 x 300 destination and the 290 x 270 source. The
    // expected image is built without clipping, so a case reaching over an edge would make the
    // loop below address rows outside the images.
    struct {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    } const cases[] = {
        {11, 4, 250, 260, 33, 7, 250, 260},  // scale 1
        {0, 0, 120, 90, 5, 3, 280, 250},     // shrinking
        {2, 9, 297, 280, 140, 100, 40, 30},  // enlarging
    };
    for (int mode : {0, 6, 39}) {
        for (bool offset : {false, true}) {
            for (const auto& c : cases) {
                TPaintOp32 op = Op32(mode);
                op.subPixelOffset = offset;
                CImage32 got(300, 300);
                CImage32 want(300, 300);
                got.Fill(0x80406080u);
                want.Fill(0x80406080u);
                EXPECT_TRUE(draw(op, got, c.dx, c.dy, c.dw, c.dh, store, c.sx, c.sy, c.sw, c.sh));
                const std::int64_t bias = offset ? 512 : 0;
                // Steps are 16.16 and truncated, so they must be computed just this way to hit the
                // same samples. In the shrinking case 280 / 120 gives 152917 and 250 / 90 gives
                // 182044.
                const auto stepX = static_cast<std::int64_t>(static_cast<double>(c.sw) / c.dw * 65536);
                const auto stepY = static_cast<std::int64_t>(static_cast<double>(c.sh) / c.dh * 65536);
                for (int i = 0; i < c.dh; ++i) {
                    // Shrinking case without offset, i = 10: (3 * 65536 + 10 * 182044) >> 16 = 30,
                    // so destination row 10 samples source row 30. The sum is 64-bit; only the
                    // final row number is narrowed.
                    const auto s = static_cast<int>((std::int64_t{c.sy} * 65536 + bias + i * stepY) >> 16);
                    // Every row is blended, empty ones included, so a draw that skips empty rows
                    // has to come out the same as one that blends them.
                    rowFn(op, plain.ConstRowOf(s), want.PixelPtr(0, c.dy + i), c.dx, c.dw,
                          static_cast<int>(std::int64_t{c.sx} * 65536 + bias), static_cast<int>(stepX));
                }
                for (int y = 0; y < 300; ++y)
                    for (int x = 0; x < 300; ++x)
                        ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y))
                            << "mode " << mode << " offset " << offset << " case " << c.dx << "," << c.dy
                            << " at " << x << ", " << y;
            }
        }
    }
}

// This type and the next give CheckCoverageStretch one name for the start of a row, which the two
// image classes reach through different accessors.
struct TPlain8 : CImage8 {
    const TBpp8* ConstRowOf(int y) const { return ConstPixelPtr(0, y); }
};
struct TPlain1 : CImage1 {
    const TBpp1* ConstRowOf(int y) const { return ConstRowPtr(y); }
};

TEST(TiledDraw, StretchOfCoverageStoresSamplesTheirRows)
{
    TiledImage8 store8;
    TiledImage1 store1;
    TPlain8 plain8;
    TPlain1 plain1;
    ASSERT_TRUE(store8.Resize(290, 270));
    ASSERT_TRUE(store1.Resize(290, 270));
    ASSERT_TRUE(plain8.Resize(290, 270));
    ASSERT_TRUE(plain1.Resize(290, 270));
    // Rows passed over below are never written, so the twins must be zeroed to agree with the
    // stores, whose unwritten positions read as zero.
    ASSERT_TRUE(plain8.Fill(0));
    ASSERT_TRUE(plain1.Fill(0));
    std::mt19937 rng(9);
    // Every tile row has rows with content and rows without.
    for (int y = 0; y < 270; y += 1 + static_cast<int>(rng() % 3)) {
        if (y >= 130 && y < 260)
            continue;
        for (int x = 0; x < 290; ++x) {
            const auto v8 = static_cast<TBpp8>(rng());
            const auto v1 = static_cast<TBpp1>(rng() & 1);
            store8.SetPixel(x, y, v8);
            plain8.SetPixel(x, y, v8);
            store1.SetPixel(x, y, v1);
            plain1.SetPixel(x, y, v1);
        }
    }
    CheckCoverageStretch(store8, plain8, BlendRowScaled8To32, StretchTiled8ToImage32);
    CheckCoverageStretch(store1, plain1, BlendRowScaled1To32, StretchTiled1ToImage32);
}

// Source positions of wide stores exceed the 16.16 range of an int; the
// draw must still sample the right pixels.
TEST(TiledDraw, StretchFromFarRightOfAVeryWideStore)
{
    // 39000 * 65536 is 2555904000, above the int limit of 2147483647; the last column whose 16.16
    // position fits is 32767. Each pixel written holds its own column number in the low bits, so a
    // wrong sample shows which column was read.
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(40000, 2));
    for (int x = 39000; x < 39100; ++x)
        store.SetPixel(x, 1, 0xff000000u | static_cast<TBpp32>(x));
    CImage32 dst(100, 1);
    dst.Fill(0);
    EXPECT_TRUE(StretchTiled32ToImage32(Op32(0), dst, 0, 0, 100, 1, store, 39000, 1, 100, 1));
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(dst.GetPixel(x, 0), 0xff000000u | static_cast<TBpp32>(39000 + x)) << x;
}

// A strong enlargement with the sub-pixel offset carries the last samples
// past the store's right edge: those pixels are left alone instead of being
// read from outside the row.
TEST(TiledDraw, StretchNeverSamplesPastTheRightEdge)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(128, 1));
    store.SetPixel(127, 0, 0xff0000ffu);
    CImage32 dst(300, 1);
    dst.Fill(0x11111111u);
    TPaintOp32 op = Op32(0);
    op.subPixelOffset = true;
    // The step is 65536 / 300, truncated to 218. Position 512 + 218 * i stays below 65536 up to i
    // = 298 (65476), while i = 299 gives 65694, one column past the store's last. The check at the
    // end asks only for more than 290 drawn pixels, leaving some room for rounding.
    EXPECT_TRUE(StretchTiled32ToImage32(op, dst, 0, 0, 300, 1, store, 127, 0, 1, 1));
    int drawn = 0;
    for (int x = 0; x < 300; ++x) {
        const TBpp32 v = dst.GetPixel(x, 0);
        ASSERT_TRUE(v == 0xff0000ffu || v == 0x11111111u) << x;
        if (v == 0xff0000ffu) {
            ASSERT_EQ(drawn, x) << "drawn pixels form one run from the left";
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 290);
}

}  // namespace tiled_draw_test
} // namespace vorn
