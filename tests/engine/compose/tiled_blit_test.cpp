/*
 * Checks the blits between tiled stores and plain images pixel for pixel against a simple
 * row-by-row reference. Each fixture holds the same picture twice, as a tiled store and as a plain
 * image; the blit under test runs on one form, ReferenceBlit on the plain one, and the two results
 * are compared. Kind gives the templates one way to reach pixels and rows of every depth, so the
 * same fixture and comparison code serves all format pairs. The later tests leave the reference
 * aside and look at tile allocation, refused worker slots, a store blitted onto itself, and twelve
 * tasks sharing one destination. The fixtures count on tiles 128 pixels on a side.
 */
#include "engine/compose/tiled_blit.h"

#include "engine/blend/row_blend.h"
#include "engine/brush/stroke_composite_blit.h"
#include "engine/brush/tip_transform.h"
#include "engine/image/image16.h"
#include "engine/image/image64.h"
#include "engine/image/tiled_draw.h"
#include "engine/support/clip.h"
#include "engine/support/parallel.h"

#include "support/same_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace vorn {
namespace tiled_blit_test {

// Every blit is checked against a plain-image reference: the same pixels in
// plain images, the row function run row by row, and a row left out exactly
// when the mode may skip empty source rows and the fixture made that row
// empty. So a blit that skips too much, too little, or reads the wrong span
// shows up as a differing pixel.

template <class TImage>
struct Kind;

// Each specialisation offers the same members, so the fixtures and the reference need no knowledge
// of the depth. An image class without one fails to compile, because the primary template is
// declared but not defined.
template <>
struct Kind<CImage1> {
    using Pixel = TBpp1;
    static Pixel Random(std::mt19937& rng) { return static_cast<Pixel>(rng() & 1); }
    static Pixel Get(const CImage1& img, int x, int y) { return static_cast<Pixel>(img.GetPixel(x, y)); }
    static void Set(CImage1& img, int x, int y, Pixel v) { img.SetPixel(x, y, v); }
    static TBpp1* Row(CImage1& img, int y) { return img.Row(y); }
    static const TBpp1* Row(const CImage1& img, int y) { return img.Row(y); }
    // A tile fill has to differ from the default zero to count as content, and 1 is the only such
    // value for a single bit.
    static Pixel Marked() { return 1; }
};
template <>
struct Kind<CImage8> {
    using Pixel = TBpp8;
    // One draw in four is zero outright, so rows mix empty pixels with random ones; the cast keeps
    // the low eight bits of the rest.
    static Pixel Random(std::mt19937& rng) { return static_cast<Pixel>(rng() % 4 == 0 ? 0 : rng()); }
    static Pixel Get(const CImage8& img, int x, int y) { return img.GetPixel(x, y); }
    static void Set(CImage8& img, int x, int y, Pixel v) { img.SetPixel(x, y, v); }
    static TBpp8* Row(CImage8& img, int y) { return img.PixelPtr(0, y); }
    static const TBpp8* Row(const CImage8& img, int y) { return img.ConstPixelPtr(0, y); }
    static Pixel Marked() { return 0x5a; }
};
template <>
struct Kind<CImage32> {
    using Pixel = TBpp32;
    static Pixel Random(std::mt19937& rng)
    {
        static const TBpp32 kAlphas[] = {0x00, 0xff, 0x80};
        // Three draws in four take one of the alphas 0, 255 and 128, and the fourth a random one.
        // Uniform alpha alone would hit the fully clear and fully opaque cases only about once in
        // 256 pixels each.
        const TBpp32 a = rng() % 4 == 3 ? rng() & 0xff : kAlphas[rng() % 3];
        return (a << 24) | (rng() & 0xffffff);
    }
    static Pixel Get(const CImage32& img, int x, int y) { return img.GetPixel(x, y); }
    static void Set(CImage32& img, int x, int y, Pixel v) { img.SetPixel(x, y, v); }
    static TBpp32* Row(CImage32& img, int y) { return img.PixelPtr(0, y); }
    static const TBpp32* Row(const CImage32& img, int y) { return img.ConstPixelPtr(0, y); }
    static Pixel Marked() { return 0xc0204080u; }
};
// Serves only as a source here, so it has a const Row and no writable one; using it as a plain
// destination in ReferenceBlit would not compile.
template <>
struct Kind<CImage64> {
    using Pixel = TBpp64;
    static Pixel Random(std::mt19937& rng)
    {
        // The top 16 bits are alpha: zero for about a third of the pixels, full for a third and
        // random for the rest, so that both extremes occur often.
        const std::uint64_t a = rng() % 3 == 0 ? 0 : (rng() % 2 ? 0xffff : rng() & 0xffff);
        return (a << 48) | ((std::uint64_t{rng()} << 16) & 0xffffffff0000ull) | (rng() & 0xffff);
    }
    static Pixel Get(const CImage64& img, int x, int y) { return img.GetPixel(x, y); }
    static void Set(CImage64& img, int x, int y, Pixel v) { img.SetPixel(x, y, v); }
    static const TBpp64* Row(const CImage64& img, int y) { return img.ConstPixelPtr(0, y); }
    static Pixel Marked() { return 0x8000123456789abcull; }
};

// A store under test and its plain twin.
template <class T>
struct Pair {
    TiledImage<T> store;
    T plain;
};

// Source layout, 300 x 420 (tile columns 0..2, tile rows 0..3):
//   tile row 0: random pixels; tile row 1: nothing at all;
//   tile row 2: only position (1, 2) with a non-default fill value;
//   tile row 3: random pixels.
constexpr int kSrcW = 300;
// Neither side is a multiple of 128, so the last column and row of tiles are cut: 300 is 2 * 128 +
// 44 and 420 is 3 * 128 + 36.
constexpr int kSrcH = 420;

// Fills both twins with the same picture. The fixed seed makes a failing pixel reproducible. A
// failed ASSERT in here leaves only this helper, not the test that called it.
template <class T>
void MakeSource(Pair<T>& s, std::uint32_t seed)
{
    using K = Kind<T>;
    std::mt19937 rng(seed);
    ASSERT_TRUE(s.store.Resize(kSrcW, kSrcH));
    ASSERT_TRUE(s.plain.Resize(kSrcW, kSrcH));
    for (int y = 0; y < kSrcH; ++y) {
        for (int x = 0; x < kSrcW; ++x) {
            typename K::Pixel v = 0;
            // Tile rows 0 and 3 are random, and random zeros are written to the store as well. The
            // draw is made once per pixel and shared, so the twins cannot drift apart.
            if (y < 128 || y >= 384)
                v = K::Random(rng);
            else if (y >= 256 && x >= 128 && x < 256)
                v = K::Marked();
            K::Set(s.plain, x, y, v);
            // The store is written only in the random rows. Writing the zeros of tile row 1 or the
            // marked pixels of row 2 one by one could give those positions buffers, and the
            // fixture would no longer hold absent tiles and a bare fill value.
            if (y < 128 || y >= 384)
                s.store.SetPixel(x, y, v);
        }
    }
    // Stands for the marked pixels that the plain twin got one by one: position (1, 2) covers x
    // 128..255 and y 256..383. The ranges in the loop above must change together with this
    // position.
    s.store.SetTileFill(1, 2, K::Marked());
}

// Whether the fixture left source row y empty over the pixels sx..sx+w-1.
bool SourceRowEmpty(int y, int sx, int w)
{
    // This must mirror the layout of MakeSource; if one changes without the other, the reference
    // leaves out the wrong rows.
    if (y >= 128 && y < 256)
        return true;
    // Only columns 128..255 hold the fill, so a span is empty here if it ends by 128 or starts at
    // 256 or later. Columns 0..99 are empty, columns 50..249 are not.
    if (y >= 256 && y < 384)
        return sx + w <= 128 || sx >= 256;
    // Random rows count as present even where the span happens to hold only zeros: emptiness here
    // follows the tile layout, not the pixel values.
    return false;
}

// Destination, 330 x 450: random pixels in tile rows 0 and 1, a non-default
// fill at position (2, 3), the rest absent.
constexpr int kDstW = 330;
// Larger than the source, so the whole source fits at (10, 20), and again no multiple of 128: 330
// is 2 * 128 + 74 and 450 is 3 * 128 + 66.
constexpr int kDstH = 450;

// Built like the source, with other regions. Together they let a blit meet destination tiles that
// have a buffer, only a fill value, or nothing, since tile row 2 and the first two columns of row
// 3 are never written.
template <class T>
void MakeDestination(Pair<T>& d, std::uint32_t seed)
{
    using K = Kind<T>;
    std::mt19937 rng(seed);
    ASSERT_TRUE(d.store.Resize(kDstW, kDstH));
    ASSERT_TRUE(d.plain.Resize(kDstW, kDstH));
    for (int y = 0; y < kDstH; ++y) {
        for (int x = 0; x < kDstW; ++x) {
            typename K::Pixel v = 0;
            if (y < 256)
                v = K::Random(rng);
            else if (y >= 384 && x >= 256)
                v = K::Marked();
            K::Set(d.plain, x, y, v);
            if (y < 256)
                d.store.SetPixel(x, y, v);
        }
    }
    // Position (2, 3) starts at x 256, y 384 and is cut by the image edge to 74 by 66 pixels, the
    // same area the plain twin marks above.
    d.store.SetTileFill(2, 3, K::Marked());
}

// Compares a store with a plain image through GetPixel, so it sees what a reader of the store
// would see, whether a pixel comes from a buffer, a fill value or an absent tile. It stops at the
// first difference and names it.
template <class T>
::testing::AssertionResult SamePixels(const TiledImage<T>& store, const T& plain)
{
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (store.GetPixel(x, y) != Kind<T>::Get(plain, x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

// The form for two plain images. A call with a store and an image cannot match it, as both
// arguments must have one type, so the overloads do not compete.
template <class T>
::testing::AssertionResult SamePixels(const T& a, const T& b)
{
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (Kind<T>::Get(a, x, y) != Kind<T>::Get(b, x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

// The reference: clip, then every row pair through the row function, empty
// source rows left out when the mode allows.
template <class TDstPlain, class TSrcPlain, class TOp, class TRowFn>
bool ReferenceBlit(const TOp& op, TDstPlain& dst, int dx, int dy, const TSrcPlain& src, int sx, int sy, int w,
                   int h, bool sourceTiled, TRowFn rowFn)
{
    // ClipBlit trims r in place. The case at (-30, -5) with the whole source becomes 270 by 415
    // pixels, read from (30, 5) and written at (0, 0).
    TBlitRect r{sx, sy, w, h, dx, dy};
    if (!ClipBlit(TSize{src.width, src.height}, TSize{dst.width, dst.height}, r))
        return false;
    for (int i = 0; i < r.height; ++i) {
        const int s = r.srcY + i;
        // The test uses the clipped span, as only those pixels take part. For the case at (200,
        // 100) clipping leaves source columns 0..129; the last two lie in the fill tile, so rows
        // from 256 on are run and not skipped. A plain source has no tiles to be absent, hence
        // sourceTiled.
        if (sourceTiled && SkipsEmptySource(op.mode) && SourceRowEmpty(s, r.srcX, r.width))
            continue;
        // The row function gets the start of the row and the x offset apart, so a 1-bit span can
        // begin at any pixel.
        rowFn(op, Kind<TSrcPlain>::Row(src, s), r.srcX, Kind<TDstPlain>::Row(dst, r.dstY + i), r.dstX, r.width);
    }
    return true;
}

// Destination position, then source position, then size, in the order the blits take them after
// the destination and the source. ReferenceBlit reorders them for TBlitRect, which puts the source
// first.
struct TBlitCase {
    int dx, dy, sx, sy, w, h;
};
// Whole source inside; clipped on the left and top; clipped on the right and
// bottom; spans that touch only tile column 0, only column 2, and 0..1.
const TBlitCase kCases[] = {
    {10, 20, 0, 0, kSrcW, kSrcH},  {-30, -5, 0, 0, kSrcW, kSrcH}, {200, 100, 0, 0, kSrcW, kSrcH},
    {3, 7, 0, 100, 100, 300},      {40, 0, 260, 90, 40, 330},     {17, 11, 50, 120, 200, 290},
};
// Mode numbers as MakeOp casts them to EPaintMode. With the six cases above, each pair of formats
// runs 6 * 14 = 84 times.
const int kModes[] = {0, 1, 2, 3, 4, 5, 6, 27, 30, 31, 34, 35, 39, 40};

// An odd variant gives opacity 200, an even one 255, so both partial and full opacity are run. The
// decltype casts let one template fill both op types, whatever width their colour fields have.
template <class TOp>
TOp MakeOp(int mode, int variant)
{
    TOp op;
    op.mode = static_cast<EPaintMode>(mode);
    op.opacity = variant % 2 ? 200 : 255;
    op.coverageColour = static_cast<decltype(op.coverageColour)>(0xff3366c8u);
    op.colour = static_cast<decltype(op.colour)>(0x80123456u);
    return op;
}

// Runs every case and mode through the blit under test and the reference.
// TDst is the destination's tile class (tiled destination) or image class
// (plain destination, kPlainDst).
template <class TSrc, class TDst, bool kSrcTiled, bool kDstTiled, class TOp, class TBlit, class TRowFn>
void CheckAgainstReference(TBlit blit, TRowFn rowFn)
{
    // Source and base are built once and only read afterwards; each run works on its own copy of
    // base, so no result leaks into the next mode or case.
    Pair<TSrc> src;
    MakeSource(src, 11);
    Pair<TDst> base;
    MakeDestination(base, 23);
    int variant = 0;
    for (const TBlitCase& c : kCases) {
        for (int mode : kModes) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " case " << c.dx << "," << c.dy << " "
                                              << c.sx << "," << c.sy << " " << c.w << "x" << c.h);
            // The variant counts through all runs. As there are 14 modes, an even number, a mode
            // keeps its opacity in every case: mode 0 runs at 200, mode 1 at 255. An odd number of
            // modes would make it alternate between cases.
            TOp op = MakeOp<TOp>(mode, ++variant);
            Pair<TDst> dst;
            ASSERT_TRUE(dst.store.Assign(base.store));
            ASSERT_TRUE(dst.plain.Assign(base.plain));
            bool got = false;
            // The choice must be made at compile time: each blit accepts only its own mix of store
            // and plain image, so the other two calls would not compile.
            if constexpr (kSrcTiled && kDstTiled)
                got = blit(op, dst.store, c.dx, c.dy, src.store, c.sx, c.sy, c.w, c.h);
            else if constexpr (kSrcTiled)
                got = blit(op, dst.plain, c.dx, c.dy, src.store, c.sx, c.sy, c.w, c.h);
            else
                got = blit(op, dst.store, c.dx, c.dy, src.plain, c.sx, c.sy, c.w, c.h);
            // The reference starts from the plain twin of the same base and uses the plain source
            // even when the blit read the store, so any difference comes from the blit's walk over
            // the tiles.
            TDst reference;
            ASSERT_TRUE(reference.Assign(base.plain));
            const bool want = ReferenceBlit(op, reference, c.dx, c.dy, src.plain, c.sx, c.sy, c.w, c.h, kSrcTiled,
                                            rowFn);
            EXPECT_EQ(got, want);
            if constexpr (kDstTiled)
                ASSERT_TRUE(SamePixels(dst.store, reference));
            else
                ASSERT_TRUE(SamePixels(dst.plain, reference));
        }
    }
}

// Fixes both tiled flags, so the lists below name only the formats, the op type, the blit and its
// row function.
template <class TSrc, class TDst, class TOp, class TBlit, class TRowFn>
void CheckTiledToTiled(TBlit blit, TRowFn rowFn)
{
    CheckAgainstReference<TSrc, TDst, true, true, TOp>(blit, rowFn);
}

TEST(TiledBlit, TiledToTiledEqualsPlainReference)
{
    CheckTiledToTiled<CImage32, CImage32, TPaintOp32>(BlitTiled32To32, BlendRow32To32);
    CheckTiledToTiled<CImage8, CImage32, TPaintOp32>(BlitTiled8To32, BlendRow8To32);
    CheckTiledToTiled<CImage1, CImage32, TPaintOp32>(BlitTiled1To32, BlendRow1To32);
    CheckTiledToTiled<CImage8, CImage8, TPaintOp8>(BlitTiled8To8, BlendRow8To8);
    CheckTiledToTiled<CImage32, CImage8, TPaintOp8>(BlitTiled32To8, BlendRow32To8);
    CheckTiledToTiled<CImage8, CImage1, TPaintOp8>(BlitTiled8To1, BlendRow8To1);
    CheckTiledToTiled<CImage32, CImage1, TPaintOp8>(BlitTiled32To1, BlendRow32To1);
    // BlendRow1To8 takes the mode alone, not the whole op, so it is wrapped to fit the call in
    // ReferenceBlit. The 1-bit to 1-bit function needs the same.
    const auto rows1To8 = [](const TPaintOp8& op, const TBpp1* s, int sx, TBpp8* d, int dx, int n) {
        BlendRow1To8(op.mode, s, sx, d, dx, n);
    };
    CheckTiledToTiled<CImage1, CImage8, TPaintOp8>(BlitTiled1To8, rows1To8);
    const auto rows1To1 = [](const TPaintOp8& op, const TBpp1* s, int sx, TBpp1* d, int dx, int n) {
        BlendRow1To1(op.mode, s, sx, d, dx, n);
    };
    CheckTiledToTiled<CImage1, CImage1, TPaintOp8>(BlitTiled1To1, rows1To1);
}

TEST(TiledBlit, SixtyFourBitStoreIntoThirtyTwoBitStoreEqualsPlainReference)
{
    CheckTiledToTiled<CImage64, CImage32, TPaintOp32>(BlitTiled64ToTiled32, BlendRow64To32);
}

TEST(TiledBlit, TiledIntoPlainImagesEqualsPlainReference)
{
    CheckAgainstReference<CImage32, CImage32, true, false, TPaintOp32>(BlitTiled32ToImage32, BlendRow32To32);
    CheckAgainstReference<CImage8, CImage32, true, false, TPaintOp32>(BlitTiled8ToImage32, BlendRow8To32);
    CheckAgainstReference<CImage1, CImage32, true, false, TPaintOp32>(BlitTiled1ToImage32, BlendRow1To32);
    CheckAgainstReference<CImage32, CImage8, true, false, TPaintOp8>(BlitTiled32ToImage8, BlendRow32To8);
    CheckAgainstReference<CImage32, CImage1, true, false, TPaintOp8>(BlitTiled32ToImage1, BlendRow32To1);
}

// Plain sources are never skipped, not even where their pixels are zero.
TEST(TiledBlit, PlainIntoTiledEqualsPlainReference)
{
    CheckAgainstReference<CImage32, CImage32, false, true, TPaintOp32>(BlitImage32ToTiled32, BlendRow32To32);
    CheckAgainstReference<CImage8, CImage32, false, true, TPaintOp32>(BlitImage8ToTiled32, BlendRow8To32);
    CheckAgainstReference<CImage8, CImage8, false, true, TPaintOp8>(BlitImage8ToTiled8, BlendRow8To8);
    CheckAgainstReference<CImage32, CImage8, false, true, TPaintOp8>(BlitImage32ToTiled8, BlendRow32To8);
    const auto rows1To8 = [](const TPaintOp8& op, const TBpp1* s, int sx, TBpp8* d, int dx, int n) {
        BlendRow1To8(op.mode, s, sx, d, dx, n);
    };
    CheckAgainstReference<CImage1, CImage8, false, true, TPaintOp8>(BlitImage1ToTiled8, rows1To8);
    const auto rows1To1 = [](const TPaintOp8& op, const TBpp1* s, int sx, TBpp1* d, int dx, int n) {
        BlendRow1To1(op.mode, s, sx, d, dx, n);
    };
    CheckAgainstReference<CImage1, CImage1, false, true, TPaintOp8>(BlitImage1ToTiled1, rows1To1);
}

// No store takes part in these blits, so the reference runs with sourceTiled false and leaves out
// no row; only the plain twins of the fixtures are used.
TEST(TiledBlit, PlainIntoPlainEqualsPlainReference)
{
    Pair<CImage32> src32;
    MakeSource(src32, 5);
    Pair<CImage8> src8;
    MakeSource(src8, 6);
    Pair<CImage1> src1;
    MakeSource(src1, 7);
    Pair<CImage32> dst32;
    MakeDestination(dst32, 8);
    Pair<CImage8> dst8;
    MakeDestination(dst8, 9);
    Pair<CImage1> dst1;
    MakeDestination(dst1, 10);
    int variant = 0;
    for (int mode : kModes) {
        SCOPED_TRACE(mode);
        const TPaintOp32 op32 = MakeOp<TPaintOp32>(mode, ++variant);
        // The variant is not advanced again, so the 32-bit and the 8-bit op of one mode share
        // their opacity.
        const TPaintOp8 op8 = MakeOp<TPaintOp8>(mode, variant);
        for (const TBlitCase& c : kCases) {
            CImage32 got32(dst32.plain);
            CImage32 want32(dst32.plain);
            EXPECT_EQ(BlitImage32To32(op32, got32, c.dx, c.dy, src32.plain, c.sx, c.sy, c.w, c.h),
                      ReferenceBlit(op32, want32, c.dx, c.dy, src32.plain, c.sx, c.sy, c.w, c.h, false,
                                    BlendRow32To32));
            ASSERT_TRUE(SamePixels(got32, want32));

            CImage8 got8(dst8.plain);
            CImage8 want8(dst8.plain);
            EXPECT_EQ(BlitImage32To8(op8, got8, c.dx, c.dy, src32.plain, c.sx, c.sy, c.w, c.h),
                      ReferenceBlit(op8, want8, c.dx, c.dy, src32.plain, c.sx, c.sy, c.w, c.h, false,
                                    BlendRow32To8));
            ASSERT_TRUE(SamePixels(got8, want8));

            CImage1 got1(dst1.plain);
            CImage1 want1(dst1.plain);
            EXPECT_EQ(BlitImage32To1(op8, got1, c.dx, c.dy, src32.plain, c.sx, c.sy, c.w, c.h),
                      ReferenceBlit(op8, want1, c.dx, c.dy, src32.plain, c.sx, c.sy, c.w, c.h, false,
                                    BlendRow32To1));
            ASSERT_TRUE(SamePixels(got1, want1));
        }
        // The whole-source forms at a position partly outside.
        CImage32 got32(dst32.plain);
        // At (-7, 60) the source loses 7 columns on the left and 30 rows at the bottom, leaving
        // 293 by 390 pixels. At (45, -9) below it loses 9 rows at the top and 15 columns on the
        // right, leaving 285 by 411.
        CImage32 want32(dst32.plain);
        EXPECT_TRUE(BlitMask8(op32, got32, -7, 60, src8.plain));
        (void)ReferenceBlit(op32, want32, -7, 60, src8.plain, 0, 0, kSrcW, kSrcH, false, BlendRow8To32);
        ASSERT_TRUE(SamePixels(got32, want32));
        CImage8 got8(dst8.plain);
        CImage8 want8(dst8.plain);
        EXPECT_TRUE(BlitImage1To8All(op8, got8, 45, -9, src1.plain));
        (void)ReferenceBlit(op8, want8, 45, -9, src1.plain, 0, 0, kSrcW, kSrcH, false,
                            [](const TPaintOp8& op, const TBpp1* s, int sx, TBpp8* d, int dx, int n) {
                                BlendRow1To8(op.mode, s, sx, d, dx, n);
                            });
        ASSERT_TRUE(SamePixels(got8, want8));
    }
}

TEST(TiledBlit, AllFormsBlitTheWholeSourceAndClipAtNegativePositions)
{
    Pair<CImage32> src32;
    MakeSource(src32, 31);
    Pair<CImage8> src8;
    MakeSource(src8, 32);
    Pair<CImage8> base8;
    MakeDestination(base8, 33);
    Pair<CImage32> base32;
    MakeDestination(base32, 34);
    const TPaintOp32 op32 = MakeOp<TPaintOp32>(39, 0);
    const TPaintOp8 op8 = MakeOp<TPaintOp8>(39, 0);

    TiledImage32 a;
    TiledImage32 b;
    ASSERT_TRUE(a.Assign(base32.store));
    ASSERT_TRUE(b.Assign(base32.store));
    EXPECT_TRUE(BlitTiledAll32To32(op32, a, -40, -130, src32.store));
    EXPECT_TRUE(BlitTiled32To32(op32, b, -40, -130, src32.store, 0, 0, kSrcW, kSrcH));
    ASSERT_TRUE(a.Assign(base32.store));
    EXPECT_TRUE(BlitTiledAll8To32(op32, a, -3, 250, src8.store));
    // At (-3, 250) source rows 0..199 remain, so both random rows and the absent rows 128..199 are
    // covered. The reference passes sourceTiled as true and so may leave the absent rows out.
    CImage32 want32(base32.plain);
    (void)ReferenceBlit(op32, want32, -3, 250, src8.plain, 0, 0, kSrcW, kSrcH, true, BlendRow8To32);
    EXPECT_TRUE(SamePixels(a, want32));

    TiledImage8 d8;
    ASSERT_TRUE(d8.Assign(base8.store));
    EXPECT_TRUE(BlitTiledAll8To8(op8, d8, 100, -300, src8.store));
    // At (100, -300) source rows 300..419 remain: first those with the fill tile, then the random
    // ones.
    CImage8 want8(base8.plain);
    (void)ReferenceBlit(op8, want8, 100, -300, src8.plain, 0, 0, kSrcW, kSrcH, true, BlendRow8To8);
    EXPECT_TRUE(SamePixels(d8, want8));

    // Wholly outside: false, nothing touched.
    ASSERT_TRUE(d8.Assign(base8.store));
    // The first call misses through the destination, as x 330 is one past its last column; the
    // second through the source, as x 300 is one past the source's.
    EXPECT_FALSE(BlitTiledAll8To8(op8, d8, kDstW, 0, src8.store));
    EXPECT_FALSE(BlitTiled8To8(op8, d8, 0, 0, src8.store, kSrcW, 0, 10, 10));
    EXPECT_TRUE(SamePixels(d8, base8.plain));
}

TEST(TiledBlit, EmptySourceAllocatesNothingWhenSkippedAndClearsUnderCopy)
{
    // Resized but never written, so every position of the source is absent.
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(500, 400));
    for (int mode : {39, 6, 2}) {
        TiledImage32 dst;
        ASSERT_TRUE(dst.Resize(600, 600));
        // The blit still returns true: the answer tells that the rectangles meet, not that pixels
        // were written. These modes skip empty source rows, so no destination tile may be
        // allocated for them.
        EXPECT_TRUE(BlitTiledAll32To32(MakeOp<TPaintOp32>(mode, 0), dst, 50, 70, src));
        EXPECT_FALSE(dst.HasTiles()) << mode;
    }
    // Copy writes the empty rows: a destination with content takes zeros,
    // and its tiles stay (they now hold zeros, not a fill value).
    TiledImage32 dst;
    ASSERT_TRUE(dst.Resize(600, 600));
    ASSERT_TRUE(dst.FillRect(0, 0, 600, 600, 0xff00ff00u));
    EXPECT_TRUE(BlitTiledAll32To32(MakeOp<TPaintOp32>(0, 0), dst, 50, 70, src));
    // The source lands on x 50..549 and y 70..469. The probes take the first and last pixel inside
    // and direct neighbours outside, so an extent wrong by one shows.
    EXPECT_EQ(dst.GetPixel(49, 70), 0xff00ff00u);
    EXPECT_EQ(dst.GetPixel(50, 70), 0u);
    EXPECT_EQ(dst.GetPixel(549, 469), 0u);
    EXPECT_EQ(dst.GetPixel(550, 469), 0xff00ff00u);
    EXPECT_EQ(dst.GetPixel(549, 470), 0xff00ff00u);
}

TEST(TiledBlit, SlotsWithoutBufferAreRefusedWithNothingTouched)
{
    Pair<CImage32> src;
    MakeSource(src, 41);
    Pair<CImage32> base;
    MakeDestination(base, 42);
    // Slots 0..11 are the worker slots, and -1 is what the serial pass further down uses; these
    // values lie just beyond both ends. Mode 0 writes every row, so a blit that went ahead would
    // change the destination.
    for (int slot : {12, 13, -2}) {
        TPaintOp32 op = MakeOp<TPaintOp32>(0, 0);
        op.workerSlot = slot;
        TiledImage32 dst;
        ASSERT_TRUE(dst.Assign(base.store));
        EXPECT_FALSE(BlitTiledAll32To32(op, dst, 0, 0, src.store)) << slot;
        EXPECT_FALSE(BlitImage32ToTiled32All(op, dst, 0, 0, src.plain)) << slot;
        EXPECT_TRUE(SamePixels(dst, base.plain)) << slot;
    }
    // A store that was freed keeps its size but has no buffers.
    TiledImage32 freed;
    ASSERT_TRUE(freed.Resize(300, 300));
    freed.Free();
    TiledImage32 dst;
    ASSERT_TRUE(dst.Assign(base.store));
    EXPECT_FALSE(BlitTiledAll32To32(MakeOp<TPaintOp32>(0, 0), dst, 0, 0, freed));
    EXPECT_TRUE(SamePixels(dst, base.plain));
}

// What a blit with a given worker slot said and did to its destination.
struct TSlotOutcome {
    bool said = false;
    bool touched = false;
};

// Sets every fifth pixel in every third row, with a start that shifts from row to row: row 0
// starts at x 0, row 3 at 1, row 6 at 2. At side 300 every tile gets some content, so no walk can
// pass by skipping everything.
template <class TTile>
void Scatter(TiledImage<TTile>& store, int side, typename TiledImage<TTile>::Pixel value)
{
    ASSERT_TRUE(store.Resize(side, side));
    for (int y = 0; y < side; y += 3)
        for (int x = (y * 7) % 5; x < side; x += 5)
            store.SetPixel(x, y, value);
}

// Chosen for stores because it is more specialised than the general template below, which handles
// plain images.
template <class TTile>
bool Touched(const TiledImage<TTile>& after, const TiledImage<TTile>& before)
{
    return test::StoreDifferences(after, before) != 0;
}

template <class TImage>
bool Touched(const TImage& after, const TImage& before)
{
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            if (after.GetPixel(x, y) != before.GetPixel(x, y))
                return true;
    return false;
}

// The destination blitted into with the slot, against a copy of it taken
// first.
template <class TDst, class TBlit>
TSlotOutcome BlitWithSlot(const TDst& start, int slot, TBlit&& blit)
{
    // The blit works on a copy, so the same start serves the run with slot 11 and the one with
    // slot 12. EXPECT is used because the fatal ASSERT forms cannot stand in a function that
    // returns a value.
    TDst dst;
    TDst before;
    EXPECT_TRUE(dst.Assign(start));
    EXPECT_TRUE(before.Assign(start));
    TSlotOutcome out;
    out.said = blit(dst, slot);
    out.touched = Touched(dst, before);
    return out;
}

// Every walk of the blit rows, each with a tiled store among its stores:
// slot 12 has no row buffer, so the blit can copy nothing and must say so,
// where slot 11 copies.
TEST(TiledBlit, EveryWalkRefusesASlotWithoutRowBuffer)
{
    constexpr int kSide = 300;
    TiledImage32 src32;
    Scatter(src32, kSide, 0xff3366ccu);
    TiledImage8 src8;
    Scatter(src8, kSide, TBpp8{0x9c});
    TiledImage16 src16;
    Scatter(src16, kSide, TBpp16{0x7123});
    TiledImage64 src64;
    Scatter(src64, kSide, TBpp64{0xffff123456789abcull});
    CImage32 plainSrc(kSide, kSide);
    plainSrc.Fill(0xff10e020u);

    TiledImage32 dst32;
    ASSERT_TRUE(dst32.Resize(kSide, kSide));
    // Destinations start out filled with values that differ from the sources, so a blit that
    // copies leaves a visible change.
    ASSERT_TRUE(dst32.FillRect(0, 0, kSide, kSide, 0xff808080u));
    TiledImage8 dst8;
    ASSERT_TRUE(dst8.Resize(kSide, kSide));
    ASSERT_TRUE(dst8.FillRect(0, 0, kSide, kSide, TBpp8{0x40}));
    CImage32 plain32(kSide, kSide);
    plain32.Fill(0xff808080u);
    CImage8 plain8(kSide, kSide);
    plain8.Fill(0x40);

    const auto op32 = [](int slot) {
        TPaintOp32 op;
        op.workerSlot = slot;
        return op;
    };
    const auto op8 = [](int slot) {
        TPaintOp8 op;
        op.workerSlot = slot;
        return op;
    };
    // std::function hides the type of each destination, so walks into stores and into images fit
    // one table. The lambdas capture the fixtures by reference and must not outlive this test.
    struct TCase {
        const char* walk;
        std::function<TSlotOutcome(int)> run;
    };
    const TCase cases[] = {
        {"tiled 8 into tiled 8, same column in the tile",
         [&](int slot) {
             return BlitWithSlot(dst8, slot, [&](TiledImage8& d, int k) {
                 return BlitTiledAll8To8(op8(k), d, 0, 0, src8);
             });
         }},
        {"tiled 32 into tiled 32, another column",
         [&](int slot) {
             return BlitWithSlot(dst32, slot, [&](TiledImage32& d, int k) {
                 // Shifted by 5 columns, the tile borders of the two stores no longer coincide:
                 // source x 123 already falls on destination x 128, while the source's own border
                 // comes at 128.
                 return BlitTiled32To32(op32(k), d, 5, 3, src32, 0, 0, kSide, kSide);
             });
         }},
        {"tiled 32 into a plain image by segments",
         [&](int slot) {
             return BlitWithSlot(plain32, slot, [&](CImage32& d, int k) {
                 TPaintOp32 op = op32(k);
                 return BlitTiledAll32ToImage32(op, d, 0, 0, src32);
             });
         }},
        {"tiled 32 into a plain 8-bit image",
         [&](int slot) {
             return BlitWithSlot(plain8, slot, [&](CImage8& d, int k) {
                 TPaintOp8 op = op8(k);
                 return BlitTiled32ToImage8(op, d, 0, 0, src32, 0, 0, kSide, kSide);
             });
         }},
        {"plain 32 into tiled 32",
         [&](int slot) {
             return BlitWithSlot(dst32, slot, [&](TiledImage32& d, int k) {
                 return BlitImage32ToTiled32All(op32(k), d, 0, 0, plainSrc);
             });
         }},
        {"plain 32 into tiled 8",
         [&](int slot) {
             return BlitWithSlot(dst8, slot, [&](TiledImage8& d, int k) {
                 return BlitImage32ToTiled8All(op8(k), d, 0, 0, plainSrc);
             });
         }},
        {"tiled 16 into tiled 8",
         [&](int slot) {
             return BlitWithSlot(dst8, slot, [&](TiledImage8& d, int k) {
                 return BlitTiled16To8(op8(k), d, 7, 0, src16, 0, 0, kSide, kSide);
             });
         }},
        {"tiled 64 into tiled 32",
         [&](int slot) {
             return BlitWithSlot(dst32, slot, [&](TiledImage32& d, int k) {
                 TPaintOp32 op = op32(k);
                 return BlitTiled64ToTiled32(op, d, 0, 0, src64, 0, 0, kSide, kSide);
             });
         }},
        {"tiled 8 scaled into a plain image",
         [&](int slot) {
             return BlitWithSlot(plain32, slot, [&](CImage32& d, int k) {
                 // Half the source's side is stretched over the whole destination, 150 to 300
                 // pixels, so the scaled walk runs and not a plain copy.
                 return StretchTiled8ToImage32(op32(k), d, 0, 0, kSide, kSide, src8, 0, 0, kSide / 2, kSide / 2);
             });
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.walk);
        // Slot 11 runs first and must change the destination. Without that proof, the refusal of
        // slot 12 would also hold for a walk that had nothing to copy.
        const TSlotOutcome copies = c.run(11);
        ASSERT_TRUE(copies.said);
        ASSERT_TRUE(copies.touched);
        const TSlotOutcome refused = c.run(12);
        EXPECT_FALSE(refused.said);
        EXPECT_FALSE(refused.touched);
    }
}

TEST(TiledBlit, OneStoreAsSourceAndDestinationIsRefused)
{
    Pair<CImage32> s;
    MakeSource(s, 51);
    // The two areas overlap by 90 by 90 pixels, so a blit that went ahead would read pixels it had
    // already written. The refusal must come before the first write, which the comparison with the
    // plain twin confirms.
    EXPECT_FALSE(BlitTiled32To32(MakeOp<TPaintOp32>(39, 0), s.store, 10, 10, s.store, 0, 0, 100, 100));
    EXPECT_TRUE(SamePixels(s.store, s.plain));
    CImage32 copy(s.plain);
    EXPECT_FALSE(BlitImage32To32(MakeOp<TPaintOp32>(39, 0), copy, 10, 10, copy, 0, 0, 100, 100));
    EXPECT_TRUE(SamePixels(copy, s.plain));
}

// Twelve tasks, one worker slot each, each blitting into its own band of
// whole tile rows of one destination, give the serial result byte for byte.
struct TBandJob {
    // The sources are shared by all tasks and only read. The destinations are shared too, but each
    // task writes only the rows from top to top + rows - 1.
    const TiledImage32* src32 = nullptr;
    const TiledImage8* src8 = nullptr;
    TiledImage32* dst = nullptr;
    CImage32* image = nullptr;
    int slot = 0;
    int top = 0;
    int rows = 0;
    // Written by the task that owns the job and read after ParallelRun has returned, so it needs
    // no lock.
    TRect changed{};
};

// Used for the serial and the parallel pass alike, so that the slot is the only difference between
// them.
void RunBandJob(TBandJob& job, int slot)
{
    TPaintOp32 op = MakeOp<TPaintOp32>(39, 1);
    op.workerSlot = slot;
    // Source rows are offset so that every band reads rows of other bands'
    // tile rows too (reads are shared, writes are owned).
    const int sy = (job.top + 64) % job.src32->height;
    // With 1536 rows, band 0 reads rows 64..191, across two tile rows. Band 11 starts reading at
    // 1472, where only 64 rows are left, so its height is halved rather than wrapped round.
    const int h = std::min(job.rows, job.src32->height - sy);
    (void)BlitTiled32To32(op, *job.dst, 5, job.top, *job.src32, 3, sy, job.src32->width - 3, h);
    (void)BlitTiled8To32(op, *job.dst, 0, job.top, *job.src8, 0, sy, job.src8->width, h);
    (void)BlitTiled32ToImage32(op, *job.image, 5, job.top, *job.src32, 3, sy, job.src32->width - 3, h);
    // Taken from the op after the last of the three blits, which all share it.
    job.changed = op.changedRect;
}

TEST(TiledBlit, TwelveWorkerSlotsOnOwnTileRowsEqualSerial)
{
    constexpr int kW = 700;
    // One whole tile row for each of the twelve slots, so no two tasks write to the same tile.
    constexpr int kH = 12 * kTileSize;
    TiledImage32 src32;
    TiledImage8 src8;
    ASSERT_TRUE(src32.Resize(kW, kH));
    ASSERT_TRUE(src8.Resize(kW, kH));
    std::mt19937 rng(77);
    // Scattered content: some tile rows empty, some sparse, some dense.
    for (int y = 0; y < kH; ++y) {
        // Tile rows 1, 5 and 9 stay empty; 2, 6 and 10 get one pixel in 97, which is 8 per row;
        // the others are dense.
        const int tileRow = y / kTileSize;
        if (tileRow % 4 == 1)
            continue;
        for (int x = 0; x < kW; ++x) {
            if (tileRow % 4 == 2 && x % 97 != 0)
                continue;
            src32.SetPixel(x, y, Kind<CImage32>::Random(rng));
            src8.SetPixel(x, y, Kind<CImage8>::Random(rng));
        }
    }
    TiledImage32 serial;
    TiledImage32 parallel;
    ASSERT_TRUE(serial.Resize(kW, kH));
    ASSERT_TRUE(parallel.Resize(kW, kH));
    // Only the upper six tile rows are filled. The tasks for the lower six start on absent tiles,
    // so blitting into existing content and into empty positions both happen in parallel.
    ASSERT_TRUE(serial.FillRect(0, 0, kW, kH / 2, 0x40102030u));
    ASSERT_TRUE(parallel.FillRect(0, 0, kW, kH / 2, 0x40102030u));
    CImage32 serialImage(kW, kH);
    CImage32 parallelImage(kW, kH);
    serialImage.Fill(0x20ffffffu);
    parallelImage.Fill(0x20ffffffu);

    // Sized once and never grown, because items holds pointers to its elements and a reallocation
    // would leave them dangling.
    std::vector<TBandJob> jobs(12);
    std::vector<void*> items;
    for (int i = 0; i < 12; ++i) {
        TBandJob& job = jobs[i];
        job.src32 = &src32;
        job.src8 = &src8;
        job.slot = i;
        job.top = i * kTileSize;
        job.rows = kTileSize;
        items.push_back(&job);
    }
    TRect serialChanged{};
    // Loops over copies, so the serial pass leaves no destination or changed rectangle behind in
    // the jobs that the parallel pass uses.
    for (TBandJob job : jobs) {
        job.dst = &serial;
        job.image = &serialImage;
        RunBandJob(job, -1);
        serialChanged.Unite(job.changed);
    }
    for (TBandJob& job : jobs) {
        job.dst = &parallel;
        job.image = &parallelImage;
    }
    // The lambda captures nothing; whatever a task needs reaches it through its item pointer,
    // including the slot, which is set from the job and not from the thread that happens to run
    // it.
    ParallelRun(12, [](void* item) -> void* {
        auto& job = *static_cast<TBandJob*>(item);
        RunBandJob(job, job.slot);
        return nullptr;
    }, items);
    TRect parallelChanged{};
    for (const TBandJob& job : jobs)
        parallelChanged.Unite(job.changed);

    EXPECT_EQ(parallelChanged, serialChanged);
    EXPECT_EQ(parallel.tileCount, serial.tileCount);
    // Equal pixels would not prove equal stores, as the same value can come from a fill or from a
    // buffer. So the fill values and the presence of each tile are compared before the pixels.
    for (int i = 0; i < serial.tileCount; ++i) {
        ASSERT_EQ(parallel.fills[i], serial.fills[i]);
        ASSERT_EQ(parallel.tiles[i] != nullptr, serial.tiles[i] != nullptr) << "tile " << i;
    }
    ASSERT_TRUE(SamePixels(parallelImage, serialImage));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(parallel.GetPixel(x, y), serial.GetPixel(x, y)) << x << ", " << y;
}

}  // namespace tiled_blit_test
} // namespace vorn
