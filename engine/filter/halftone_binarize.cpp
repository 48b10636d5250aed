/*
 * Turns the pixels of a tiled layer into two values by comparing each one with a halftone screen.
 * HalftoneLayer finds the tiles to treat, brings a displaced mask onto the layer's tile grid and
 * deals the tiles out to one list per thread; HalftoneTile then rewrites them in place. A tile
 * sits in one list only and the screen is only read, so the workers need no lock. The entry points
 * at the end take a built screen or build one for the call.
 */
#include "engine/filter/halftone_binarize.h"

#include "engine/document/halftone_screen.h"
#include "engine/filter/binarize.h"
#include "engine/support/parallel.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace vorn {

namespace {

template <class T>
struct THalftoneItem {
    // Borrowed from the layer, which must keep the tile until the run has ended.
    T* tile = nullptr;
    // Null: every pixel of the tile.
    const CImage8* maskTile = nullptr;
    // Layer position of the tile's top-left pixel; tile column 2 gives 2 * kTileSize.
    int x = 0;
    int y = 0;
};

// The share of one thread. The screen is borrowed and common to all lists.
template <class T>
struct THalftoneList {
    std::vector<THalftoneItem<T>> items;
    const CHalftoneScreen* screen = nullptr;
    int step = 1;
};

inline int LevelOf(TBpp32 p)
{
    return Darkness32(p);
}

inline int LevelOf(TBpp8 v)
{
    return v;
}

// The first parameter only selects the overload by pixel type; its value is not used, so the
// result depends on the low bit of dot alone.
inline TBpp32 DotValue(TBpp32, TBpp1 dot)
{
    return dot & 1 ? 0xff000000u : 0xffffffffu;
}

inline TBpp8 DotValue(TBpp8, TBpp1 dot)
{
    return dot & 1 ? 255 : 0;
}

// Works in place, which is possible because a pixel depends only on its own old value and its
// position, not on neighbours already rewritten.
template <class T>
void HalftoneTile(const THalftoneItem<T>& item, const CHalftoneScreen& screen, int step)
{
    auto* px = item.tile->Data();
    const std::uint8_t* m = item.maskTile ? item.maskTile->Data() : nullptr;
    for (int j = 0; j < kTileSize; ++j)
        for (int i = 0; i < kTileSize; ++i) {
            // One index serves pixel and mask byte, so the mask tile must cover exactly the same
            // pixels as the layer tile.
            const int k = j * kTileSize + i;
            if (m && !m[k])
                continue;
            const int level = LevelOf(px[k]);
            // With step 4, item.x 128 and i 3 the screen is sampled at x = 524. Using layer
            // positions rather than tile positions lets the dots run on across tile borders.
            px[k] = DotValue(px[k], screen.GetDot(step * (item.x + i), step * (item.y + j),
                                                  static_cast<std::uint8_t>(level)));
        }
}

// The pointer is cast back without a check, so T must be the pixel type of the list that was
// passed in.
template <class T>
void* HalftoneTileTask(void* param)
{
    const auto* list = static_cast<const THalftoneList<T>*>(param);
    for (const THalftoneItem<T>& item : list->items)
        HalftoneTile(item, *list->screen, list->step);
    return nullptr;
}

// The mask bytes of rect (target coordinates) moved into a store of the
// layer's size at offset 0; false when the store, or a tile of it, cannot
// be made (a missed tile would drop that part of the selection).
bool AlignMask(const TFilterContext& context, int width, int height, const TRect& rect, TiledImage8& out)
{
    // Taken before any write, so that the comparison at the end shows only tiles missed by this
    // copy.
    const std::uint32_t missed = out.MissedTiles();
    if (!out.Resize(width, height))
        return false;
    TiledImage8& mask = *context.mask;
    std::uint8_t* src = mask.RowBuffer();
    std::uint8_t* dst = out.RowBuffer();
    if (!src || !dst)
        return false;
    // Clipped against both sizes.
    int x = rect.x;
    int w = rect.width;
    // With x 0 and offsetX -10, mx is -10: the copy then starts at x 10 and mx 0 and is 10 pixels
    // narrower.
    int mx = x + context.offsetX;
    if (mx < 0) {
        x -= mx;
        w += mx;
        mx = 0;
    }
    if (mx + w > mask.width)
        w = mask.width - mx;
    // No overlap is not a failure: out simply keeps its fill.
    if (w <= 0)
        return true;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const int my = y + context.offsetY;
        // The unsigned comparison also rejects negative rows, which become very large numbers.
        if (static_cast<unsigned>(my) >= static_cast<unsigned>(mask.height))
            continue;
        if (!mask.ReadRow(src, mx, my, w) || !out.ReadRow(dst, x, y, w))
            continue;
        // Both row buffers are indexed by the pixel's own column, hence the two different offsets.
        std::memcpy(dst + x, src + mx, static_cast<std::size_t>(w));
        out.WriteRow(dst, x, y, w);
    }
    return out.MissedTiles() == missed;
}

