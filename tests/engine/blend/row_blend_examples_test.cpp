// Worked examples of the row functions: the values here follow by hand from
// the mode descriptions, so they pin the arithmetic independently of the
// per-pixel rules of the cell walk.
#include "engine/blend/blend_math.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace row_blend_examples_test {

TBpp32 Blend32(int mode, std::uint8_t op, TBpp32 s, TBpp32 d)
{
    TPaintOp32 rec;
    rec.mode = static_cast<EPaintMode>(mode);
    rec.opacity = op;
    BlendRow32To32(rec, &s, 0, &d, 0, 1);
    return d;
}

TBpp32 Cover8(int mode, std::uint8_t op, std::uint8_t v, TBpp32 d, TBpp32 colour)
{
    TPaintOp32 rec;
    rec.mode = static_cast<EPaintMode>(mode);
    rec.opacity = op;
    rec.coverageColour = colour;
    BlendRow8To32(rec, &v, 0, &d, 0, 1);
    return d;
}

TEST(PaintOp_Record, DefaultsAndEmptySourceTest)
{
    const TPaintOp32 op32;
    EXPECT_EQ(static_cast<int>(op32.mode), 0);
    EXPECT_EQ(op32.opacity, 255);
    EXPECT_EQ(op32.colour, 0u);
    EXPECT_EQ(op32.coverageColour, 0u);
    EXPECT_EQ(op32.selectTolerance, 1);
    EXPECT_FALSE(op32.subPixelOffset);
    EXPECT_EQ(op32.workerSlot, -1);
    EXPECT_TRUE(op32.changedRect.IsNull());
    const TPaintOp64 op64;
    EXPECT_EQ(op64.opacity, 0xffff);
    const TFillOp16 fill16;
    EXPECT_EQ(fill16.opacity, 0xffff);
    EXPECT_EQ(TFillOp8().opacity, 255);
    for (int mode = -5; mode <= 70; ++mode) {
        const bool combinesEmpty = mode == 0 || mode == 5 || mode == 27 || mode == 31;
        EXPECT_EQ(SkipsEmptySource(static_cast<EPaintMode>(mode)), !combinesEmpty) << mode;
    }
    // A default record copies, zero pixels included.
    const std::vector<TBpp32> src = {0, 0x00ffffffu, 0x80123456u, 0xffffffffu};
    std::vector<TBpp32> dst(4, 0xdeadbeefu);
    BlendRow32To32(op32, src.data(), 0, dst.data(), 0, 4);
    EXPECT_EQ(dst, src);
}

TEST(RowBlend_32To32, NormalOverAndEraseExamples)
{
    // Onto a transparent pixel at half opacity the colour comes through and
    // the alpha is F(sA x 128).
    EXPECT_EQ(Blend32(39, 128, 0xc0102030u, 0x00ffffffu), 0x60102030u);
    EXPECT_EQ(Blend32(39, 77, 0x00102030u, 0x00ffffffu), 0x00ffffffu);
    // Onto an opaque pixel the alpha stays and the colour mixes by F(sA x op).
    const TBpp32 mixed = Blend32(39, 255, 0x80ff0000u, 0xff0000ffu);
    EXPECT_EQ(mixed, 0xff80007fu);
    // Erase: full strength clears the alpha and keeps the colour bytes.
    EXPECT_EQ(Blend32(30, 255, 0xff000000u, 0xff123456u), 0x00123456u);
    EXPECT_EQ(Blend32(30, 255, 0x40000000u, 0xff123456u), 0xbf123456u);
    EXPECT_EQ(Blend32(31, 255, 0x00000000u, 0xff123456u), 0x00123456u);
    EXPECT_EQ(Cover8(30, 255, 255, 0xff123456u, 0xff000000u), 0u) << "coverage rows zero the whole pixel";
    TPaintOp32 rec;
    rec.mode = EPaintMode::kErase;
    const std::uint16_t full = 0xffff;
    TBpp32 d = 0xff123456u;
    BlendRow16To32(rec, &full, 0, &d, 0, 1);
    EXPECT_EQ(d, 0u);
}

TEST(RowBlend_32To32, AddSkipsOnlyZeroWordsAndInverseInverts)
{
    // A transparent source with colour bits reaches the add kernel, whose
    // weight is then 0: nothing changes either way, but the word test holds.
    EXPECT_EQ(Blend32(7, 255, 0x00ffffffu, 0xff102030u), 0xff102030u);
    EXPECT_EQ(Blend32(7, 255, 0xff010101u, 0xff102030u), 0xff112131u);
    for (const TBpp32 d : {0xff000000u, 0xff80ff01u, 0x40123456u}) {
        EXPECT_EQ(Blend32(12, 255, 0xff000000u, d), d ^ 0x00ffffffu);
        EXPECT_EQ(Blend32(12, 255, 0xffffffffu, d), d);
    }
}

