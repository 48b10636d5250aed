#include "engine/blend/blend_kernels.h"
#include "engine/blend/row_fill.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace row_fill_test {

std::vector<std::uint8_t> SpanAA8(double x0, double x1, int n = 8, std::uint8_t op = 255)
{
    TFillOp8 rec;
    rec.value = 255;
    rec.opacity = op;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(n), 0);
    FillSpanAA8(rec, row.data(), n, x0, x1);
    return row;
}

TEST(RowFill_SpanAA, EndWeightsFollowTheCoveredFractions)
{
    EXPECT_EQ(SpanAA8(2.25, 5.5), (std::vector<std::uint8_t>{0, 0, 192, 255, 255, 127, 0, 0}));
    EXPECT_EQ(SpanAA8(5.5, 2.25), SpanAA8(2.25, 5.5)) << "ends in either order";
    EXPECT_EQ(SpanAA8(2.25, 2.75), (std::vector<std::uint8_t>{0, 0, 127, 0, 0, 0, 0, 0}));
    EXPECT_EQ(SpanAA8(-3, -0.5), std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(SpanAA8(8, 9), std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(SpanAA8(6.5, 20), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 128, 255}));
    // An end beyond the row covers the last pixel to its right edge, also
    // when that pixel is the only one (its own fraction, not the end's).
    EXPECT_EQ(SpanAA8(7.5, 9.2), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 128}));
}

TEST(RowFill_SpanAA, NegativeStartNeverWeighsAbove255)
{
    // A start just left of the row covers pixel 0 completely; its fractional
    // part must not raise the weight above full.
    for (const double x0 : {-0.9, -0.5, -0.01, -1.5, -1e9}) {
        const auto row = SpanAA8(x0, 3.5, 8, 200);
        EXPECT_EQ(row[0], 200) << x0;
        EXPECT_EQ(row[3], 200 * 127 / 255) << x0;
        const auto single = SpanAA8(x0, 0.75, 8, 255);
        EXPECT_EQ(single[0], 191) << "one-pixel run: covered from 0 to 0.75";
    }
    TFillOp32 rec;
    rec.value = 0xff0000ffu;
    std::vector<TBpp32> row(4, 0xffffffffu);
    FillSpanAA32(rec, row.data(), 4, -0.5, 1.5);
    EXPECT_EQ(row[0], 0xff0000ffu);
    EXPECT_EQ(row[1], 0xff8080ffu);
    EXPECT_EQ(row[2], 0xffffffffu);
}

TEST(RowFill_SpanAA, ThirtyTwoBitSpanUsesColourOnlyOnOpaquePixels)
{
    TFillOp32 rec;
    rec.value = 0x80ff0000u;
    std::vector<TBpp32> row = {0xff0000ffu, 0x000000ffu, 0xff0000ffu};
    FillSpanAA32(rec, row.data(), 3, 0, 2.5);
    TBpp32 a = 0xff0000ffu, b = 0x000000ffu, c = 0xff0000ffu;
    BlendNormalKeepAlpha32(a, 0x80ff0000u, 255);
    BlendNormal32(b, 0x80ff0000u, 255);
    BlendNormalKeepAlpha32(c, 0x80ff0000u, 127);
    EXPECT_EQ(row, (std::vector<TBpp32>{a, b, c}));
}

TEST(RowFill_Rows, ModesOfEachDepth)
{
    TFillOp32 f32;
    f32.value = 0x80ff0000u;
    std::vector<TBpp32> r32 = {0, 0xff0000ffu, 0x400000ffu, 0x11111111u};
    std::vector<TBpp32> want = r32;
    f32.mode = kFillOver;
    f32.opacity = 128;
    FillRow32(f32, r32.data(), 0, 3);
    EXPECT_EQ(r32[0], 0x40ff0000u);
    BlendNormalKeepAlpha32(want[1], 0x80ff0000u, 128);
    BlendNormal32(want[2], 0x80ff0000u, 128);
    EXPECT_EQ(r32[1], want[1]);
    EXPECT_EQ(r32[2], want[2]);
    EXPECT_EQ(r32[3], 0x11111111u) << "outside the run";
    f32.mode = kFillSet;
    FillRow32(f32, r32.data(), 1, 2);
    EXPECT_EQ(r32[1], 0x80ff0000u);
    f32.mode = kFillAnd;
    FillRow32(f32, r32.data(), 0, 4);
    EXPECT_EQ(r32[3], 0x11111111u) << "undefined fill modes leave the row";

    TFillOp8 f8;
    f8.value = 200;
    f8.opacity = 128;
    std::vector<std::uint8_t> r8 = {0, 100, 250};
    f8.mode = kFillMax;
    FillRow8(f8, r8.data(), 0, 3);
    EXPECT_EQ(r8, (std::vector<std::uint8_t>{100, 100, 250}));
    f8.mode = kFillOver;
    FillRow8(f8, r8.data(), 0, 3);
    EXPECT_EQ(r8, (std::vector<std::uint8_t>{150, 150, 224}));

    TFillOp64 f64;
    f64.value = Pack16(1, 2, 3, 0xffff);
    std::vector<TBpp64> r64(3, 0);
    FillRow64(f64, r64.data(), 0, 3);
    EXPECT_EQ(r64[2], f64.value);
    TFillOp16 f16;
    f16.value = 0xabcd;
    std::vector<std::uint16_t> r16(3, 0);
    FillRow16(f16, r16.data(), 1, 2);
    EXPECT_EQ(r16, (std::vector<std::uint16_t>{0, 0xabcd, 0xabcd}));
}

