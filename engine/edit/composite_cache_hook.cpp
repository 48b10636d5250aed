/*
 * Turns an edited document rectangle into a span of tile columns and rows and clears their bits in
 * the row-by-row valid array; with the cache off, the bits stay as they are.
 */
#include "engine/edit/composite_cache_hook.h"

#include "engine/document/manga_document.h"

#include <algorithm>
#include <cstdint>

namespace vorn {

void InvalidateCompositeTiles(CMangaDocument& document, int x, int y, int w, int h)
{
    if (!document.compositeCacheEnabled || w <= 0 || h <= 0)
        return;
    const int across = document.compositeCache.tilesAcross;
    const int down = document.compositeCache.tilesDown;
    if (static_cast<std::int64_t>(across) * down != static_cast<std::int64_t>(document.compositeValid.size()))
        return;
    // Summed in 64 bits, as x + w can exceed an int.
    const std::int64_t x1 = std::int64_t{x} + w - 1;
    const std::int64_t y1 = std::int64_t{y} + h - 1;
    const int col0 = std::max(0, x / kTileSize);
    const int row0 = std::max(0, y / kTileSize);
    const int col1 = static_cast<int>(std::min<std::int64_t>(across - 1, x1 / kTileSize));
    const int row1 = static_cast<int>(std::min<std::int64_t>(down - 1, y1 / kTileSize));
    // Division truncates toward zero, so a rectangle ending at x1 = -1 would still give column 0;
    // this test keeps it from clearing tiles it does not meet.
    if (x1 < 0 || y1 < 0)
        return;
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col)
            document.compositeValid[static_cast<std::size_t>(row) * across + col] = false;
}

void InvalidateAllCompositeTiles(CMangaDocument& document)
{
    if (!document.compositeCacheEnabled)
        return;
    std::fill(document.compositeValid.begin(), document.compositeValid.end(), false);
}

} // namespace vorn
