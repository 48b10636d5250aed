/*
 * Writes single pixels of a source of 32, 8 or 1 bits into plain and tiled images. The 32-bit
 * writers turn their input into a colour with alpha and an opacity and hand both to the
 * destination's BlendPixel; the 8-bit ones mix toward 255, and the 1-bit ones only set pixels. The
 * AA forms also take a coverage, which scales the opacity or value, or decides at 128 whether a
 * 1-bit source pixel counts.
 */
#include "engine/compose/tiled_pixel_write.h"

#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"

namespace vorn {
namespace {

// Replaces the pen colour's own alpha: 0x80112233 with alpha 0x40 gives 0x40112233. alpha must not
// exceed 255, as the shift drops higher bits.
constexpr TBpp32 WithPenAlpha(const TMapPen& pen, std::uint32_t alpha)
{
    return (pen.colour & 0x00ffffffu) | (alpha << 24);
}

} // namespace

void PlotPixel32(CImage32& dst, int x, int y, TBpp32 colour, const TMapPen& pen)
{
    dst.BlendPixel(x, y, colour, pen.opacity);
}

void PlotCoverage32(CImage32& dst, int x, int y, std::uint8_t value, const TMapPen& pen)
{
    dst.BlendPixel(x, y, WithPenAlpha(pen, value), pen.opacity);
}

void PlotBit32(CImage32& dst, int x, int y, std::uint8_t value, const TMapPen& pen)
{
    dst.BlendPixel(x, y, WithPenAlpha(pen, (value & 1) ? 255u : 0u), pen.opacity);
}

void PlotPixel32AA(CImage32& dst, int x, int y, TBpp32 colour, std::uint8_t coverage, const TMapPen& pen)
{
    dst.BlendPixel(x, y, colour, Mul255(coverage, pen.opacity));
}

void PlotCoverage32AA(CImage32& dst, int x, int y, std::uint8_t value, std::uint8_t coverage, const TMapPen& pen)
{
    dst.BlendPixel(x, y, WithPenAlpha(pen, value), Mul255(coverage, pen.opacity));
}

void PlotBit32AA(CImage32& dst, int x, int y, std::uint8_t value, std::uint8_t coverage, const TMapPen& pen)
{
    // Coverage works twice here: 127 drops the pixel, while 128 passes and then still scales the
    // opacity, to about half.
    if (coverage < 128)
        return;
    dst.BlendPixel(x, y, WithPenAlpha(pen, (value & 1) ? 255u : 0u), Mul255(coverage, pen.opacity));
}

void BlendPixelTiled32(TiledImage<CImage32>& dst, int x, int y, TBpp32 colour, const TMapPen& pen)
{
    dst.BlendPixel(x, y, colour, pen.opacity);
}

void BlendPixelTiled32AA(TiledImage<CImage32>& dst, int x, int y, TBpp32 colour, std::uint8_t coverage,
                         const TMapPen& pen)
{
    dst.BlendPixel(x, y, colour, Mul255(coverage, pen.opacity));
}

void BlendPixelTiled8(TiledImage<CImage8>& dst, int x, int y, std::uint8_t value, const TMapPen& pen)
{
    // MixPixel toward 255: a position already reading 255 needs no tile.
    dst.MixPixel(x, y, 255, Scale255(value, pen.opacity));
}

void BlendPixelTiled8AA(TiledImage<CImage8>& dst, int x, int y, std::uint8_t value, std::uint8_t coverage,
                        const TMapPen& pen)
{
    dst.MixPixel(x, y, 255, Scale255(Scale255(value, pen.opacity), coverage));
}

void SetPixelTiled1(TiledImage<CImage1>& dst, int x, int y, std::uint8_t value)
{
    // A clear bit leaves the destination as it is, so this can add pixels but not erase them.
    if (value & 1)
        dst.SetPixel(x, y, 1);
}

void SetPixelTiled1AA(TiledImage<CImage1>& dst, int x, int y, std::uint8_t value, std::uint8_t coverage)
{
    if (coverage >= 128)
        SetPixelTiled1(dst, x, y, value);
}

} // namespace vorn
