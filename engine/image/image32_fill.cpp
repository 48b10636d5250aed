// Rectangle fills, the vertical gradient, checkerboards and flattening of
// the 32-bit image.
#include "engine/image/image32.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_math.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/row_fill.h"
#include "engine/image/image_rows.h"
#include "engine/support/numeric.h"

#include <cstdint>

namespace vorn {
namespace {

TFillOp32 MakeFill(int mode, std::uint8_t opacity, TBpp32 colour)
{
    TFillOp32 op;
    op.mode = mode;
    op.opacity = opacity;
    op.value = colour;
    return op;
}

// The checker pattern: squares of period / 2 pixels; the square whose corner
// is the offset (taken modulo the period) gets colour A. The test is a
// bitwise AND with period - 1, which for a power of two is the remainder.
// A period below 1 has no squares; the operations refuse it.
class CheckerRule {
public:
    // The period must be at least 1 here, because both offsets are reduced modulo it. Period 8
    // gives half_ 4 and mask_ 7, and an offset of -3 becomes 5.
    CheckerRule(TBpp32 colourA, TBpp32 colourB, int period, int offsetX, int offsetY)
        : colourA_(colourA), colourB_(colourB), half_(period / 2), mask_(period - 1),
          hx_(PositiveMod(offsetX, period)), hy_(PositiveMod(offsetY, period))
    {
    }
    // With period 8 and hy_ 2, rows 2 to 5 give 0 to 3 and are true, and rows 6 to 9 give 4 to 7
    // and are false. Row 1 gives -1 & 7 = 7, also false, so the pattern continues above the
    // offset.
    bool RowFlag(int y) const { return ((y - hy_) & mask_) < half_; }
    TBpp32 Colour(bool rowFlag, int x) const
    {
        const bool colFlag = ((x - hx_) & mask_) < half_;
        // Equal flags give colour A and differing flags colour B, so diagonal neighbours match. At
        // period 1 half_ is 0, both flags are false and the whole area is colour A.
        return rowFlag != colFlag ? colourB_ : colourA_;
    }

private:
    TBpp32 colourA_;
    TBpp32 colourB_;
    int half_;
    int mask_;
    int hx_;
    int hy_;
};

// One pixel composited over an opaque (or not) background word.
TBpp32 FlattenPixel(TBpp32 pixel, TBpp32 background)
{
    const std::uint32_t a = ChA(pixel);
    if (a == 255)
        return pixel;
    // The background comes back with its own alpha, unlike the mix below, which writes alpha 255.
    if (a == 0)
        return background;
    // The two weights add up to 255, which keeps each channel within a byte. A channel of 200 at
    // alpha 128 over 100 gives (200 * 128 + 100 * 127) / 255, about 150.
    const std::uint32_t ia = 255 - a;
    return PackBgra(Div255(ChB(pixel) * a + ChB(background) * ia), Div255(ChG(pixel) * a + ChG(background) * ia),
                    Div255(ChR(pixel) * a + ChR(background) * ia), 255);
}

} // namespace

bool CImage32::FillRectOp(const TFillOp32& op, int x, int y, int w, int h)
{
    return ForEachClippedRow(*this, x, y, w, h,
                             [&op](TBpp32* row, int x0, int count, int) { FillRow32(op, row, x0, count); });
}

bool CImage32::FillOp(const TFillOp32& op)
{
    return FillRectOp(op, 0, 0, width, height);
}

bool CImage32::FillRectBlend(int x, int y, int w, int h, TBpp32 colour, std::uint8_t opacity)
{
    // Mode 1 is the fill that blends colour and keeps the destination alpha; FillRect uses mode 0
    // with opacity 255 to store the word.
    return FillRectOp(MakeFill(1, opacity, colour), x, y, w, h);
}

bool CImage32::FillBlend(TBpp32 colour, std::uint8_t opacity)
{
    return FillRectBlend(0, 0, width, height, colour, opacity);
}

bool CImage32::FillRect(int x, int y, int w, int h, TBpp32 colour)
{
    return FillRectOp(MakeFill(0, 255, colour), x, y, w, h);
}

void CImage32::FillVGradient(TBpp32 c0, TBpp32 c1)
{
    for (int i = 0; i < height; ++i) {
        // Each row starts again from c0, so rounding does not build up down the image, and the
        // result keeps c0's alpha.
        TBpp32 colour = c0;
        // With height 4 the opacities are 0, 63, 127 and 191. Since i stays below height, 255 is
        // not reached and the last row is not fully blended to c1. The 64-bit product keeps i *
        // 255 from overflowing on very tall images.
        BlendNormalKeepAlpha32(colour, c1, static_cast<std::uint8_t>(static_cast<std::int64_t>(i) * 255 / height));
        TBpp32* row = PixelPtrFast(0, i);
        for (int x = 0; x < width; ++x)
            row[x] = colour;
    }
}

bool CImage32::FillCheckerRect(int x, int y, int w, int h, TBpp32 colourA, TBpp32 colourB, int period, int offsetX,
                               int offsetY)
{
    // Tested before the rule is built, which needs a period of at least 1; the image stays
    // untouched.
    if (period < 1)
        return false;
    const CheckerRule checker(colourA, colourB, period, offsetX, offsetY);
    // rowY and i are image coordinates, not offsets into the rectangle, so adjoining rectangles
    // filled with the same arguments join without a seam.
    return ForEachClippedRow(*this, x, y, w, h, [&checker](TBpp32* row, int x0, int count, int rowY) {
        // The row flag is the same across the run, so it is worked out once per row.
        const bool rowFlag = checker.RowFlag(rowY);
        for (int i = x0; i < x0 + count; ++i)
            row[i] = checker.Colour(rowFlag, i);
    });
}

bool CImage32::FillChecker(TBpp32 colourA, TBpp32 colourB, int period)
{
    return FillCheckerRect(0, 0, width, height, colourA, colourB, period, 0, 0);
}

bool CImage32::FillCheckerOffset(TBpp32 colourA, TBpp32 colourB, int period, int offsetX, int offsetY)
{
    return FillCheckerRect(0, 0, width, height, colourA, colourB, period, offsetX, offsetY);
}

bool CImage32::FlattenOnColorRect(int x, int y, int w, int h, TBpp32 colour)
{
    return ForEachClippedRow(*this, x, y, w, h, [colour](TBpp32* row, int x0, int count, int) {
        for (int i = x0; i < x0 + count; ++i)
            row[i] = FlattenPixel(row[i], colour);
    });
}

bool CImage32::FlattenOnColor(TBpp32 colour)
{
    return FlattenOnColorRect(0, 0, width, height, colour);
}

bool CImage32::FlattenOnCheckerRect(int x, int y, int w, int h, TBpp32 colourA, TBpp32 colourB, int period,
                                    int offsetX, int offsetY)
{
    if (period < 1)
        return false;
    const CheckerRule checker(colourA, colourB, period, offsetX, offsetY);
    // Uses the same rule and coordinates as FillCheckerRect, so the squares seen through the
    // pixels line up with a checkerboard filled with the same period and offsets.
    return ForEachClippedRow(*this, x, y, w, h, [&checker](TBpp32* row, int x0, int count, int rowY) {
        const bool rowFlag = checker.RowFlag(rowY);
        for (int i = x0; i < x0 + count; ++i)
            row[i] = FlattenPixel(row[i], checker.Colour(rowFlag, i));
    });
}

bool CImage32::FlattenOnChecker(TBpp32 colourA, TBpp32 colourB, int period)
{
    return FlattenOnCheckerRect(0, 0, width, height, colourA, colourB, period, 0, 0);
}

bool CImage32::FlattenOnCheckerOffset(TBpp32 colourA, TBpp32 colourB, int period, int offsetX, int offsetY)
{
    return FlattenOnCheckerRect(0, 0, width, height, colourA, colourB, period, offsetX, offsetY);
}

} // namespace vorn
