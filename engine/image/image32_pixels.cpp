// Single-pixel reads and writes of the 32-bit image.
#include "engine/image/image32.h"

#include "engine/blend/average2x2.h"
#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_math.h"
#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"

namespace vorn {
void CImage32::BlendPixelOpaque(int x, int y, TBpp32 colour, std::uint8_t opacity)
{
    if (TBpp32* p = PixelPtr(x, y))
        BlendNormalKeepAlpha32(*p, colour, opacity);
}

void CImage32::AddPixel(int x, int y, TBpp32 colour, std::uint8_t opacity)
{
    if (TBpp32* p = PixelPtr(x, y))
        BlendAddKeepAlpha32(*p, colour, opacity);
}

void CImage32::BlendPixel(int x, int y, TBpp32 colour, std::uint8_t opacity)
{
    if (TBpp32* p = PixelPtr(x, y))
        BlendOverPixel32(*p, colour, opacity);
}

void CImage32::BlendPixelInside(int x, int y, TBpp32 colour, std::uint8_t opacity)
{
    TBpp32* p = PixelPtr(x, y);
    // The pointer is null outside the image, so it has to be tested before the alpha is read.
    if (p && ChA(*p) != 0)
        BlendNormalKeepAlpha32(*p, colour, opacity);
}

void CImage32::PlotSubpixel(int fixedX, int fixedY, TBpp32 colour)
{
    // The shift rounds down, also for negative positions: -0.5 is -32768 and gives px -1 with fx
    // 128, so column 0 still receives its share of a point just left of the image.
    const int px = fixedX >> 16;
    const int py = fixedY >> 16;
    // Keeps the top 8 of the 16 fraction bits; 1.5 gives px 1 and fx 128.
    const std::uint32_t fx = (static_cast<std::uint32_t>(fixedX) >> 8) & 255;
    const std::uint32_t fy = (static_cast<std::uint32_t>(fixedY) >> 8) & 255;
    // Each weight is floor(product / 255); the products stay within 65025.
    BlendPixelOpaque(px, py, colour, static_cast<std::uint8_t>((255 - fx) * (255 - fy) / 255));
    // Neighbours outside the image are skipped one by one in BlendPixelOpaque. Because the weights
    // are floored, they can add up to less than 255: fx = fy = 128 gives 63, 63, 63 and 64.
    BlendPixelOpaque(px + 1, py, colour, static_cast<std::uint8_t>(fx * (255 - fy) / 255));
    BlendPixelOpaque(px, py + 1, colour, static_cast<std::uint8_t>((255 - fx) * fy / 255));
    BlendPixelOpaque(px + 1, py + 1, colour, static_cast<std::uint8_t>(fx * fy / 255));
}

TBpp32 CImage32::GetPixelClean(int x, int y) const
{
    const TBpp32 c = GetPixel(x, y);
    return ChA(c) == 0 ? 0 : c;
}

int CImage32::GetLuminance(int x, int y) const
{
    const TBpp32* p = ConstPixelPtr(x, y);
    return p ? Luminance(reinterpret_cast<const std::uint8_t*>(p)) : 0;
}

TBpp32 CImage32::GetPixelWrapped(int x, int y) const
{
    // Needs a width and height of at least 1, as both serve as divisors. At width 10, x = -1 reads
    // column 9.
    return Data()[Offset(PositiveMod(x, width), PositiveMod(y, height))];
}

TBpp32 CImage32::Average2x2(int x, int y) const
{
    if (x < 0 || y < 0 || x + 1 >= width || y + 1 >= height)
        return 0;
    return Average2x2Fast(x, y);
}

TBpp32 CImage32::Average2x2Fast(int x, int y) const
{
    // Nothing is tested here, so the caller must keep x + 1 and y + 1 inside; width is the step to
    // the second row.
    return Average2x2Weighted32(Data() + Offset(x, y), width);
}

bool CImage32::Get2x2(int x, int y, TBpp32& outTopLeft, TBpp32& outTopRight, TBpp32& outBottomLeft,
                      TBpp32& outBottomRight) const
{
    // -1 is let through because column or row 0 then still belongs to the block: x = -1 gives 0
    // for the left pair and column 0 for the right pair.
    if (y >= height || y < -1 || x >= width || x < -1)
        return false;
    outTopLeft = GetPixel(x, y);
    outTopRight = GetPixel(x + 1, y);
    outBottomLeft = GetPixel(x, y + 1);
    outBottomRight = GetPixel(x + 1, y + 1);
    return true;
}

void CImage32::Get2x2Fast(int x, int y, TBpp32& outTopLeft, TBpp32& outTopRight, TBpp32& outBottomLeft,
                          TBpp32& outBottomRight) const
{
    const TBpp32* top = ConstPixelPtrFast(x, y);
    // Rows lie width words apart. In the last column top[1] would be the first pixel of the next
    // row, so x + 1 must be below width and y + 1 below height.
    const TBpp32* bottom = top + width;
    outTopLeft = top[0];
    outTopRight = top[1];
    outBottomLeft = bottom[0];
    outBottomRight = bottom[1];
}

} // namespace vorn
