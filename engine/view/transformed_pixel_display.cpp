#include "engine/view/transformed_pixel_display.h"

#include "engine/document/manga_layer.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/floating_draw.h"
#include "engine/image/tiled_draw.h"

#include <cmath>

namespace vorn {
namespace {

// Reduced level 1..7 of a level set; null for any other level.
template <class TBase, class TLevel>
const TiledImage<TLevel>* LevelOf(const TTilePyramid<TBase, TLevel>& levels, unsigned level)
{
    if (level == 0 || level > static_cast<unsigned>(kReducedLevelCount))
        return nullptr;
    return levels.levels[level - 1];
}

// The transformed image of one depth, sized to the destination; its
// absent tiles cost nothing when the pixels land elsewhere.
template <class TImage, class TDraw, class TBlit>
void DrawThrough(CImage32& dest, TDraw draw, TBlit blit)
{
    TImage scratch;
    if (!scratch.Resize(dest.width, dest.height))
        return;
    draw(scratch);
    blit(scratch);
}

} // namespace

void DrawMovingPixels(const CFreeTransform& transform, int kind, int layerX, int layerY, bool constrained,
                      const TComposePlace& place, CImage32& dest, TPaintOp32& op)
{
    const double dx = std::floor(transform.GetDragX(constrained) + 0.5);
    const double dy = std::floor(transform.GetDragY(constrained) + 0.5);
    // The float stores start at (floatOriginX - storeX, ...) of the layer
    // and read 0 around the lifted pixels.
    const int originX = transform.floatOriginX - transform.storeX;
    const int originY = transform.floatOriginY - transform.storeY;
    const int tx = static_cast<int>((layerX + (originX - place.area.x) + dx) * place.scale);
    const int ty = static_cast<int>((layerY + (originY - place.area.y) + dy) * place.scale) + place.yOffset;
    const unsigned level = place.level;
    switch (kind) {
    case kLayer32bpp:
    case kLayerFolder: {
        // A folder floats its composite as 32-bit pixels.
        const TiledImage32* image =
            level == 0 ? &transform.float32 : LevelOf(transform.levels32, level);
        if (image)
            (void)BlitTiledAll32ToImage32(op, dest, tx, ty, *image);
        break;
    }
    case kLayer8bpp: {
        const TiledImage8* image = level == 0 ? &transform.float8 : LevelOf(transform.levels8, level);
        if (image)
            (void)BlitTiledAll8ToImage32(op, dest, tx, ty, *image);
        break;
    }
    case kLayer1bpp: {
        const TiledImage8* coverage = LevelOf(transform.levels1, level);
        if (coverage)
            (void)BlitTiledAll8ToImage32(op, dest, tx, ty, *coverage);
        else if (level == 0)
            (void)BlitTiledAll1ToImage32(op, dest, tx, ty, transform.float1);
        break;
    }
    default:
        break;
    }
}

void DrawTransformedPixels(const CFreeTransform& transform, int kind, int interpolation, const TComposePlace& place,
                           CImage32& dest, TPaintOp32& op)
{
    TFloatPlacement at;
    at.originX = place.area.x;
    at.originY = place.area.y;
    at.scale = place.scale;
    at.shiftY = place.yOffset;
    switch (kind) {
    case kLayer32bpp:
    case kLayerFolder:
        // The affine mode maps each target pixel back to the floating
        // pixels once; the other modes draw their cells into a store first.
        if (DrawFloatingOnto(dest, op, transform, at, interpolation))
            break;
        DrawThrough<TiledImage32>(
            dest, [&](TiledImage32& s) { DrawFloating(s, transform, at, interpolation); },
            [&](const TiledImage32& s) { (void)BlitTiledAll32ToImage32(op, dest, 0, 0, s); });
        break;
    case kLayer8bpp:
        DrawThrough<TiledImage8>(
            dest, [&](TiledImage8& s) { DrawFloating(s, transform, at, interpolation); },
            [&](const TiledImage8& s) { (void)BlitTiledAll8ToImage32(op, dest, 0, 0, s); });
        break;
    case kLayer1bpp:
        // At reduced levels the layer shows its coverage, grey at the edges;
        // the floating pixels are drawn from theirs to match.
        if (LevelOf(transform.levels1, place.level) != nullptr) {
            DrawThrough<TiledImage8>(
                dest,
                [&](TiledImage8& s) { (void)DrawFloatingCoverage(s, transform, at, static_cast<int>(place.level)); },
                [&](const TiledImage8& s) { (void)BlitTiledAll8ToImage32(op, dest, 0, 0, s); });
            break;
        }
        DrawThrough<TiledImage1>(
            dest, [&](TiledImage1& s) { DrawFloating(s, transform, at); },
            [&](const TiledImage1& s) { (void)BlitTiledAll1ToImage32(op, dest, 0, 0, s); });
        break;
    default:
        break;
    }
}

} // namespace vorn
