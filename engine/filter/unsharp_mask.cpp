/*
 * Sharpens a layer by blurring a copy and pushing each pixel away from its blurred value. Both
 * entry points finish the blur before touching the target, so a failure there leaves it unchanged.
 * They then visit the tiles of the work rectangle and pair each with the blurred copy through
 * ForEachBlurred. The 8-bit form sharpens as it visits, while the 32-bit form first collects one
 * item per tile and then runs them through ParallelFor.
 */
#include "engine/filter/unsharp_mask.h"

#include "engine/filter/gaussian_blur.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn {

namespace {

// With amount 50, c = 100 against b = 90 gives 105, and a difference of 1 adds nothing because 50
// / 100 truncates to 0. The 64-bit product keeps a large amount from overflowing before the clamp.
int Sharpen(int c, int b, int amount)
{
    const std::int64_t v = c + std::int64_t{amount} * (c - b) / 100;
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, 255));
}

TBpp32 Sharpen32(TBpp32 d, TBpp32 b, int amount)
{
    TBpp32 out = d & 0xff000000u;
    for (int shift : {16, 8, 0}) {
        const int c = static_cast<int>((d >> shift) & 0xffu);
        const int v = static_cast<int>((b >> shift) & 0xffu);
        out |= static_cast<TBpp32>(Sharpen(c, v, amount)) << shift;
    }
    return out;
}

// The work of one parallel task. It owns nothing: the tile belongs to the target, and the blurred
// copy is shared by all items and only read.
struct TUnsharpTileItem {
    CImage32* tile = nullptr;
    const TiledImage32* blurred = nullptr;
    int x0 = 0;
    int y0 = 0;
    int amount = 0;
};

// The blurred copy's tile at the same grid position (null: absent, read its
// fill) and how many of the tile's columns and rows lie inside the image;
// positions past the image compare with 0.
template <class T, class TVisit>
void ForEachBlurred(const TiledImage<T>& blurred, int col, int row, TVisit&& visit)
{
    using Pixel = typename TiledImage<T>::Pixel;
    const T* tile = blurred.FindTile(col, row);
    const Pixel fill = blurred.TileFill(col, row);
    const int columns = std::min(kTileSize, blurred.width - col * kTileSize);
    const int rows = std::min(kTileSize, blurred.height - row * kTileSize);
    for (int py = 0; py < kTileSize; ++py)
        for (int px = 0; px < kTileSize; ++px) {
            Pixel b = 0;
            if (px < columns && py < rows)
                b = tile ? tile->Data()[py * kTileSize + px] : fill;
            // The index follows the tile's own row-by-row layout, so the visitor can use it
            // directly on the target tile's data.
            visit(py * kTileSize + px, b);
        }
}

void UnsharpTileTask32(void* param)
{
    int slot = 0;
    int slots = 0;
    int serial = 0;
    const auto* item = static_cast<const TUnsharpTileItem*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slots, serial));
    TBpp32* px = item->tile->Data();
    // x0 and y0 are pixel positions, so dividing by the tile size gives back the grid column and
    // row. Each task writes only to its own tile.
    ForEachBlurred(*item->blurred, item->x0 / kTileSize, item->y0 / kTileSize, [&](int i, TBpp32 b) {
        if (b != px[i])
            px[i] = Sharpen32(px[i], b, item->amount);
    });
}

// The tile positions of the work rectangle with the margin, inside the grid.
template <class T, class TVisit>
void ForEachWorkTile(const TFilterContext& context, const TiledImage<T>& target, TVisit&& visit)
{
    int c0 = 0;
    int r0 = 0;
    int cn = 0;
    int rn = 0;
    GetTileRectWithMargin(context.work, c0, r0, cn, rn);
    for (int row = r0; row < r0 + rn; ++row)
        for (int col = c0; col < c0 + cn; ++col)
            if (target.IsInGrid(col, row))
                visit(col, row);
}

} // namespace

bool UnsharpMask8(const TFilterContext& context, TiledImage8& target, double radius, int amount)
{
    TiledImage8 blurred;
    // The blur runs on the copy because the sharpening still needs the original values.
    if (!blurred.Assign(target) || !GaussianBlur8(context, blurred, radius))
        return false;
    ForEachWorkTile(context, target, [&](int col, int row) {
        CImage8* tile = const_cast<CImage8*>(target.FindTile(col, row));
        if (!tile)
            return;
        TBpp8* px = tile->Data();
        ForEachBlurred(blurred, col, row, [&](int i, TBpp8 b) {
            if (b != px[i])
                px[i] = static_cast<TBpp8>(Sharpen(px[i], b, amount));
        });
    });
    return true;
}

bool UnsharpMask32(const TFilterContext& context, TiledImage32& target, double radius, int amount)
{
    TiledImage32 blurred;
    if (!blurred.Assign(target) || !GaussianBlur32(context, blurred, radius))
        return false;
    std::vector<TUnsharpTileItem> items;
    bool tilesMade = true;
    ForEachWorkTile(context, target, [&](int col, int row) {
        CImage32* tile = const_cast<CImage32*>(target.FindTile(col, row));
        if (!tile) {
            // An absent tile of fill 0 is left absent; any other fill needs real pixels to
            // sharpen. Making tiles here keeps that step on the calling thread.
            if (target.TileFill(col, row) == 0)
                return;
            tile = target.GetTile(col, row);
            // One failed tile makes the final answer false, but the remaining tiles are still
            // sharpened.
            tilesMade = tilesMade && tile;
            if (!tile)
                return;
        }
        items.push_back(TUnsharpTileItem{tile, &blurred, col * kTileSize, row * kTileSize, amount});
    });
    std::vector<void*> work;
    work.reserve(items.size());
    // Addresses are taken only once items is complete, since a growing vector may move its
    // elements.
    for (TUnsharpTileItem& item : items)
        work.push_back(&item);
    // The tasks point into items and blurred, both locals, so this relies on all tasks being
    // finished when the call returns.
    ParallelFor(UnsharpTileTask32, work, context.progress);
    return tilesMade;
}

} // namespace vorn
