#pragma once
// What a material paste holds (depth, name and every pixel of the store in
// use), compared whole before and after a load that may fail, and the
// varied pixels its test pictures are made of.
#include "engine/view/material_paste.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct TMaterialHeld {
    int bpp = 0;
    std::wstring path;
    std::vector<std::uint32_t> pixels;

    bool operator==(const TMaterialHeld& other) const
    {
        return bpp == other.bpp && path == other.path && pixels == other.pixels;
    }
};

inline TMaterialHeld HeldBy(const CMangaMaterialPaste& paste)
{
    TMaterialHeld held{paste.bpp, paste.path, {}};
    const auto add = [&](const auto& store) {
        for (int y = 0; y < store.height; ++y)
            for (int x = 0; x < store.width; ++x)
                held.pixels.push_back(static_cast<std::uint32_t>(store.GetPixel(x, y)));
    };
    if (paste.bpp == 1)
        add(paste.pixels1);
    else if (paste.bpp == 8)
        add(paste.pixels8);
    else if (paste.bpp == 32)
        add(paste.pixels32);
    return held;
}

// Varied pixels in every tile, none of them uniform, so every tile of a
// store must be made.
inline std::uint32_t Noise(int x, int y)
{
    std::uint32_t s = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u);
    s = s * 214013u + 2531011u;
    s ^= s >> 15;
    return s * 2654435761u;
}

} // namespace vorn::test
