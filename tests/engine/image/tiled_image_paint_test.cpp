/*
 * Paints random fills, spans and blits into a tiled store and into a plain image of the same size,
 * then compares the two pixel by pixel. Paint maps the differing calls of the plain image types to
 * one set of names, MakeRandomPair builds the two equal starting images, and SameAsPlain compares
 * them. Both sides must get the same operations in the same order, since later ones paint over the
 * results of earlier ones. The random generators have fixed seeds, so a failing step comes back on
 * the next run. The remaining tests check span ends, single-pixel blends, row buffers shared out
 * among threads, and the write guard by hand-picked numbers.
 */
#include "engine/image/tiled_image.h"

#include "engine/support/parallel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vorn {
namespace tiled_image_paint_test {

// Plain images are the reference: a tiled store and a plain image given the
// same fills and blits must read the same, pixel for pixel.
template <class T>
struct Paint;

// The 1-bit adapter has no FillSpanF, so the typed test has to compile that step out for this
// type. It blits with OR where the 8-bit and 32-bit adapters use normal painting.
template <>
struct Paint<CImage1> {
    static TBpp1 Random(std::mt19937& rng) { return static_cast<TBpp1>(rng() & 1); }
    // The mode and opacity in op are dropped and the value alone is passed on. A store span that
    // reports success must therefore have set the value in full to match.
    static void FillRect(CImage1& img, const TFillOp1& op, int x, int y, int w, int h)
    {
        (void)img.FillRect(x, y, w, h, op.value);
    }
    static TBpp1 Get(const CImage1& img, int x, int y) { return static_cast<TBpp1>(img.GetPixel(x, y)); }
    static void Set(CImage1& img, int x, int y, TBpp1 v) { img.SetPixel(x, y, v); }
    static void Clear(CImage1& img) { (void)img.Fill(0); }
    static int RandomFillMode(std::mt19937&) { return kFillSet; }
    static EPaintMode RandomBlitMode(std::mt19937& rng) { return rng() % 2 ? EPaintMode::kCopy : EPaintMode::kOr; }
    static bool BlitRect(CImage1& dst, const TPaintOp8& op, int dx, int dy, const CImage1& src, int sx, int sy,
                         int w, int h)
    {
        return dst.BlitRect(op, dx, dy, src, sx, sy, w, h);
    }
};
template <>
struct Paint<CImage8> {
    // At least one draw in three is zero, the value an empty tile position reads as, so painting
    // back to empty happens often.
    static TBpp8 Random(std::mt19937& rng) { return static_cast<TBpp8>(rng() % 3 == 0 ? 0 : rng()); }
    static void FillRect(CImage8& img, const TFillOp8& op, int x, int y, int w, int h)
    {
        (void)img.FillRectOp(op, x, y, w, h);
    }
    static TBpp8 Get(const CImage8& img, int x, int y) { return img.GetPixel(x, y); }
    static void Set(CImage8& img, int x, int y, TBpp8 v) { img.SetPixel(x, y, v); }
    static void Clear(CImage8& img) { (void)img.Fill(0); }
    static int RandomFillMode(std::mt19937& rng) { return static_cast<int>(rng() % 7); }
    static EPaintMode RandomBlitMode(std::mt19937& rng) { return rng() % 2 ? EPaintMode::kCopy : EPaintMode::kNormal; }
    static void FillSpanF(CImage8& img, double x0, double x1, int y, TBpp8 v, std::uint8_t opacity)
    {
        (void)img.FillSpanF(x0, x1, y, v, opacity);
    }
    static bool BlitRect(CImage8& dst, const TPaintOp<TBpp8>& op, int dx, int dy, const CImage8& src, int sx, int sy, int w,
                         int h)
    {
        return dst.BlitRect(op, dx, dy, src, sx, sy, w, h);
    }
};
template <>
struct Paint<CImage32> {
    // Non-zero draws are whole random words, so the alpha byte varies and partly transparent
    // pixels take part in the comparison.
    static TBpp32 Random(std::mt19937& rng) { return rng() % 3 == 0 ? 0u : static_cast<TBpp32>(rng()); }
    static void FillRect(CImage32& img, const TFillOp32& op, int x, int y, int w, int h)
    {
        (void)img.FillRectOp(op, x, y, w, h);
    }
    static TBpp32 Get(const CImage32& img, int x, int y) { return img.GetPixel(x, y); }
    static void Set(CImage32& img, int x, int y, TBpp32 v) { img.SetPixel(x, y, v); }
    static void Clear(CImage32& img) { img.Fill(0); }
    static int RandomFillMode(std::mt19937& rng) { return static_cast<int>(rng() % 7); }
    static EPaintMode RandomBlitMode(std::mt19937& rng) { return rng() % 2 ? EPaintMode::kCopy : EPaintMode::kNormal; }
    static void FillSpanF(CImage32& img, double x0, double x1, int y, TBpp32 v, std::uint8_t opacity)
    {
        (void)img.FillSpanF(x0, x1, y, v, opacity);
    }
    static bool BlitRect(CImage32& dst, const TPaintOp<TBpp32>& op, int dx, int dy, const CImage32& src, int sx, int sy, int w,
                         int h)
    {
        return dst.BlitRect(op, dx, dy, src, sx, sy, w, h);
    }
};

// Compares over the size of the store, so the plain image must be at least as large. It stops at
// the first difference, going row by row. The unary plus prints an 8-bit pixel as a number instead
// of a character.
template <class T>
::testing::AssertionResult SameAsPlain(const TiledImage<T>& store, const T& plain)
{
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            if (store.GetPixel(x, y) != Paint<T>::Get(plain, x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << +store.GetPixel(x, y) << ", plain image has "
                                                     << +Paint<T>::Get(plain, x, y);
    return ::testing::AssertionSuccess();
}

// A store with tiles, non-zero fills and empty positions, and its plain twin.
template <class T>
void MakeRandomPair(std::mt19937& rng, int w, int h, TiledImage<T>& store, T& plain)
{
    // ASSERT macros leave the enclosing function with a bare return, which is why this helper
    // returns void and hands back both images through references.
    ASSERT_TRUE(store.Resize(w, h));
    ASSERT_TRUE(plain.Resize(w, h));
    Paint<T>::Clear(plain);
    // Fills are set before the pixels below, so a tile made by a later SetPixel starts from its
    // position's fill. A random value may itself be zero, which leaves that position empty.
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col)
            if (rng() % 3 == 0)
                store.SetTileFill(col, row, Paint<T>::Random(rng));
    for (int i = 0; i < 400; ++i) {
        // The coordinates stay inside the store: x runs from 0 to w - 1 and y from 0 to h - 1. At
        // width 129 the second tile column is one pixel wide, and about 3 of the 400 writes reach
        // it.
        const int x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h);
        store.SetPixel(x, y, Paint<T>::Random(rng));
    }
    // The twin is copied from what the store reads as, so both start out equal and a later
    // difference comes from the paint calls.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Paint<T>::Set(plain, x, y, store.GetPixel(x, y));
}

template <class T>
class TiledPaintKinds : public ::testing::Test {};

using PaintKinds = ::testing::Types<CImage1, CImage8, CImage32>;
// Runs each typed test below once per image type, so a call made there without a compile-time
// branch must exist for all three.
TYPED_TEST_SUITE(TiledPaintKinds, PaintKinds);

// Fixes what the return values mean. FillSpan and FillRect report false when nothing lies inside
// the store, while FillSpanF reports true for a valid row even if the span misses it sideways.
TYPED_TEST(TiledPaintKinds, SpanEnds)
{
    using P = typename TiledImage<TypeParam>::Pixel;
    // Opaque, so the over and anti-aliased spans store it unchanged.
    const P v = static_cast<P>(std::is_same_v<TypeParam, CImage32> ? 0xff000001u : 1u);
    TiledImage<TypeParam> store;
    ASSERT_TRUE(store.Resize(300, 10));
    // The ends come in reverse order and both are included: 5 and 2 paint the four pixels 2, 3, 4
    // and 5.
    EXPECT_TRUE(store.FillSpan(5, 2, 3, v, 255));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(store.GetPixel(x, 3), (x >= 2 && x <= 5) ? v : P{}) << x;
    // The three misses are left of the store, right of it (300 is the first column past the width)
    // and below it (10 is the first row past the height).
    EXPECT_FALSE(store.FillSpan(-10, -1, 3, v, 255));
    EXPECT_FALSE(store.FillSpan(300, 400, 3, v, 255));
    EXPECT_FALSE(store.FillSpan(0, 10, 10, v, 255));
    // The span is cut at the right edge, so 250 to 1000 paints columns 250 to 299.
    EXPECT_TRUE(store.FillSpan(250, 1000, 4, v, 255));
    EXPECT_EQ(store.GetPixel(299, 4), v);
    EXPECT_EQ(store.GetPixel(249, 4), 0);

    store.Clear();
    // The row is valid, so the call succeeds, but the span ends left of column 0 and must not
    // create a tile.
    EXPECT_TRUE(store.FillSpanF(-5.0, -2.0, 3, v, 255));
    EXPECT_FALSE(store.HasTiles());
    EXPECT_FALSE(store.FillSpanF(0.0, 5.0, -1, v, 255));
    // 1e12 is beyond a 32-bit int, so the ends have to be clamped to the store before they are
    // turned into pixel columns.
    EXPECT_TRUE(store.FillSpanF(-1e12, 1e12, 3, v, 255));
    EXPECT_EQ(store.GetPixel(0, 3), v);
    EXPECT_EQ(store.GetPixel(299, 3), v);

    // Filling with what the positions read as makes no tile.
    store.Clear();
    EXPECT_TRUE(store.FillRect(0, 0, 300, 10, 0));
    EXPECT_FALSE(store.HasTiles());
    // A rectangle that begins at the width and one with zero width both touch no pixel and report
    // false.
    EXPECT_FALSE(store.FillRect(300, 0, 5, 5, v));
    EXPECT_FALSE(store.FillRect(0, 0, 0, 5, v));
}

TYPED_TEST(TiledPaintKinds, FillsMatchThePlainImage)
{
    using P = typename TiledImage<TypeParam>::Pixel;
    std::mt19937 rng(77);
    // 300 leaves a partial third tile column of 44 pixels, 129 leaves a column one pixel wide, and
    // 256 is exactly two tiles. The height of 140 puts 12 rows into the second tile row.
    for (const int w : {300, 129, 256}) {
        SCOPED_TRACE(w);
        TiledImage<TypeParam> store;
        TypeParam plain;
        MakeRandomPair(rng, w, 140, store, plain);
        for (int step = 0; step < 60; ++step) {
            const P v = Paint<TypeParam>::Random(rng);
            const auto opacity = static_cast<std::uint8_t>(rng());
            // The cast to int comes before the subtraction, so the offset can go negative. x runs
            // from -30 to w + 29 and y from -20 to 159; with sizes that may be zero, some
            // rectangles are clipped and some miss entirely.
            const int x = static_cast<int>(rng() % (w + 60)) - 30;
            const int y = static_cast<int>(rng() % 180) - 20;
            const int rw = static_cast<int>(rng() % 200), rh = static_cast<int>(rng() % 60);
            switch (rng() % 3) {
            case 0: {
                const TFillOp<P> op{Paint<TypeParam>::RandomFillMode(rng), opacity, v};
                // The result must say whether the rectangle meets the image, whatever the mode,
                // value or opacity, even when the fill changes no pixel.
                EXPECT_EQ(store.FillRectOp(op, x, y, rw, rh), plain.IntersectsRect(x, y, rw, rh));
                Paint<TypeParam>::FillRect(plain, op, x, y, rw, rh);
                break;
            }
            case 1: {
                const int row = static_cast<int>(rng() % 140);
                // The store takes the right end first and includes both ends, hence the plain
                // width of rw + 1: with x = 10 and rw = 0 one pixel is painted.
                if (store.FillSpan(x + rw, x, row, v, opacity))
                    Paint<TypeParam>::FillRect(plain, TFillOp<P>{kFillOver, opacity, v}, x, row, rw + 1, 1);
                break;
            }
            default:
                // The plain 1-bit adapter has no FillSpanF, and if constexpr keeps this body from
                // being compiled for it. Such a step then paints nothing on either side.
                if constexpr (!std::is_same_v<TypeParam, CImage1>) {
                    const double x0 = x + (rng() % 100) / 100.0, x1 = x0 + (rng() % 30000) / 100.0;
                    const int row = static_cast<int>(rng() % 140);
                    // The store gets the ends swapped and the plain image gets them in order, so
                    // both orders must paint alike. The row lies within 0 to 139, hence success is
                    // expected even for a span beside the image.
                    EXPECT_TRUE(store.FillSpanF(x1, x0, row, v, opacity));
                    Paint<TypeParam>::FillSpanF(plain, x0, x1, row, v, opacity);
                }
                break;
            }
        }
        ASSERT_TRUE(SameAsPlain(store, plain));
    }
}

TYPED_TEST(TiledPaintKinds, BlitsMatchThePlainImage)
{
    using P = typename TiledImage<TypeParam>::Pixel;
    std::mt19937 rng(4242);
    // Each round keeps one source and paints eight blits onto the same destination, so later blits
    // meet tiles left by earlier ones. The sources are not written to, which keeps the source pair
    // equal.
    for (int round = 0; round < 6; ++round) {
        TiledImage<TypeParam> src, dst;
        TypeParam plainSrc, plainDst;
        MakeRandomPair(rng, 200 + static_cast<int>(rng() % 200), 150, src, plainSrc);
        MakeRandomPair(rng, 300, 260, dst, plainDst);
        for (int step = 0; step < 8; ++step) {
            TPaintOp<P> op;
            op.mode = Paint<TypeParam>::RandomBlitMode(rng);
            // At least half of the draws give full opacity; the others take a random value from 0
            // to 255.
            op.opacity = static_cast<std::uint8_t>(rng() % 2 ? 255 : rng());
            // The offsets are not tied to multiples of 128, so source and destination tile edges
            // rarely line up. Negative starts and sizes past the edges make clipping on one side
            // shift the other: sx = -20 should cut 20 columns and move the target right by 20.
            const int dx = static_cast<int>(rng() % 400) - 100, dy = static_cast<int>(rng() % 300) - 50;
            const int sx = static_cast<int>(rng() % 250) - 20, sy = static_cast<int>(rng() % 150) - 20;
            const int w = static_cast<int>(rng() % 300), h = static_cast<int>(rng() % 200);
            const bool tiled = dst.BlitRect(op, dx, dy, src, sx, sy, w, h);
            const bool plain = Paint<TypeParam>::BlitRect(plainDst, op, dx, dy, plainSrc, sx, sy, w, h);
            // Besides the pixels, the two must agree on whether the blit had anything to do, which
            // covers zero sizes and total misses.
            EXPECT_EQ(tiled, plain);
        }
        ASSERT_TRUE(SameAsPlain(dst, plainDst)) << "round " << round;
    }
}

TYPED_TEST(TiledPaintKinds, BlitOfAnEmptySourceSkipsRowsOnlyWhenTheModeAllows)
{
    using P = typename TiledImage<TypeParam>::Pixel;
    TiledImage<TypeParam> src, dst;
    // The source is sized but never painted, so it has no tiles and reads as zero throughout.
    ASSERT_TRUE(src.Resize(200, 200));
    ASSERT_TRUE(dst.Resize(300, 300));
    dst.Fill(1);
    // OR (1-bit) and normal over (8, 32) change nothing with an empty source,
    // and their rows are skipped: no tile appears.
    TPaintOp<P> skipping;
    skipping.mode = std::is_same_v<TypeParam, CImage1> ? EPaintMode::kOr : EPaintMode::kNormal;
    EXPECT_TRUE(dst.Blit(skipping, 10, 10, src));
    EXPECT_FALSE(dst.HasTiles());
    EXPECT_EQ(dst.GetPixel(100, 100), 1);
    // A copy of the empty source clears the area.
    EXPECT_TRUE(dst.Blit(TPaintOp<P>{}, 10, 10, src));
    // The 200 by 200 source placed at 10 covers 10 to 209 in both directions. Pixels 9 and 210 lie
    // just outside and keep the fill of 1.
    EXPECT_EQ(dst.GetPixel(10, 10), 0);
    EXPECT_EQ(dst.GetPixel(209, 209), 0);
    EXPECT_EQ(dst.GetPixel(210, 209), 1);
    EXPECT_EQ(dst.GetPixel(9, 10), 1);
    // A blit from the store onto itself is refused, and so is one whose target begins at column
    // 300, the first past the right edge.
    EXPECT_FALSE(dst.Blit(TPaintOp<P>{}, 10, 10, dst));
    EXPECT_FALSE(dst.Blit(TPaintOp<P>{}, 300, 0, src));
}

TEST(TiledImage32, CopyIsAPlainCopy)
{
    TiledImage32 src, dst;
    ASSERT_TRUE(src.Resize(100, 100));
    ASSERT_TRUE(dst.Resize(300, 300));
    // The pixel is half transparent, so blending it over the opaque green would give another word
    // than the one expected below.
    src.SetPixel(3, 4, 0x80ff0000u);
    dst.Fill(0xff00ff00u);
    // Column 3 of the source lands at 128 + 3 = 131. Its empty neighbour overwrites the green with
    // 0, while column 127, left of the target, is untouched.
    EXPECT_TRUE(dst.Copy(128, 0, src));
    EXPECT_EQ(dst.GetPixel(131, 4), 0x80ff0000u);
    EXPECT_EQ(dst.GetPixel(130, 4), 0u);
    EXPECT_EQ(dst.GetPixel(127, 4), 0xff00ff00u);
}

TEST(TiledImage8, PixelBlendsThroughTheTileClass)
{
    TiledImage8 store;
    ASSERT_TRUE(store.Resize(200, 200));
    CImage8 plain(1, 1);
    plain.SetPixel(0, 0, 100);
    store.Fill(100);
    // A blend of the fill value makes no tile, whatever the opacity.
    store.BlendPixel(5, 5, 100, 10);
    store.MixPixel(5, 5, 100, 10);
    EXPECT_FALSE(store.HasTiles());
    // The store's BlendPixel is matched with the plain BlendPixelOp, and its MixPixel with the
    // plain BlendPixel. The names do not line up, so keep these pairs when changing either class.
    store.BlendPixel(5, 5, 200, 64);
    plain.BlendPixelOp(0, 0, 200, 64);
    EXPECT_EQ(store.GetPixel(5, 5), plain.GetPixel(0, 0));
    store.MixPixel(5, 5, 0, 128);
    plain.BlendPixel(0, 0, 0, 128);
    EXPECT_EQ(store.GetPixel(5, 5), plain.GetPixel(0, 0));
    EXPECT_EQ(store.GetPixel(6, 5), 100);
    // Both positions lie outside the store, one left of it and one on the first row below it. The
    // calls just have to return.
    store.BlendPixel(-1, 5, 7, 255);
    store.MixPixel(5, 200, 7, 255);
}

TEST(TiledImage32, PixelBlendsThroughTheTileClass)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(200, 200));
    CImage32 plain(1, 1);
    plain.SetPixel(0, 0, 0x80102030u);
    store.Fill(0x80102030u);
    // Pixel (150, 150) lies in tile (1, 1), which the first blend has to create from the fill. The
    // second blend then works on the result of the first.
    store.BlendPixel(150, 150, 0xffff0000u, 100);
    plain.BlendPixel(0, 0, 0xffff0000u, 100);
    EXPECT_EQ(store.GetPixel(150, 150), plain.GetPixel(0, 0));
    store.BlendPixelOpaque(150, 150, 0xff0000ffu, 200);
    plain.BlendPixelOpaque(0, 0, 0xff0000ffu, 200);
    EXPECT_EQ(store.GetPixel(150, 150), plain.GetPixel(0, 0));
    EXPECT_EQ(store.GetPixel(151, 150), 0x80102030u);
}

