#include "engine/edit/filter_pattern.h"

#include "engine/edit/material_commands.h"
#include "engine/filter/pattern_tiles.h"

#include <cstdint>

namespace vorn {

bool RenderPatternFilterTile(const TPatternFilter& filter, TiledImage32& tile)
{
    // The renderer's writes do not tell of a part of the tile they could
    // not make; the tile's store does.
    const std::uint32_t missed = tile.MissedTiles();
    return RenderPatternTile(tile, filter.pattern, filter.size, filter.antiAlias ? 1 : 0, filter.fore, filter.back,
                             filter.density) &&
           tile.MissedTiles() == missed;
}

TTextureParams PatternFilterPlacement(const TPatternFilter& filter)
{
    return PatternTextureParams(filter.angle, filter.smooth);
}

bool ApplyPatternFilter(const TEditContext& context, const TPatternFilter& filter)
{
    TiledImage32 tile;
    if (!RenderPatternFilterTile(filter, tile))
        return false;
    TTextureParams params = PatternFilterPlacement(filter);
    return FillPatternOp(context, tile, params);
}

} // namespace vorn
