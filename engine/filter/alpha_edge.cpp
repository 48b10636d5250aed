/*
 * Turns the alpha of a pixel and its four direct neighbours into one table entry; the two entry
 * points gather the five alphas in their own way and leave the rule to Strength.
 */
#include "engine/filter/alpha_edge.h"

#include "engine/image/image32.h"

#include <cstdlib>

namespace vorn {

namespace {

int Strength(int a, int l, int r, int u, int d, const int table[256])
{
    if (a == 0)
        return 0;
    const int h = std::abs(l - r) + std::abs(u - d);
    if (h == 0)
        return 0;
    // Left 255, right 200 and equal up and down give h = 55 and read table[55]. As h can reach
    // 510, the limit also keeps the index inside the table.
    if (l && r && u && d && h <= 255)
        return table[h];
    return table[255];
}

int AlphaAt(const TiledImage32& image, int x, int y)
{
    // A negative coordinate becomes a huge unsigned value, so one comparison per axis rejects both
    // sides.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(image.width)
        || static_cast<unsigned>(y) >= static_cast<unsigned>(image.height))
        return 0;
    return static_cast<int>(image.GetPixel(x, y) >> 24);
}

} // namespace

int AlphaEdgeStrength(const TiledImage32& image, int x, int y, const int table[256])
{
    return Strength(AlphaAt(image, x, y), AlphaAt(image, x - 1, y), AlphaAt(image, x + 1, y),
                    AlphaAt(image, x, y - 1), AlphaAt(image, x, y + 1), table);
}

int AlphaEdgeStrengthInTile(const CImage32& tile, int x, int y, const int table[256])
{
    const TBpp32* p = tile.Data() + y * tile.width + x;
    const int stride = tile.width;
    return Strength(static_cast<int>(p[0] >> 24), static_cast<int>(p[-1] >> 24), static_cast<int>(p[1] >> 24),
                    static_cast<int>(p[-stride] >> 24), static_cast<int>(p[stride] >> 24), table);
}

} // namespace vorn
