#pragma once
// Byte views of the 8-bit and 1-bit tiled stores for the morphology: every
// pixel is handled as a byte (a 1-bit pixel as 0 or 255), read from tiles or
// fills into flat buffers and written back tile by tile. Included by the
// morphology sources only.
#include "engine/image/image1.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vorn::morph {

template <class T>
struct TByteStore;

template <>
struct TByteStore<CImage8> {
    static std::uint8_t FillByte(TBpp8 fill) { return fill; }
    static TBpp8 FillOf(std::uint8_t byte) { return byte; }
    static void Read(const CImage8& tile, int y, int x, int count, std::uint8_t* out)
    {
        std::memcpy(out, TTiledTraits<CImage8>::TileRow(tile, y) + x, static_cast<std::size_t>(count));
    }
    // A whole tile row of 128 bytes.
    static void WriteRow(CImage8& tile, int y, const std::uint8_t* in)
    {
        std::memcpy(TTiledTraits<CImage8>::TileRow(tile, y), in, kTileSize);
    }
};

template <>
struct TByteStore<CImage1> {
    static std::uint8_t FillByte(TBpp1 fill) { return (fill & 1) ? 255 : 0; }
    static TBpp1 FillOf(std::uint8_t byte) { return byte >= 128 ? 1 : 0; }
    static void Read(const CImage1& tile, int y, int x, int count, std::uint8_t* out)
    {
        const TBpp1* row = TTiledTraits<CImage1>::TileRow(tile, y);
        for (int i = 0; i < count; ++i) {
            const int p = x + i;
            out[i] = ((row[p >> 3] >> (p & 7)) & 1) ? 255 : 0;
        }
    }
    static void WriteRow(CImage1& tile, int y, const std::uint8_t* in)
    {
        TBpp1* row = TTiledTraits<CImage1>::TileRow(tile, y);
        for (int b = 0; b < kTileSize / 8; ++b) {
            std::uint8_t v = 0;
            for (int bit = 0; bit < 8; ++bit)
                v |= static_cast<std::uint8_t>((in[b * 8 + bit] >= 128 ? 1 : 0) << bit);
            row[b] = v;
        }
    }
};

// Pixels [x0, x1) of row y as bytes; positions outside the image (any x
// outside [0, width), or a row outside [0, height)) read as `outside`.
template <class T>
void ReadSpan(const TiledImage<T>& image, int y, int x0, int x1, std::uint8_t outside, std::uint8_t* out)
{
    using Store = TByteStore<T>;
    if (y < 0 || y >= image.height) {
        std::memset(out, outside, static_cast<std::size_t>(x1 - x0));
        return;
    }
    int x = x0;
    const int inStart = std::min(std::max(x0, 0), x1);
    const int inEnd = std::max(std::min(x1, image.width), inStart);
    if (inStart > x) {
        std::memset(out, outside, static_cast<std::size_t>(inStart - x));
        out += inStart - x;
        x = inStart;
    }
    const int row = y >> kTileShift;
    while (x < inEnd) {
        const int col = x >> kTileShift;
        const int end = std::min(inEnd, (col + 1) << kTileShift);
        const int n = end - x;
        if (const T* tile = image.FindTile(col, row))
            Store::Read(*tile, y & (kTileSize - 1), x & (kTileSize - 1), n, out);
        else
            std::memset(out, Store::FillByte(image.TileFill(col, row)), static_cast<std::size_t>(n));
        out += n;
        x = end;
    }
    if (x1 > x)
        std::memset(out, outside, static_cast<std::size_t>(x1 - x));
}

// dst becomes the pixelwise maximum of dst and src (the same size); tiles
// that come out uniform are compacted.
void MaxTiles(TiledImage8& dst, const TiledImage8& src);

} // namespace vorn::morph
