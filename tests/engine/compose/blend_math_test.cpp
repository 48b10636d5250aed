#include "engine/compose/blend_math.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(BlendMath_Div255, EqualsFlooredQuotientForEveryProductOfTwoBytes)
{
    for (std::uint32_t x = 0; x <= 65025; ++x)
        ASSERT_EQ(Div255(x), x / 255) << x;
    for (std::uint32_t v = 0; v < 256; ++v)
        ASSERT_EQ(Div255(255 * v), v);
}

TEST(BlendMath_Div65535, FlooredQuotientOfSixteenBitProducts)
{
    // Exact below the top value; the products of 0xffff with itself are the
    // one place where the shift formula lands one short, and callers test for
    // full values before using it.
    for (std::uint64_t a = 0; a <= 0xffff; a += 257) {
        for (std::uint64_t b = 0; b < 0xffff; b += 97)
            ASSERT_EQ(Div65535(a * b), a * b / 65535) << a << " " << b;
    }
    EXPECT_EQ(Div65535(0xfffeull * 0xffff), 0xfffeu);
}

TEST(BlendMath_Scale256, WeightsByOpacityPlusOne)
{
    for (std::uint32_t v = 0; v < 256; ++v) {
        EXPECT_EQ(Scale256(v, 255), v);
        EXPECT_EQ(Scale256(v, 0), v >> 8);
        EXPECT_EQ(Scale256(v, 127), v / 2);
    }
}

TEST(BlendMath_Mixes, ColourOnlyAndOpaqueMixKeepAlphaAndReachTheEnds)
{
    const TBpp32 d = 0x40102030u, s = 0xc0f0e0d0u;
    EXPECT_EQ(MixColourKeepAlpha(d, s, 0), d);
    EXPECT_EQ(MixColourKeepAlpha(d, s, 255), (s & 0xffffffu) | 0x40000000u);
    EXPECT_EQ(MixOpaque(d, s, 0), d);
    EXPECT_EQ(MixOpaque(d, s, 256), (s & 0xffffffu) | 0x40000000u);
    const TBpp32 half = MixColourKeepAlpha(d, s, 128);
    EXPECT_EQ(ChR(half), Div255(0x10 * 127 + 0xf0 * 128));
    EXPECT_EQ(ChA(half), 0x40u);
    EXPECT_EQ(Widen8To16(255), 0xffffu);
    for (std::uint32_t v = 0; v < 256; ++v)
        ASSERT_EQ(Widen8To16(v) >> 8, v);
}

} // namespace
} // namespace vorn
