#pragma once
// An image record that keeps a tiled store together with its seven reduced
// levels, and the loaders that replace its content with a copy of a tiled
// store or a plain 1-, 8- or 32-bit image. Each loader sizes the store to the
// source, fills it, sizes every level from level 0 (each side
// trunc(side0 / 2^n), odd values rounded down, at least 1) and rebuilds the
// levels one from the other; it records the depth and a one-byte tag.
// Application thread.
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace vorn {

class CImage1;
class CImage8;
class CImage32;

template <class T>
struct TPyramidImage {
    int bitDepth = 0;
    std::uint8_t tag = 0;
    TiledImage<T> store;
    TTilePyramid<T, T> levels;

    TPyramidImage();
    ~TPyramidImage();
    TPyramidImage(const TPyramidImage&) = delete;
    TPyramidImage& operator=(const TPyramidImage&) = delete;
};

using TPyramidImage8 = TPyramidImage<CImage8>;
using TPyramidImage32 = TPyramidImage<CImage32>;

// Each returns 1. When an allocation fails the record keeps what could be
// made, as the tiled store's own rules leave it.
int LoadFromTiled8(TPyramidImage8& image, const TiledImage8& source, int tag);
int LoadFromTiled1(TPyramidImage8& image, const TiledImage1& source, int tag);
int LoadFromImage1(TPyramidImage8& image, const CImage1& source, int tag);
int LoadFromImage8(TPyramidImage8& image, const CImage8& source, int tag);
int LoadFromTiled32(TPyramidImage32& image, const TiledImage32& source, int tag);
int LoadFromImage32(TPyramidImage32& image, const CImage32& source, int tag);

} // namespace vorn
