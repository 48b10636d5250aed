#include "engine/image/bilinear.h"

#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace bilinear_test {

// The sampling rule written out per pixel with floor division, independent
// of the library's neighbour gathering: weights from the fraction's high
// byte, outside neighbours 0, an alpha-weighted colour mean.
template <class TGet>
bool ReferenceSample32(int width, int height, int x, int y, TGet get, TBpp32& out)
{
    out = 0;
    const int X = x >> 16;
    const int Y = y >> 16;
    if (x < -65536 || y < -65536 || X >= width || Y >= height)
        return false;
    const int fx = (x >> 8) & 255;
    const int fy = (y >> 8) & 255;
    const int w[4] = {((256 - fx) * (255 - fy)) >> 8, ((fx + 1) * (255 - fy)) >> 8, (fy * (256 - fx)) >> 8, 0};
    const int weights[4] = {w[0], w[1], w[2], 255 - w[0] - w[1] - w[2]};
    const int px[4] = {X, X + 1, X, X + 1};
    const int py[4] = {Y, Y, Y + 1, Y + 1};
    long long a = 0;
    long long ch[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const bool inside = px[i] >= 0 && px[i] < width && py[i] >= 0 && py[i] < height;
        const TBpp32 p = inside ? get(px[i], py[i]) : 0;
        const long long h = static_cast<long long>(p >> 24) * weights[i];
        a += h;
        for (int c = 0; c < 3; ++c)
            ch[c] += h * ((p >> (8 * c)) & 255);
    }
    if (a == 0)
        return true;
    out = static_cast<TBpp32>(a / 255) << 24;
    for (int c = 0; c < 3; ++c)
        out |= static_cast<TBpp32>(ch[c] / a) << (8 * c);
    return true;
}

// A 3 x 3 fixture of mixed alphas, including a transparent pixel with
// colour bits.
const TBpp32 kFixture[3][3] = {
    {0xff102030u, 0x80ff0000u, 0x00ffffffu},
    {0xff00ff00u, 0x40000080u, 0xffffffffu},
    {0x20405060u, 0xff000000u, 0xc0a0b0c0u},
};

// Positions around and across the fixture: whole pixels, each fraction's
// extremes, the -1.0 limit and just past it, the last column and beyond.
const int kPositions[] = {-65537, -65536, -65535, -32768, -1, 0, 1, 255, 256, 32768, 65535, 65536, 98304,
                          131071, 131072, 163840, 196607, 196608, 262144};

