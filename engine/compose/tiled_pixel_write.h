#pragma once
// The pixel writers through which the templated quad and polygon drawers put
// one pixel into a plain 32-bit image or a 1-, 8- or 32-bit tiled store. The
// value is the source pixel the drawer read: a 32-bit colour, an 8-bit value,
// or a 1-bit value in bit 0 of a byte. The AA forms take an edge pixel's
// coverage 0..255 as well. Every writer does nothing outside its
// destination; the tiled ones make a tile only where the write can change
// what the position reads as, and drop the write when the tile cannot be
// made. Same threading as the destination's own pixel writes.
#include "engine/blend/blend_math.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage1;
class CImage8;
class CImage32;
template <class T>
class TiledImage;

// The pen handed to every writer.
struct TMapPen {
    TBpp32 colour = 0;          // painted for 8-bit and 1-bit sources
    std::uint8_t opacity = 255;
    int interpolation = 0;      // read by the quad drawers: 0 nearest, 1 bilinear, 2 bicubic
};

// a * b / 255 rounded down, for bytes.
constexpr std::uint8_t Mul255(int a, int b)
{
    return static_cast<std::uint8_t>(Div255(static_cast<std::uint32_t>(a * b)));
}
// Mul255, but exact when b is 255.
constexpr std::uint8_t Scale255(int a, int b)
{
    return b == 255 ? static_cast<std::uint8_t>(a) : Mul255(a, b);
}

// --- Plain 32-bit images (CImage32::BlendPixel) ----------------------------
void PlotPixel32(CImage32& dst, int x, int y, TBpp32 colour, const TMapPen& pen);
// The pen colour with alpha = value.
void PlotCoverage32(CImage32& dst, int x, int y, std::uint8_t value, const TMapPen& pen);
// The pen colour, opaque when bit 0 of value is set, else transparent.
void PlotBit32(CImage32& dst, int x, int y, std::uint8_t value, const TMapPen& pen);
// The same at opacity Mul255(coverage, pen opacity); the bit writer paints
// nothing below coverage 128.
void PlotPixel32AA(CImage32& dst, int x, int y, TBpp32 colour, std::uint8_t coverage, const TMapPen& pen);
void PlotCoverage32AA(CImage32& dst, int x, int y, std::uint8_t value, std::uint8_t coverage, const TMapPen& pen);
void PlotBit32AA(CImage32& dst, int x, int y, std::uint8_t value, std::uint8_t coverage, const TMapPen& pen);

// --- Tiled stores -------------------------------------------------------------
// The store's BlendPixel; an absent tile whose fill equals the colour stays
// absent whatever the opacity.
void BlendPixelTiled32(TiledImage<CImage32>& dst, int x, int y, TBpp32 colour, const TMapPen& pen);
void BlendPixelTiled32AA(TiledImage<CImage32>& dst, int x, int y, TBpp32 colour, std::uint8_t coverage,
                         const TMapPen& pen);
// Moves the pixel toward 255 with strength Scale255(value, pen opacity), so
// repeated writes accumulate coverage; an absent tile filled with 255 stays
// absent.
void BlendPixelTiled8(TiledImage<CImage8>& dst, int x, int y, std::uint8_t value, const TMapPen& pen);
void BlendPixelTiled8AA(TiledImage<CImage8>& dst, int x, int y, std::uint8_t value, std::uint8_t coverage,
                        const TMapPen& pen);
// Sets the pixel when bit 0 of value is set; never clears.
void SetPixelTiled1(TiledImage<CImage1>& dst, int x, int y, std::uint8_t value);
// Nothing below coverage 128.
void SetPixelTiled1AA(TiledImage<CImage1>& dst, int x, int y, std::uint8_t value, std::uint8_t coverage);

} // namespace vorn
