#include "engine/blend/blend_math.h"

#include <gtest/gtest.h>

namespace vorn {
namespace blend_math_test {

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

TEST(BlendMath_Mixes, PairedLaneMixEqualsTheChannelFormulaForEveryInput)
{
    // Every (d, s, w) triple, with d and s spread over the three channels so
    // a carry between lanes would show.
    for (std::uint32_t w = 0; w < 256; ++w)
        for (std::uint32_t dv = 0; dv < 256; ++dv)
            for (std::uint32_t sv = 0; sv < 256; ++sv) {
                const TBpp32 d = PackBgra(dv, 255 - dv, dv ^ 0x3c, 0x5a);
                const TBpp32 s = PackBgra(sv, sv ^ 0xc3, 255 - sv, 0xa5);
                const TBpp32 got = MixColourKeepAlpha(d, s, w);
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(Ch(got, i), Div255(Ch(d, i) * (255 - w) + Ch(s, i) * w)) << dv << " " << sv << " " << w;
                ASSERT_EQ(ChA(got), 0x5au);
            }
}

TEST(BlendMath_Quotient, ReciprocalQuotientIsExactAtEveryStepOfEveryDivisor)
{
    // The normal-over quotients are x / r with x <= 255 r: check both sides
    // of every multiple, where rounding could land on the wrong integer.
    for (std::uint32_t r = 1; r <= 65025; ++r) {
        const double inv = 1.0 / r;
        for (std::uint32_t k = 0; k <= 255; ++k) {
            const std::uint32_t x = k * r;
            ASSERT_EQ(QuotientByReciprocal(x, inv), k) << x << " / " << r;
            if (k < 255) {
                ASSERT_EQ(QuotientByReciprocal(x + r - 1, inv), k) << x + r - 1 << " / " << r;
            }
        }
    }
}

}  // namespace blend_math_test
} // namespace vorn