TEST(RowFill_Bits, FillRowAndSpanTouchOnlyTheirBits)
{
    TFillOp1 f;
    f.value = 1;
    std::vector<std::uint8_t> row = {0x00, 0x00, 0x00};
    FillRow1(f, row.data(), 3, 10);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0xf8, 0x1f, 0x00}));
    f.mode = kFillXor;
    FillRow1(f, row.data(), 0, 8);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0x07, 0x1f, 0x00}));
    f.mode = kFillAnd;
    f.value = 0;
    FillRow1(f, row.data(), 8, 2);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0x07, 0x1c, 0x00}));
    f.mode = kFillMax;
    FillRow1(f, row.data(), 0, 24);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0x07, 0x1c, 0x00}));

    TFillOp1 span;
    span.value = 1;
    std::vector<std::uint8_t> bits = {0, 0, 0};
    FillSpanRange1(span, bits.data(), 24, 9.5, 4.2);
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{0xf0, 0x03, 0x00})) << "trunc(5.3 + 1) = 6 bits from 4";
    FillSpanRange1(span, bits.data(), 24, -5, 30);
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{0xff, 0xff, 0xff})) << "clipped to the row";
    span.value = 0;
    FillSpanRange1(span, bits.data(), 24, -1e12, 1e12);
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(RowFill_Memory, RawFillsByValueWidth)
{
    std::vector<std::uint8_t> buf(11, 0x55);
    FillMemory1(buf.data(), 3, 1);
    FillMemory8(buf.data() + 3, 2, 0x1ab);
    EXPECT_EQ(buf[0], 0xff);
    EXPECT_EQ(buf[4], 0xab);
    FillMemory1(buf.data(), 1, 2);
    EXPECT_EQ(buf[0], 0x00);
    std::vector<std::uint16_t> w16(3, 7);
    FillMemory16(w16.data(), 5, 0x12345);
    EXPECT_EQ(w16, (std::vector<std::uint16_t>{0x2345, 0x2345, 7})) << "length / 2 values";
    std::vector<std::uint8_t> odd(5, 9);
    FillMemory16(odd.data(), 5, 0);
    EXPECT_EQ(odd, std::vector<std::uint8_t>(5, 0)) << "zero clears every byte";
    std::vector<std::uint32_t> w32(3, 7);
    FillMemory32(w32.data(), 11, 0xdeadbeef);
    EXPECT_EQ(w32, (std::vector<std::uint32_t>{0xdeadbeef, 0xdeadbeef, 7}));
    std::vector<std::uint64_t> w64(2, 7);
    FillMemory64(w64.data(), 8, 0x11223344, 0x55667788);
    EXPECT_EQ(w64, (std::vector<std::uint64_t>{0x5566778811223344ull, 7}));
}

// The wide fills against a word-by-word reference: every length across the
// unrolled and single-store steps and the word tail, from a start off any
// alignment, values of alike and of differing bytes; the bytes past the last
// whole word stay (zero alone clears them).
TEST(RowFill_Memory, WideFillsWriteWholeWordsOnly)
{
    const auto check = [](auto value, auto fill) {
        using T = decltype(value);
        for (std::size_t offset = 0; offset < 4; ++offset) {
            for (std::size_t bytes = 0; bytes <= 23 * sizeof(T) + 3; ++bytes) {
                std::vector<std::uint8_t> got(bytes + 8 + offset, 0x5a);
                std::vector<std::uint8_t> want = got;
                const std::size_t whole = value == 0 ? bytes : bytes / sizeof(T) * sizeof(T);
                for (std::size_t at = 0; at < whole; ++at)
                    want[offset + at] = static_cast<std::uint8_t>(value >> (8 * (at % sizeof(T))));
                fill(got.data() + offset, bytes);
                ASSERT_EQ(got, want) << sizeof(T) << "-byte value " << std::hex << +value << std::dec << ", " << bytes
                                     << " bytes at offset " << offset;
            }
        }
    };
    for (const std::uint32_t v : {0u, 0xffffffffu, 0x80808080u, 0xdeadbeefu, 0xff000000u, 0x00000001u})
        check(v, [v](void* p, std::size_t n) { FillMemory32(p, n, v); });
    for (const std::uint16_t v : {std::uint16_t{0}, std::uint16_t{0xffff}, std::uint16_t{0x1234}})
        check(v, [v](void* p, std::size_t n) { FillMemory16(p, n, v); });
    for (const std::uint64_t v : {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{0x1111111122222222}})
        check(v, [v](void* p, std::size_t n) {
            FillMemory64(p, n, static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32));
        });
}

}  // namespace row_fill_test
} // namespace vorn
