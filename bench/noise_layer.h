#pragma once
// An opaque layer of random colours, the worst case for every filter: no two
// neighbours alike, no uniform tile to skip.
#include "engine/image/tiled_image.h"

#include <memory>
#include <random>

namespace bench_support {

inline std::unique_ptr<vorn::TiledImage32> MakeNoiseLayer(int width, int height, unsigned seed)
{
    auto store = std::make_unique<vorn::TiledImage32>();
    if (!store->Resize(width, height))
        return store;
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        vorn::TBpp32* row = store->ReadRow(store->RowBuffer(), 0, y, width);
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | (rng() & 0x00ffffffu);
        (void)store->WriteRow(row, 0, y, width);
    }
    return store;
}

} // namespace bench_support
