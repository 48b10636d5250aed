#pragma once
// What differs between the pixel kinds of a tiled store, in one table: how a
// tile row is addressed, how an absent tile reads into a row segment, when a
// segment counts as zero, and how a tile is filled, copied and tested. A
// segment is the part of a row buffer that belongs to one tile column: 128
// pixels, or 16 packed bytes for 1-bit stores (bit x & 7 of byte x >> 3,
// least significant bit leftmost).
#include "engine/image/image1.h"
#include "engine/image/image16.h"
#include "engine/image/image32.h"
#include "engine/image/image64.h"
#include "engine/image/image8.h"

#include <algorithm>
#include <cstring>

namespace vorn {

inline constexpr int kTileSize = 128;
inline constexpr int kTileShift = 7;

// Pixels of the typed tiles (8, 16, 32 and 64 bits): one element per pixel.
template <class TTile, class TPixel>
struct TTiledElementTraits {
    using Tile = TTile;
    using Pixel = TPixel;
    static constexpr int kSegmentElements = kTileSize;

    // Element index of pixel x inside a row buffer.
    static constexpr int ElementOf(int x) { return x; }
    static Pixel* TileRow(Tile& tile, int y) { return tile.Data() + static_cast<std::ptrdiff_t>(y) * kTileSize; }
    static const Pixel* TileRow(const Tile& tile, int y)
    {
        return tile.Data() + static_cast<std::ptrdiff_t>(y) * kTileSize;
    }
    // What a position with fill value f reads as.
    static constexpr Pixel ReadFill(Pixel f) { return f; }
    static void FillSegment(Pixel* segment, Pixel f) { std::fill(segment, segment + kSegmentElements, f); }
    // Segments side by side that read as one fill value; a clear run (the
    // common one, around sparse content) is one memset.
    static void FillSegments(Pixel* first, int segments, Pixel f)
    {
        const std::size_t elements = static_cast<std::size_t>(segments) * kSegmentElements;
        if (f == Pixel{})
            std::memset(first, 0, elements * sizeof(Pixel));
        else
            std::fill(first, first + elements, f);
    }
    // No early exit: a segment that does equal the fill (the common case
    // when a sparse row is written back) is compared in vector lanes.
    static bool SegmentEquals(const Pixel* segment, Pixel f)
    {
        Pixel differs = 0;
        for (int i = 0; i < kSegmentElements; ++i)
            differs |= static_cast<Pixel>(segment[i] ^ f);
        return differs == 0;
    }
    static void FillTile(Tile& tile, Pixel f) { tile.Fill(f); }
    static Pixel GetTilePixel(const Tile& tile, int x, int y) { return TileRow(tile, y)[x]; }
    static void SetTilePixel(Tile& tile, int x, int y, Pixel v) { tile.SetPixelFast(x, y, v); }
    static bool IsUniformGet(const Tile& tile, Pixel& outValue) { return tile.IsUniformGet(outValue); }
};

template <class TTile>
struct TTiledTraits;

template <>
struct TTiledTraits<CImage8> : TTiledElementTraits<CImage8, TBpp8> {
    static void FillTile(Tile& tile, Pixel f) { (void)tile.Fill(f); }
};
template <>
struct TTiledTraits<CImage16> : TTiledElementTraits<CImage16, TBpp16> {};
template <>
struct TTiledTraits<CImage32> : TTiledElementTraits<CImage32, TBpp32> {};
template <>
struct TTiledTraits<CImage64> : TTiledElementTraits<CImage64, TBpp64> {};

// 1-bit stores: fill values and single pixels are bytes holding the pixel in
// bit 0; rows and segments are packed.
template <>
struct TTiledTraits<CImage1> {
    using Tile = CImage1;
    using Pixel = TBpp1;
    static constexpr int kSegmentElements = kTileSize / 8;

    static constexpr int ElementOf(int x) { return x >> 3; }
    static Pixel* TileRow(Tile& tile, int y) { return tile.Row(y); }
    static const Pixel* TileRow(const Tile& tile, int y) { return tile.Row(y); }
    static constexpr Pixel ReadFill(Pixel f) { return static_cast<Pixel>(f & 1); }
    static constexpr Pixel FillByte(Pixel f) { return (f & 1) ? 0xff : 0x00; }
    static void FillSegment(Pixel* segment, Pixel f) { std::memset(segment, FillByte(f), kSegmentElements); }
    static void FillSegments(Pixel* first, int segments, Pixel f)
    {
        std::memset(first, FillByte(f), static_cast<std::size_t>(segments) * kSegmentElements);
    }
    static bool SegmentEquals(const Pixel* segment, Pixel f)
    {
        const Pixel b = FillByte(f);
        for (int i = 0; i < kSegmentElements; ++i)
            if (segment[i] != b)
                return false;
        return true;
    }
    static void FillTile(Tile& tile, Pixel f) { (void)tile.Fill(f & 1); }
    static Pixel GetTilePixel(const Tile& tile, int x, int y)
    {
        return static_cast<Pixel>((tile.Row(y)[x >> 3] >> (x & 7)) & 1);
    }
    static void SetTilePixel(Tile& tile, int x, int y, Pixel v) { tile.SetPixelFast(x, y, v & 1); }
    static bool IsUniformGet(const Tile& tile, Pixel& outValue)
    {
        int bit = 0;
        const bool uniform = tile.IsUniformGet(bit);
        outValue = static_cast<Pixel>(bit);
        return uniform;
    }
};

} // namespace vorn