TEST(RowBlend_Coverage, CoverageModesExamples)
{
    // Mode 27 paints the whole coverage colour where coverage is 0, nothing
    // where it is full.
    EXPECT_EQ(Cover8(27, 255, 0, 0x00000000u, 0x80336699u), 0x80336699u);
    EXPECT_EQ(Cover8(27, 255, 255, 0x00000000u, 0x80336699u), 0u);
    // Mode 32 at full strength moves channels by 127 toward the far half.
    EXPECT_EQ(Cover8(32, 255, 255, 0x007f80ffu, 0xff000000u), 0x7ffe0180u);
    // Coverage colour 0 means opaque black in the 8-bit coverage row only.
    EXPECT_EQ(Cover8(39, 255, 255, 0xffffffffu, 0), 0xff000000u);
    TPaintOp32 rec;
    rec.mode = EPaintMode::kNormal;
    const std::uint16_t q = 0xffff;
    TBpp32 d = 0xffffffffu;
    BlendRow16To32(rec, &q, 0, &d, 0, 1);
    EXPECT_EQ(d, 0xff000000u) << "the 16-bit row paints the value 0 itself (alpha forced by full coverage)";
    d = 0x80ffffffu;
    rec.mode = EPaintMode::kColourNormal;
    const std::uint8_t bit = 1;
    BlendRow1To32(rec, &bit, 0, &d, 0, 1);
    EXPECT_EQ(d, 0x80ffffffu) << "a transparent coverage colour changes nothing";
}

TEST(RowBlend_1To32, InvertAndTransparentDestinations)
{
    TPaintOp32 rec;
    rec.mode = EPaintMode::kXor;
    const std::uint8_t bits = 0x01;
    TBpp32 d = 0xff000000u;
    BlendRow1To32(rec, &bits, 0, &d, 0, 1);
    EXPECT_EQ(d, 0x00ffffffu);
    // Under a set bit over a transparent pixel mode 42 runs the add kernel,
    // mode 54 writes the colour with A = op.
    rec.coverageColour = 0xff204060u;
    rec.opacity = 200;
    rec.mode = EPaintMode::kAdd;
    TBpp32 add = 0;
    BlendRow1To32(rec, &bits, 0, &add, 0, 1);
    EXPECT_EQ(add >> 24, 200u);
    rec.mode = EPaintMode::kHue;
    TBpp32 hue = 0;
    BlendRow1To32(rec, &bits, 0, &hue, 0, 1);
    EXPECT_EQ(hue, 0xc8204060u);
}

TEST(RowBlend_Masked, ZeroOpacityChangesNothingEvenWhenCopying)
{
    TPaintOp32 rec;
    rec.mode = EPaintMode::kCopy;
    rec.opacity = 0;
    const TBpp32 s = 0xff00ff00u;
    const std::uint8_t m = 255;
    TBpp32 d = 0x12345678u;
    BlendRowMasked32To32(rec, &s, 0, &d, 0, 1, &m);
    EXPECT_EQ(d, 0x12345678u);
    rec.opacity = 255;
    BlendRowMasked32To32(rec, &s, 0, &d, 0, 1, &m);
    EXPECT_EQ(d, s);
}

TEST(RowBlend_32To8, SelectionByColourWithToleranceOne)
{
    TPaintOp8 rec;
    rec.mode = EPaintMode::kSelectByColour;
    rec.selectColour = 0xff336699u;
    const std::vector<TBpp32> src = {0xff336699u, 0xfe336699u, 0xff336698u, 0xff346699u, 0x00336699u};
    std::vector<std::uint8_t> dst(src.size(), 7);
    BlendRow32To8(rec, src.data(), 0, dst.data(), 0, static_cast<int>(src.size()));
    EXPECT_EQ(dst, (std::vector<std::uint8_t>{0, 255, 255, 255, 255}));
    // With a tolerance, colours close over white count as equal.
    rec.selectTolerance = 4;
    BlendRow32To8(rec, src.data(), 0, dst.data(), 0, static_cast<int>(src.size()));
    EXPECT_EQ(dst, (std::vector<std::uint8_t>{0, 0, 0, 0, 255}));
}

TEST(RowBlend_64, OpaqueBytesStayOpaqueAtSixteenBits)
{
    // Bytes widen by 257: an opaque 32-bit source fully covers a 64-bit pixel
    // and narrows back to the same bytes.
    TPaintOp64 rec;
    rec.mode = EPaintMode::kCopy;
    const TBpp32 s = 0xff80ff01u;
    TBpp64 d = 0;
    BlendRow32To64(rec, &s, 0, &d, 0, 1);
    EXPECT_EQ(d, Pack16(0x0101, 0xffff, 0x8080, 0xffff));
    TPaintOp32 back;
    TBpp32 n = 0;
    BlendRow64To32(back, &d, 0, &n, 0, 1);
    EXPECT_EQ(n, s);
    rec.mode = EPaintMode::kNormal;
    TBpp64 under = Pack16(0xffff, 0xffff, 0xffff, 0x8000);
    BlendRow32To64(rec, &s, 0, &under, 0, 1);
    EXPECT_EQ(Ch16(under, 3), 0xffffu);
    EXPECT_EQ(Ch16(under, 0), 0x0101u);
    // Coverage 254 limits alpha to 254 x 257, the 16-bit value of byte 254.
    rec.mode = EPaintMode::kLimitAlpha;
    const std::uint8_t v = 254;
    TBpp64 limited = Pack16(0, 0, 0, 0xffff);
    BlendRow8To64(rec, &v, 0, &limited, 0, 1);
    EXPECT_EQ(Ch16(limited, 3), 254u * 257u);
}

}  // namespace row_blend_examples_test
} // namespace vorn
