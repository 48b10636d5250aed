// Halftone settings of an 8bpp layer: the clamped screen parameters and the
// tone table that maps a pixel's 8-bit value to the dot level it is looked
// up with.
#include "engine/document/manga_layer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn {

namespace {

constexpr int kMinHalftoneLines = 5;

const std::uint8_t* IdentityToneTable()
{
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<std::uint8_t>(i);
        return t;
    }();
    return table.data();
}

} // namespace

void CMangaLayer::SetHalftone(int type, int lines, int densityType, int densityValue)
{
    if (kind != kLayer8bpp)
        return;
    halftoneDensityValue = std::clamp(densityValue, 1, 100);
    halftoneType = type;
    halftoneLine = std::max(lines, kMinHalftoneLines);
    halftoneDensityType = densityType;
    if (halftoneDensityType == 1) {
        // Every covered pixel gets the one density; uncovered ones none.
        const double level = std::round(halftoneDensityValue * 255 / 100.0);
        const auto tone = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
        toneTable[0] = 0;
        std::fill(toneTable + 1, toneTable + 256, tone);
    }
}

const std::uint8_t* CMangaLayer::GetToneTable() const
{
    return halftoneDensityType == 1 ? toneTable : IdentityToneTable();
}

} // namespace vorn