// A 1-bit pixel cannot hold a mix, so opacity acts as a switch: 127 leaves the pixel alone and 128
// writes it.
TEST(TiledImage1, PixelBlendNeedsHalfOpacity)
{
    TiledImage1 store;
    ASSERT_TRUE(store.Resize(200, 200));
    store.BlendPixel(5, 5, 1, 127);
    EXPECT_EQ(store.GetPixel(5, 5), 0);
    store.BlendPixel(5, 5, 1, 128);
    EXPECT_EQ(store.GetPixel(5, 5), 1);
}

// Workers that each own whole tile rows write one store at once through their
// own row buffers; the result equals the same work done serially.
TEST(TiledImage32, ParallelRowWritesByOwnedTileRows)
{
    // 1000 pixels need 8 tiles each way, and the last tile row holds 1000 - 896 = 104 pixel rows.
    constexpr int kW = 1000, kH = 1000;
    struct Band {
        TiledImage32* store;
        // Picks the worker's own row buffer. No two bands may share a slot, or their threads would
        // overwrite each other's rows.
        int slot;
        int firstTileRow;
        // This tile row is included in the band.
        int lastTileRow;
    };
    // Place, width and colours depend on y alone, so the serial and the parallel run write the
    // same pixels in whatever order the rows are done. The worker code below must keep the same
    // formulas.
    const auto paint = [](TiledImage32& store, TBpp32* buffer, int y) {
        const int x = (y * 37) % 700;
        const int w = 50 + (y * 13) % 300;
        ASSERT_NE(store.ReadRow(buffer, x, y, w), nullptr);
        for (int i = x; i < x + w; ++i)
            buffer[i] = 0xff000000u | static_cast<TBpp32>(i * 7 + y);
        store.WriteRow(buffer, x, y, w);
    };
    TiledImage32 serial, parallel;
    ASSERT_TRUE(serial.Resize(kW, kH));
    ASSERT_TRUE(parallel.Resize(kW, kH));
    for (int y = 0; y < kH; ++y)
        paint(serial, serial.RowBuffer(), y);

    const int tileRows = parallel.tilesDown;
    // A store has 12 worker buffers, which limits the number of bands. Here 8 tile rows give 8
    // bands.
    const int n = std::min(12, tileRows);
    std::vector<Band> bands;
    // The integer split leaves no gap and no overlap, because each band ends just before the next
    // begins. With 20 tile rows and 12 bands, band 0 gets row 0 and band 1 gets rows 1 and 2.
    for (int i = 0; i < n; ++i)
        bands.push_back(Band{&parallel, i, i * tileRows / n, (i + 1) * tileRows / n - 1});
    std::vector<void*> items;
    // The items point into the vector, so bands must not grow from here on; a reallocation would
    // leave them dangling.
    for (Band& band : bands)
        items.push_back(&band);
    // The lambda captures nothing; what a worker needs reaches it through its band. The comparison
    // below relies on the workers being done when this call returns.
    ParallelRun(n, [](void* item) -> void* {
        auto* band = static_cast<Band*>(item);
        TBpp32* buffer = band->store->WorkerRowBuffer(band->slot);
        const int top = band->firstTileRow * 128;
        // The last band is cut at the store height: 8 * 128 is 1024, but the rows end at 1000.
        const int bottom = std::min((band->lastTileRow + 1) * 128, band->store->height);
        for (int y = top; y < bottom; ++y) {
            const int x = (y * 37) % 700;
            const int w = 50 + (y * 13) % 300;
            band->store->ReadRow(buffer, x, y, w);
            for (int i = x; i < x + w; ++i)
                buffer[i] = 0xff000000u | static_cast<TBpp32>(i * 7 + y);
            band->store->WriteRow(buffer, x, y, w);
        }
        return nullptr;
    }, items);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(parallel.GetPixel(x, y), serial.GetPixel(x, y)) << x << ", " << y;
}

