#include "engine/edit/filter_pattern.h"

#include "engine/edit/material_commands.h"
#include "engine/filter/pattern_tiles.h"

namespace vorn {

bool RenderPatternFilterTile(const TPatternFilter& filter, TiledImage32& tile)
{
    return RenderPatternTile(tile, filter.pattern, filter.size, filter.antiAlias ? 1 : 0, filter.fore, filter.back,
                             filter.density);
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
