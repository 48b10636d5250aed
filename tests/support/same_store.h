#pragma once
// How far a tiled store differs from a reference: its size, which positions
// hold a tile, every fill value and every pixel. A faster road must give the
// store the plain rule gives, not only the same pixels: a tile made where a
// fill would do costs memory, and a fill lost changes what a later write
// starts from.
#include "engine/image/tiled_image.h"

namespace vorn::test {

// 0 when the two stores are the same; else the count of positions and
// pixels that differ (1 for a size that differs).
template <class TTile>
int StoreDifferences(const TiledImage<TTile>& got, const TiledImage<TTile>& want)
{
    if (got.width != want.width || got.height != want.height)
        return 1;
    int wrong = 0;
    for (int row = 0; row < want.tilesDown; ++row)
        for (int col = 0; col < want.tilesAcross; ++col) {
            wrong += (got.FindTile(col, row) == nullptr) != (want.FindTile(col, row) == nullptr);
            wrong += got.TileFill(col, row) != want.TileFill(col, row);
        }
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            wrong += got.GetPixel(x, y) != want.GetPixel(x, y);
    return wrong;
}

// True when the two have the same size and pixels, whatever holds them:
// tiled stores (their tiles and fills not compared), plain pictures,
// coverage maps.
template <class TPicture>
bool SamePixels(const TPicture& a, const TPicture& b)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

} // namespace vorn::test