// One row walk, written once against the row interface, edits a plain image
// and a tiled store alike: both buffers are indexed by absolute x.
template <class TImage>
void InvertRect(TImage& image, int x, int y, int w, int h)
{
    for (int row = y; row < y + h; ++row) {
        TBpp8* buffer = image.RowBuffer(x, row);
        // Reading comes before the edit, because the new values are computed from the old ones in
        // the buffer.
        image.ReadRow(buffer, x, row, w);
        for (int i = x; i < x + w; ++i)
            buffer[i] = static_cast<TBpp8>(255 - buffer[i]);
        (void)image.WriteRow(buffer, x, row, w);
    }
}

TEST(TiledImage8, OneRowWalkServesPlainImagesAndTiledStores)
{
    std::mt19937 rng(8);
    TiledImage8 store;
    CImage8 plain;
    MakeRandomPair(rng, 300, 200, store, plain);
    // The rectangle spans columns 100 to 249 and rows 20 to 149, so it crosses a tile edge at 128
    // in both directions.
    InvertRect(store, 100, 20, 150, 130);
    InvertRect(plain, 100, 20, 150, 130);
    EXPECT_TRUE(SameAsPlain(store, plain));
}

TEST(TileRowWriteGuard, ReportsASecondWriterInOneTileRow)
{
    CTileRowWriteGuard guard;
    // Covers tile rows 0, 1 and 2.
    guard.Reset(3);
    EXPECT_TRUE(guard.Enter(0));
    EXPECT_TRUE(guard.Enter(1));
    EXPECT_FALSE(guard.Enter(0));
    // Row 0 was entered twice, and the refused Enter is paired with a Leave as well. After both,
    // the row can be entered again.
    guard.Leave(0);
    guard.Leave(0);
    EXPECT_TRUE(guard.Enter(0));
    guard.Leave(0);
    guard.Leave(1);
    // Rows the guard does not cover are not checked.
    EXPECT_TRUE(guard.Enter(3));
    EXPECT_TRUE(guard.Enter(-1));
    // With no rows covered, even row 0 goes unchecked.
    guard.Reset(0);
    EXPECT_TRUE(guard.Enter(0));
}

}  // namespace tiled_image_paint_test
} // namespace vorn
