#pragma once
// The top rows of a tiled store filled with random pixels, opaque, clear
// and partly clear ones mixed, so that a drawing over them meets every kind
// of pixel it may blend with.
#include "engine/image/tiled_image.h"

#include <cstdint>
#include <random>

namespace vorn::test {

inline void FillRandomRows(TiledImage32& store, int rows, std::mt19937& random)
{
    std::uniform_int_distribution<std::uint32_t> any(0, 0xffffffffu);
    for (int y = 0; y < rows; ++y) {
        TBpp32* row = store.ReadRow(store.RowBuffer(), 0, y, store.width);
        for (int x = 0; x < store.width; ++x) {
            const TBpp32 p = any(random);
            row[x] = p % 3 == 0 ? p | 0xff000000u : p % 3 == 1 ? p & 0x00ffffffu : p;
        }
        (void)store.WriteRow(row, 0, y, store.width);
    }
}

} // namespace vorn::test
