/*
 * Fills a filter preview's image with a repeating tile at the reduced size the preview is shown
 * in. The zoom gives the level, level and layer kind choose one of three destination images, and
 * the other two pointers stay null for the fill.
 */
#include "engine/view/pattern_preview.h"

#include "engine/document/manga_layer.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/texture_fill.h"
#include "engine/image/tile_levels.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/view_transform.h"

namespace vorn {

bool FillPreviewWithPattern(CFilterPreview& preview, int layerKind, const TFilterContext& context,
                            const TiledImage32& tile, const TTextureParams& params, const TDabDither* dither)
{
    if (!preview.view || !preview.view->transform)
        return false;
    double scale = 1.0;
    const int level = CFilterPreview::LevelForZoom(preview.view->transform->zoom, scale);
    TiledImage32* t32 = nullptr;
    TiledImage8* t8 = nullptr;
    TiledImage1* t1 = nullptr;
    switch (layerKind) {
    case kLayer32bpp:
        t32 = &preview.preview32;
        break;
    case kLayer8bpp:
        t8 = &preview.preview8;
        break;
    case kLayer1bpp:
        if (level == 0)
            t1 = &preview.preview1;
        else
            t8 = &preview.preview8;
        break;
    default:
        return false;
    }
    // Reduced before the fill writes a pixel, so a failure here leaves the preview as it was.
    TiledImage32 reduced;
    if (!HalveTiled32ToLevel(reduced, tile, level))
        return false;
    // A copy, so the caller's parameters keep their full-size meaning while scale and offsets are
    // set for this level.
    TTextureParams placed = params;
    placed.levelScale = scale;
    placed.maskOffsetX = context.offsetX;
    placed.maskOffsetY = context.offsetY;
    FillTexture32(t32, t8, t1, context.work, context.mask, &reduced, placed, dither);
    return true;
}

} // namespace vorn
