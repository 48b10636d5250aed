/*
 * Fills an image record from a tiled store or a plain image and derives its reduced levels. Every
 * loader runs the same three stages: SizeStore empties and sizes level 0, a copy step fills it,
 * and Finish8 or Finish32 rebuilds the levels and records depth and tag. The levels are computed
 * from the store, not from the source, so the copy must be complete before the finish step.
 * Failures along the way are not reported: the finish step runs on whatever the store holds.
 */
#include "engine/compose/pyramid_image.h"

#include "engine/blend/row_blend.h"
#include "engine/compose/tiled_blit.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_draw.h"

#include <cstring>

namespace vorn {

namespace {

template <class T>
void SizeStore(TiledImage<T>& store, int width, int height)
{
    // Emptied before any resize and again after it, so both the reuse path and the resize path end
    // with no old pixels.
    store.Clear();
    if (store.width != width || store.height != height || !store.tiles)
        (void)store.Resize(width, height);
    store.Clear();
}

// Tile by tile: present tiles copied, absent ones left absent, fills copied.
template <class T>
void CopyTiles(TiledImage<T>& store, const TiledImage<T>& source)
{
    // Bounded by both tile grids, since the resize result is ignored and the store may not have
    // the source's size.
    for (int row = 0; row < source.tilesDown && row < store.tilesDown; ++row)
        for (int col = 0; col < source.tilesAcross && col < store.tilesAcross; ++col) {
            // Set before the tile lookup, so a tile that is absent, or that cannot be made here,
            // still has the source's fill.
            store.SetTileFill(col, row, source.TileFill(col, row));
            const T* tile = source.FindTile(col, row);
            if (!tile)
                continue;
            // One block copy covers the tile, which relies on its rows being contiguous without
            // padding.
            if (T* copy = store.GetTile(col, row))
                std::memcpy(copy->Data(), tile->Data(), sizeof(*tile->Data()) * kTileSize * kTileSize);
        }
}

// Row by row, the image combined into the emptied store by a bitwise OR at
// full opacity: an exact copy, since the store reads 0.
template <class T, class TImage, class TBlend>
void OrRows(TiledImage<T>& store, const TImage& image, TBlend&& blend)
{
    auto* buffer = store.RowBuffer();
    if (!buffer)
        return;
    for (int y = 0; y < image.height && y < store.height; ++y) {
        if (!store.ReadRow(buffer, 0, y, image.width))
            continue;
        blend(image.ConstPixelPtr(0, y), buffer, image.width);
        (void)store.WriteRow(buffer, 0, y, image.width);
    }
}

template <class T, class THalve>
void RebuildLevels(TPyramidImage<T>& image, THalve&& halve)
{
    image.levels.base = &image.store;
    for (int n = 1; n <= kReducedLevelCount; ++n) {
        // Slot n - 1 holds level n; level 0 is the store itself. Levels are allocated on the first
        // load and reused by later ones.
        TiledImage<T>*& level = image.levels.levels[n - 1];
        if (!level)
            level = new TiledImage<T>();
        // A 1000 x 600 store gives 500 x 300 at level 1, 62 x 37 at level 4 and 7 x 4 at level 7.
        SizeStore(*level, LevelSideRoundedDown(image.store.width, n), LevelSideRoundedDown(image.store.height, n));
    }
    halve(image.levels.levels[0], &image.store);
    // Ascending order matters: each level is halved from the one just rebuilt.
    for (int n = 2; n <= kReducedLevelCount; ++n)
        halve(image.levels.levels[n - 1], image.levels.levels[n - 2]);
}

int Finish8(TPyramidImage8& image, int tag)
{
    RebuildLevels(image, [](TiledImage8* dst, const TiledImage8* src) { HalveTiled8(dst, src); });
    image.bitDepth = 8;
    // Only the low byte is kept, so a tag of 300 is stored as 44.
    image.tag = static_cast<std::uint8_t>(tag & 0xff);
    return 1;
}

int Finish32(TPyramidImage32& image, int tag)
{
    RebuildLevels(image, [](TiledImage32* dst, const TiledImage32* src) { HalveTiled32(dst, src); });
    image.bitDepth = 32;
    image.tag = static_cast<std::uint8_t>(tag & 0xff);
    return 1;
}

} // namespace

template <class T>
TPyramidImage<T>::TPyramidImage()
{
    // Points into this same object, which is why the record cannot be copied.
    levels.base = &store;
}

template <class T>
TPyramidImage<T>::~TPyramidImage()
{
    for (auto*& level : levels.levels) {
        delete level;
        // The pyramid member is destroyed after this body, so its slots are left null rather than
        // dangling.
        level = nullptr;
    }
}

// The constructor and destructor bodies are visible only here; these instantiations provide them
// to other units.
template struct TPyramidImage<CImage8>;
template struct TPyramidImage<CImage32>;

int LoadFromTiled8(TPyramidImage8& image, const TiledImage8& source, int tag)
{
    // Clears the store before reading the source, so the source must not be the record's own
    // store.
    SizeStore(image.store, source.width, source.height);
    CopyTiles(image.store, source);
    return Finish8(image, tag);
}

int LoadFromTiled1(TPyramidImage8& image, const TiledImage1& source, int tag)
{
    SizeStore(image.store, source.width, source.height);
    TPaintOp8 op;
    op.mode = EPaintMode::kCopy;
    (void)BlitTiled1To8(op, image.store, 0, 0, source, 0, 0, source.width, source.height);
    return Finish8(image, tag);
}

int LoadFromImage1(TPyramidImage8& image, const CImage1& source, int tag)
{
    SizeStore(image.store, source.width, source.height);
    TPaintOp8 op;
    op.mode = EPaintMode::kCopy;
    (void)BlitImage1ToTiled8(op, image.store, 0, 0, source, 0, 0, source.width, source.height);
    return Finish8(image, tag);
}

int LoadFromImage8(TPyramidImage8& image, const CImage8& source, int tag)
{
    SizeStore(image.store, source.width, source.height);
    TPaintOp8 op;
    op.mode = EPaintMode::kOr;
    OrRows(image.store, source, [&](const TBpp8* row, TBpp8* buffer, int count) {
        BlendRow8To8(op, row, 0, buffer, 0, count);
    });
    return Finish8(image, tag);
}

int LoadFromTiled32(TPyramidImage32& image, const TiledImage32& source, int tag)
{
    SizeStore(image.store, source.width, source.height);
    CopyTiles(image.store, source);
    return Finish32(image, tag);
}

int LoadFromImage32(TPyramidImage32& image, const CImage32& source, int tag)
{
    SizeStore(image.store, source.width, source.height);
    TPaintOp32 op;
    op.mode = EPaintMode::kOr;
    OrRows(image.store, source, [&](const TBpp32* row, TBpp32* buffer, int count) {
        BlendRow32To32(op, row, 0, buffer, 0, count);
    });
    return Finish32(image, tag);
}

} // namespace vorn
