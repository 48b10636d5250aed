#pragma once
// The masked pixel walk: one point operation (a pixel-to-pixel function with
// parameters fixed for the run) applied in place to a 32- or 8-bit tiled
// layer, only around the pixels the layer holds, inside the context's work
// rectangle and where the selection mask is non-zero. A mask value acts as a
// switch: any non-zero byte lets the operation through in full.
//
// Two paths give the same pixels. Without a mask, or with a mask at offset
// (0, 0), the walk goes tile by tile and reads the mask tile at the same grid
// position. With a moved mask the walk goes row by row, reading each mask row
// at the offset. Work is spread over the filter threads (tiles dealt round-
// robin, or bands of rows); every tile a task writes exists before it starts.
// No undo, no dirty marks, no progress: the caller's business.
//
// A weighted operation (ApplyMaskedOperation) also sees the mask value
// itself, 0 included, for every pixel its walk reaches.
//
// Include only from the few sources that instantiate a walk.
#include "engine/filter/filter_context.h"
#include "engine/support/parallel.h"

#include <cstdint>
#include <vector>

namespace vorn {

namespace pixel_walk_detail {

template <class T>
struct TPixelOpItem {
    T* tile = nullptr;
    // Null: every pixel of the tile has the mask value maskFill.
    const CImage8* maskTile = nullptr;
    std::uint8_t maskFill = 255;
};

// A switch operation runs where the mask value is not 0; a weighted one
// runs everywhere and gets the value.
template <bool kWeighted, class TPixel, class TOp>
inline void ApplyAt(TPixel& p, std::uint8_t m, const TOp& op)
{
    if constexpr (kWeighted)
        p = op(p, m);
    else if (m)
        p = op(p);
}

template <class T, class TOp>
struct TPixelOpList {
    std::vector<TPixelOpItem<T>> items;
    const TOp* op = nullptr;
};

template <bool kWeighted, class T, class TOp>
void ApplyToTile(const TPixelOpItem<T>& item, const TOp& op)
{
    auto* px = item.tile->Data();
    constexpr int kCount = kTileSize * kTileSize;
    if (!item.maskTile) {
        for (int i = 0; i < kCount; ++i)
            ApplyAt<kWeighted>(px[i], item.maskFill, op);
        return;
    }
    const std::uint8_t* m = item.maskTile->Data();
    for (int i = 0; i < kCount; ++i)
        ApplyAt<kWeighted>(px[i], m[i], op);
}

template <bool kWeighted, class T, class TOp>
void* PixelOpTileTask(void* param)
{
    const auto* list = static_cast<const TPixelOpList<T, TOp>*>(param);
    for (const TPixelOpItem<T>& item : list->items)
        ApplyToTile<kWeighted>(item, *list->op);
    return nullptr;
}

template <bool kWeighted, class T, class TOp>
void TilePath(const TFilterContext& context, TiledImage<T>& layer, const TRect& rect, const TOp& op, int n)
{
    const TRect tiles = PixelRectToTileRect(rect);
    std::vector<TPixelOpList<T, TOp>> lists(static_cast<std::size_t>(n));
    for (auto& list : lists)
        list.op = &op;
    int dealt = 0;
    for (int row = tiles.y; row < tiles.y + tiles.height; ++row)
        for (int col = tiles.x; col < tiles.x + tiles.width; ++col) {
            if (!layer.IsInGrid(col, row))
                continue;
            T* tile = const_cast<T*>(layer.FindTile(col, row));
            if (!tile) {
                if (layer.TileFill(col, row) == typename TiledImage<T>::Pixel{})
                    continue;
                tile = layer.GetTile(col, row);
                if (!tile)
                    continue;
            }
            TPixelOpItem<T> item{tile, nullptr, 255};
            if (context.mask) {
                if (!context.mask->IsInGrid(col, row))
                    continue;
                item.maskTile = context.mask->FindTile(col, row);
                item.maskFill = context.mask->TileFill(col, row);
                if (!kWeighted && !item.maskTile && item.maskFill == 0)
                    continue;
            }
            lists[static_cast<std::size_t>(dealt % n)].items.push_back(item);
            ++dealt;
        }
    if (n == 1) {
        PixelOpTileTask<kWeighted, T, TOp>(&lists[0]);
        return;
    }
    std::vector<void*> items;
    for (auto& list : lists)
        items.push_back(&list);
    ParallelRun(n, PixelOpTileTask<kWeighted, T, TOp>, items);
}

template <class T, class TOp>
struct TPixelOpBand {
    int band = 0;
    TiledImage<T>* layer = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int rows = 0;
    TiledImage8* mask = nullptr;
    int offsetX = 0;
    int offsetY = 0;
    const TOp* op = nullptr;
};

// Rows of a band whose tiles all exist: the operation runs in the tiles'
// own memory, so bands that share a tile row never write one pixel twice.
template <bool kWeighted, class T, class TOp>
void* PixelOpBandTask(void* param)
{
    const auto* b = static_cast<const TPixelOpBand<T, TOp>*>(param);
    std::uint8_t* maskRow = b->mask->WorkerRowBuffer(b->band);
    if (!maskRow)
        return nullptr;
    const int mx = b->x + b->offsetX;
    for (int y = b->y; y < b->y + b->rows; ++y) {
        const int my = y + b->offsetY;
        if (static_cast<unsigned>(my) >= static_cast<unsigned>(b->mask->height)
            || static_cast<unsigned>(y) >= static_cast<unsigned>(b->layer->height))
            continue;
        if (!b->mask->ReadRow(maskRow, mx, my, b->width))
            continue;
        for (int i = 0; i < b->width; ++i) {
            if (!kWeighted && !maskRow[mx + i])
                continue;
            const int x = b->x + i;
            T* tile = const_cast<T*>(b->layer->FindTile(x >> 7, y >> 7));
            if (!tile)
                continue;
            auto& p = tile->Data()[(y & (kTileSize - 1)) * kTileSize + (x & (kTileSize - 1))];
            ApplyAt<kWeighted>(p, maskRow[mx + i], *b->op);
        }
    }
    return nullptr;
}

template <bool kWeighted, class T, class TOp>
void RowPath(const TFilterContext& context, TiledImage<T>& layer, const TRect& rect, const TOp& op, int n)
{
    TiledImage8& mask = *context.mask;
    if (n == 1) {
        auto* row = layer.WorkerRowBuffer(0);
        std::uint8_t* maskRow = mask.WorkerRowBuffer(0);
        if (!row || !maskRow)
            return;
        const int mx = rect.x + context.offsetX;
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const int my = y + context.offsetY;
            if (static_cast<unsigned>(my) >= static_cast<unsigned>(mask.height))
                continue;
            if (!mask.ReadRow(maskRow, mx, my, rect.width) || !layer.ReadRow(row, rect.x, y, rect.width))
                continue;
            for (int i = 0; i < rect.width; ++i)
                ApplyAt<kWeighted>(row[rect.x + i], maskRow[mx + i], op);
            layer.WriteRow(row, rect.x, y, rect.width);
        }
        return;
    }
    // Every tile the bands can write exists before they start.
    layer.AllocateTiles(rect);
    std::vector<TPixelOpBand<T, TOp>> bands(static_cast<std::size_t>(n));
    std::vector<void*> items;
    for (int i = 0; i < n; ++i) {
        const TRowBand band = RowBand(rect.height, n, i);
        bands[static_cast<std::size_t>(i)] = TPixelOpBand<T, TOp>{
            i, &layer, rect.x, rect.y + band.top, rect.width, band.rows, &mask, context.offsetX, context.offsetY, &op};
        items.push_back(&bands[static_cast<std::size_t>(i)]);
    }
    ParallelRun(n, PixelOpBandTask<kWeighted, T, TOp>, items);
}

template <bool kWeighted, class T, class TOp>
void Walk(const TFilterContext& context, TiledImage<T>& layer, const TOp& op, bool whole, bool allocate)
{
    const TRect rect = GetFilterTileRect(context, layer, whole);
    if (rect.IsNull())
        return;
    if (allocate)
        layer.AllocateTiles(rect);
    int n = FilterThreadCount();
    if (n < 1)
        n = 1;
    if (context.mask && context.HasMaskOffset())
        RowPath<kWeighted>(context, layer, rect, op, n);
    else
        TilePath<kWeighted>(context, layer, rect, op, n);
}

} // namespace pixel_walk_detail