template <class T>
bool HalftoneLayer(const TFilterContext& context, TiledImage<T>& layer, const CHalftoneScreen& screen, int minThreads)
{
    const TRect rect = GetFilterTileRect(context, layer, true);
    if (rect.IsNull())
        return true;
    // A tile that cannot be made is counted in the layer's missed tiles.
    layer.AllocateTiles(rect);

    const TiledImage8* mask = context.mask;
    // Declared at function level because the items point into its tiles until the run ends.
    TiledImage8 aligned;
    if (mask && context.HasMaskOffset()) {
        if (!AlignMask(context, layer.width, layer.height, rect, aligned))
            return false;
        mask = &aligned;
    }

    const int threads = FilterThreadCount();
    // A single list means that the calling thread does the work itself.
    const int n = threads < minThreads ? 1 : threads;
    std::vector<THalftoneList<T>> lists(static_cast<std::size_t>(n));
    for (auto& list : lists) {
        list.screen = &screen;
        list.step = context.step;
    }
    const TRect tiles = PixelRectToTileRect(rect);
    int dealt = 0;
    for (int row = tiles.y; row < tiles.y + tiles.height; ++row)
        for (int col = tiles.x; col < tiles.x + tiles.width; ++col) {
            T* tile = const_cast<T*>(layer.FindTile(col, row));
            if (!tile)
                continue;
            THalftoneItem<T> item{tile, nullptr, col * kTileSize, row * kTileSize};
            if (mask) {
                if (!mask->IsInGrid(col, row))
                    continue;
                item.maskTile = mask->FindTile(col, row);
                // An absent mask tile has one value throughout. The default fill leaves the layer
                // tile alone; another fill takes the whole tile, with maskTile left null.
                if (!item.maskTile && mask->TileFill(col, row) == mask->defaultFill)
                    continue;
            }
            // Dealt in turn: with three lists, tiles 0, 3 and 6 go to the first. Only tiles that
            // are kept advance the count, so skipped ones do not unbalance the lists.
            lists[static_cast<std::size_t>(dealt % n)].items.push_back(item);
            ++dealt;
        }
    if (n == 1) {
        HalftoneTileTask<T>(&lists[0]);
        return true;
    }
    std::vector<void*> items;
    // These pointers stay valid because lists got its full size at construction and is not
    // resized.
    for (auto& list : lists)
        items.push_back(&list);
    ParallelRun(n, HalftoneTileTask<T>, items);
    return true;
}

// The screen for the run; false when its cells cannot be had.
bool BuildScreen(CHalftoneScreen& screen, int screenType, double lines, int resolution)
{
    // Only a lack of memory becomes false; other exceptions pass through to the caller.
    try {
        screen.Build(screenType, lines, resolution);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

bool HalftoneLayer32(const TFilterContext& context, TiledImage32& layer, const CHalftoneScreen& screen, int minThreads)
{
    return HalftoneLayer(context, layer, screen, minThreads);
}

bool HalftoneLayer8(const TFilterContext& context, TiledImage8& layer, const CHalftoneScreen& screen, int minThreads)
{
    return HalftoneLayer(context, layer, screen, minThreads);
}

bool BinaryHalftone32(const TFilterContext& context, TiledImage32& layer, int screenType, double lines,
                      int resolution)
{
    CHalftoneScreen screen;
    // The screen is built first, so a failed build returns before the layer is touched.
    return BuildScreen(screen, screenType, lines, resolution) && HalftoneLayer32(context, layer, screen);
}

bool BinaryHalftone8(const TFilterContext& context, TiledImage8& layer, int screenType, double lines,
                     int resolution)
{
    CHalftoneScreen screen;
    return BuildScreen(screen, screenType, lines, resolution) && HalftoneLayer8(context, layer, screen);
}

} // namespace vorn