TEST(Bilinear_Image32, MatchesTheAlphaWeightedRuleAtEveryTestedPosition)
{
    CImage32 image(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixel(x, y, kFixture[y][x]);
    for (int y : kPositions)
        for (int x : kPositions) {
            TBpp32 want = 0;
            const bool wantOk = ReferenceSample32(3, 3, x, y, [](int px, int py) { return kFixture[py][px]; }, want);
            TBpp32 got = 0xdeadbeefu;
            EXPECT_EQ(SampleBilinearImage32(image, x, y, got), wantOk) << x << "," << y;
            EXPECT_EQ(got, want) << x << "," << y;
        }
}

// Pictures of one alpha throughout (every opaque picture) take a shorter
// way through the mean; it must give what the rule gives, at every
// fraction, including where the picture's edge brings in transparent
// neighbours.
TEST(Bilinear_Image32, PicturesOfOneAlphaMatchTheRuleEverywhere)
{
    std::mt19937 random(7);
    for (const TBpp32 alpha : {0u, 1u, 77u, 254u, 255u}) {
        SCOPED_TRACE(alpha);
        CImage32 image(5, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                image.SetPixel(x, y, alpha << 24 | (random() & 0xffffffu));
        const auto get = [&image](int px, int py) { return image.ConstGetPixel(px, py); };
        for (int k = 0; k < 20000; ++k) {
            const int x = static_cast<int>(random() % (7 << 16)) - 65536;
            const int y = static_cast<int>(random() % (6 << 16)) - 65536;
            TBpp32 want = 0;
            (void)ReferenceSample32(5, 4, x, y, get, want);
            TBpp32 got = 0;
            (void)SampleBilinearImage32(image, x, y, got);
            ASSERT_EQ(got, want) << x << "," << y;
        }
    }
}

TEST(Bilinear_Image32, HandWorkedCases)
{
    CImage32 image(2, 2);
    image.Fill(0);
    image.SetPixel(0, 0, 0xff0a0b0cu);
    image.SetPixel(1, 0, 0xff141618u);
    TBpp32 out = 0;
    // Fractions 0: w00 = 255, exactly pixel (0, 0).
    EXPECT_TRUE(SampleBilinearImage32(image, 0, 0, out));
    EXPECT_EQ(out, 0xff0a0b0cu);
    // Half way across: weights 127 and 128 (of 255) on two opaque pixels;
    // each channel is their weighted mean, e.g. red (10*127 + 20*128) / 255
    // = 15, green (11*127 + 22*128) / 255 = 16.
    EXPECT_TRUE(SampleBilinearImage32(image, 32768, 0, out));
    EXPECT_EQ(out, 0xff0f1012u);
    // Column -1 counts as transparent: pixel (0, 0) keeps its weight 128,
    // so alpha is 255 * 128 / 255 and the colour is unchanged.
    EXPECT_TRUE(SampleBilinearImage32(image, -32768, 0, out));
    EXPECT_EQ(out >> 24, 128u);
    EXPECT_EQ(out & 0xffffffu, 0x0a0b0cu);
    // Transparent neighbours with colour bits give 0.
    CImage32 clear(2, 2);
    clear.Fill(0x00ffffffu);
    EXPECT_TRUE(SampleBilinearImage32(clear, 16384, 16384, out));
    EXPECT_EQ(out, 0u);
}

// Tiled stores read through tiles and fill values; a plain image holding
// the same pixels is the reference.
TEST(Bilinear_Tiled, TiledStoresSampleLikeThePlainImageAcrossTileEdgesAndFills)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(300, 200));
    TiledImage8 store8;
    ASSERT_TRUE(store8.Resize(300, 200));
    store.SetTileFill(1, 0, 0x80204060u);  // an absent tile that reads as colour
    store8.SetTileFill(1, 0, 77);
    std::mt19937 rng(7);
    CImage32 plain(300, 200);
    CImage8 plain8(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool inFill = x >= 128 && x < 256 && y < 128;
            const bool drawn = !inFill && (std::abs(x - 128) < 3 || std::abs(y - 128) < 3 || rng() % 5 == 0);
            const TBpp32 c = drawn ? static_cast<TBpp32>(rng()) : (inFill ? 0x80204060u : 0u);
            const TBpp8 v = drawn ? static_cast<TBpp8>(rng()) : (inFill ? 77 : 0);
            if (drawn) {
                store.SetPixel(x, y, c);
                store8.SetPixel(x, y, v);
            }
            plain.SetPixel(x, y, c);
            plain8.SetPixel(x, y, v);
        }
    ASSERT_EQ(store.FindTile(1, 0), nullptr);
    for (int i = 0; i < 4000; ++i) {
        const int x = static_cast<int>(rng() % (302 << 16)) - (2 << 16);
        const int y = static_cast<int>(rng() % (202 << 16)) - (2 << 16);
        TBpp32 want = 0;
        TBpp32 got = 0;
        EXPECT_EQ(SampleBilinear32(store, x, y, got), SampleBilinearImage32(plain, x, y, want));
        EXPECT_EQ(got, want) << x << "," << y;

        const int X = x >> 16;
        const int Y = y >> 16;
        const int fx = (x >> 8) & 255;
        const int fy = (y >> 8) & 255;
        const int w00 = ((256 - fx) * (255 - fy)) >> 8;
        const int w10 = ((fx + 1) * (255 - fy)) >> 8;
        const int w01 = (fy * (256 - fx)) >> 8;
        const int w11 = 255 - w00 - w10 - w01;
        const bool ok = x >= -65536 && y >= -65536 && X < 300 && Y < 200;
        const int want8 = ok ? (plain8.GetPixel(X, Y) * w00 + plain8.GetPixel(X + 1, Y) * w10
                                + plain8.GetPixel(X, Y + 1) * w01 + plain8.GetPixel(X + 1, Y + 1) * w11)
                                   / 255
                             : 0;
        TBpp8 got8 = 99;
        EXPECT_EQ(SampleBilinear8(store8, x, y, got8), ok);
        EXPECT_EQ(got8, want8) << x << "," << y;
    }
}

TEST(Bilinear_Weights, AlwaysSumTo255AndAreNeverNegative)
{
    for (int fy = 0; fy < 256; ++fy)
        for (int fx = 0; fx < 256; ++fx) {
            const TBilinearWeights w = TBilinearWeights::Of(fx, fy);
            EXPECT_GE(w.w11, 0);
            EXPECT_EQ(w.w00 + w.w10 + w.w01 + w.w11, 255);
        }
}

}  // namespace bilinear_test
} // namespace vorn
