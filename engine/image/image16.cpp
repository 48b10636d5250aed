/*
 * Writes and reads single values and fills rectangles of the 16-bit image. The rectangle fills run
 * through ForEachClippedRow, which hands a lambda a row pointer, a first column and a count. Plain
 * fills pass through FillRectOp to FillRow16, while blend fills loop over BlendValue16.
 * Whole-image forms only supply the full bounds.
 */
#include "engine/image/image16.h"

#include "engine/blend/average2x2.h"
#include "engine/blend/blend_math.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/row_fill.h"
#include "engine/blend/value_kernels.h"
#include "engine/image/image_rows.h"

namespace vorn {
namespace {

TFillOp16 MakeFill(TBpp16 value)
{
    TFillOp16 op;
    op.mode = kFillSet;
    op.opacity = 0xffff;
    op.value = value;
    return op;
}

} // namespace

void CImage16::BlendPixel(int x, int y, TBpp16 value, std::uint16_t opacity)
{
    if (TBpp16* p = PixelPtr(x, y))
        BlendValue16(*p, value, opacity);
}

TBpp16 CImage16::Average2x2(int x, int y) const
{
    // The block also reads column x + 1 and row y + 1, so the last column and row give 0: with
    // width 4, x = 3 fails on 4 >= 4.
    if (x < 0 || y < 0 || x + 1 >= width || y + 1 >= height)
        return 0;
    return Average2x2Fast(x, y);
}

TBpp16 CImage16::Average2x2Fast(int x, int y) const
{
    return Average2x2_16(ConstPixelPtrFast(x, y), width);
}

bool CImage16::FillRectOp(const TFillOp16& op, int x, int y, int w, int h)
{
    return ForEachClippedRow(*this, x, y, w, h,
                             [&op](TBpp16* row, int x0, int count, int) { FillRow16(op, row, x0, count); });
}

bool CImage16::FillOp(const TFillOp16& op)
{
    return FillRectOp(op, 0, 0, width, height);
}

// The 16-bit row fill only sets, so the blend fills blend each value with the
// value kernel.
bool CImage16::FillRectBlend(int x, int y, int w, int h, TBpp16 value, std::uint8_t opacity)
{
    // Widened once, before the row walk; byte 255 becomes 65535, so full opacity stays full.
    const std::uint16_t op = static_cast<std::uint16_t>(Widen8To16(opacity));
    return ForEachClippedRow(*this, x, y, w, h, [value, op](TBpp16* row, int x0, int count, int) {
        for (int i = x0; i < x0 + count; ++i)
            BlendValue16(row[i], value, op);
    });
}

bool CImage16::FillBlend(TBpp16 value, std::uint8_t opacity)
{
    return FillRectBlend(0, 0, width, height, value, opacity);
}

bool CImage16::FillRect(int x, int y, int w, int h, TBpp16 value)
{
    return FillRectOp(MakeFill(value), x, y, w, h);
}

} // namespace vorn
