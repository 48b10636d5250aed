/*
 * Checks the pixel helpers against values worked out by hand. Packing and channel swaps are tested
 * on whole integers, while the grey and difference helpers take byte pointers, so those tests
 * first turn each colour into memory order through TPixelBytes. The two width conversions are also
 * run against each other on a repeatable random sequence. The tests share no state and can run in
 * any order.
 */
#include "engine/support/pixel_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace vorn {
namespace pixel_values_test {

// Bytes of a 32-bit pixel as it lies in memory: blue, green, red, alpha.
struct TPixelBytes {
    std::uint8_t b[4];
    // memcpy keeps the integer's own byte order, so blue comes first only on a little-endian
    // machine.
    explicit TPixelBytes(TBpp32 argb) { std::memcpy(b, &argb, 4); }
};

TEST(PixelValues_Packing, ChannelsLandInTheirBits)
{
    EXPECT_EQ(MakeBpp16(0x12345678u), 0x5678u);
    EXPECT_EQ(MakeBpp8(0x12345678u), 0x78u);
    EXPECT_EQ(MakeBpp1(0x101u), 0x01u);
    EXPECT_EQ(MakeBpp64(0x9abcdef0u, 0x12345678u), 0x123456789abcdef0ull);
    // Each channel is cut to its low 16 bits, not clamped: 0x14444 becomes 0x4444, where a clamp
    // would give 0xffff.
    EXPECT_EQ(MakeBpp64Argb(0x1ffff, 0x2222, 0x3333, 0x14444), 0xffff222233334444ull);
    EXPECT_EQ(Bpp32To64(0x80ff0102u), 0x8000ff0001000200ull);
    // Narrowing keeps the high byte of each 16-bit channel and does not round: 0x80ff gives 0x80,
    // not 0x81.
    EXPECT_EQ(Bpp64To32(0x01ff02feu, 0x80ff7f00u), 0x807f0102u);
    const TPixelBytes p(0x11223344u);
    EXPECT_EQ(p.b[0], 0x44);  // blue first
    EXPECT_EQ(p.b[3], 0x11);  // alpha last
}

TEST(PixelValues_Packing, WideningAndNarrowingRoundTripEveryChannel)
{
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i) {
        const TBpp32 p = random();
        const TBpp64 wide = Bpp32To64(p);
        ASSERT_EQ(Bpp64To32(static_cast<std::uint32_t>(wide), static_cast<std::uint32_t>(wide >> 32)), p) << p;
    }
}

TEST(PixelValues_Grey, LuminanceAverageAndLightness)
{
    struct Case {
        TBpp32 argb;
        int luminance, average, lightness;
    };
    // Results are cut to whole numbers and alpha plays no part. For 0x102030 the average is (16 +
    // 32 + 48) / 3 = 32 and the lightness (48 + 16) / 2 = 32; pure red gives 255 / 2 = 127.
    for (const Case& c : {Case{0xffffffffu, 255, 255, 255}, Case{0xff000000u, 0, 0, 0}, Case{0x00ff0000u, 76, 85, 127},
                          Case{0xff00ff00u, 149, 85, 127}, Case{0xff0000ffu, 29, 85, 127},
                          Case{0xff102030u, 29, 32, 32}}) {
        const TPixelBytes p(c.argb);
        EXPECT_EQ(Luminance(p.b), c.luminance) << std::hex << c.argb;
        EXPECT_EQ(AverageRgb(p.b), c.average) << std::hex << c.argb;
        EXPECT_EQ(Lightness(p.b), c.lightness) << std::hex << c.argb;
    }
}

TEST(PixelValues_Difference, TolerancesOnTheZeroTo255Scale)
{
    struct Case {
        TBpp32 p, q;
        int rgb, argb, distanceSq;
    };
    // A difference of 1 in one channel still counts as 1, never rounds to 0.
    for (const Case& c : {Case{0xff000000u, 0xff000000u, 0, 0, 0}, Case{0xff000000u, 0xff000001u, 1, 1, 1},
                          Case{0xfe000000u, 0xff000000u, 0, 1, 0}, Case{0xff000000u, 0xffffffffu, 255, 255, 195075},
                          Case{0x00000000u, 0xffffffffu, 255, 255, 195075}, Case{0xff102030u, 0xff132a2eu, 5, 5, 113}}) {
        // In the last row the channels differ by 3, 10 and 2: the mean is 15 / 3 = 5 and the
        // squares add up to 9 + 100 + 4 = 113.
        const TPixelBytes p(c.p), q(c.q);
        EXPECT_EQ(RgbDiff(p.b, q.b), c.rgb) << std::hex << c.p << " " << c.q;
        EXPECT_EQ(ArgbDiff(p.b, q.b), c.argb) << std::hex << c.p << " " << c.q;
        EXPECT_EQ(ColorDistanceSq(p.b, q.b), c.distanceSq) << std::hex << c.p << " " << c.q;
        EXPECT_EQ(RgbDiff(q.b, p.b), c.rgb);
        EXPECT_EQ(ArgbDiff(q.b, p.b), c.argb);
    }
    const std::uint8_t a = 200, b = 51, odd = 3;
    EXPECT_EQ(ByteDiff(&a, &b), 149);
    EXPECT_EQ(ByteDiff(&b, &a), 149);
    // 200 is even and 51 odd, which gives 255; 51 and 3 are different bytes but both odd, which
    // gives 0.
    EXPECT_EQ(BitDiff(&a, &b), 255);
    EXPECT_EQ(BitDiff(&b, &odd), 0);
    EXPECT_EQ(BitXor255(&a, &odd), 255);
    EXPECT_EQ(ReturnZero2(&a, &b), 0);
}

TEST(PixelValues_Swap, RedAndBlueExchangePlaces)
{
    std::uint32_t v = 0x80112233u;
    EXPECT_EQ(SwapRedBlue32(v), 0x80332211u);
    // The swap changes its argument in place as well as returning the result.
    EXPECT_EQ(v, 0x80332211u);
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    SwapRedBlue(bytes);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 4);
}

}  // namespace pixel_values_test
} // namespace vorn