// op: Pixel op(Pixel), called concurrently from several threads.
template <class T, class TOp>
void ApplyPixelOperation(const TFilterContext& context, TiledImage<T>& layer, const TOp& op)
{
    pixel_walk_detail::Walk<false>(context, layer, op, false, false);
}

// The walk options of the filters that must also reach pixels of value 0.
struct TWalkOptions {
    // Start from the whole target rather than its content bounds.
    bool whole = false;
    // Create every absent tile of the area first, so fill-0 tiles are
    // visited too.
    bool allocate = false;
};

// A switch operation (Pixel op(Pixel)) under explicit walk options.
template <class T, class TOp>
void ApplyPixelOperation(const TFilterContext& context, TiledImage<T>& layer, const TOp& op, TWalkOptions options)
{
    pixel_walk_detail::Walk<false>(context, layer, op, options.whole, options.allocate);
}

// op: Pixel op(Pixel, std::uint8_t maskValue), for every pixel the walk
// reaches (value 255 without a mask, 0 where the mask selects nothing).
template <class T, class TOp>
void ApplyMaskedOperation(const TFilterContext& context, TiledImage<T>& layer, const TOp& op, TWalkOptions options)
{
    pixel_walk_detail::Walk<true>(context, layer, op, options.whole, options.allocate);
}

} // namespace vorn
