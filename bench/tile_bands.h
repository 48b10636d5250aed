#pragma once
// Splitting a tiled store into bands of whole tile rows, one per task, as
// the engine's own banded passes do, and running them.
#include "engine/image/tiled_image.h"
#include "engine/support/parallel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace bench_support {

// Fills one tile in 64 of `store` with `colour`, leaving the others absent.
inline void FillSparseTiles(vorn::TiledImage32& store, vorn::TBpp32 colour)
{
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col)
            if ((row * store.tilesAcross + col) % 64 == 0)
                if (vorn::CImage32* tile = store.GetTile(col, row))
                    tile->Fill(colour);
}

enum EDensity { kDense = 0, kSparse = 1 };

// A side x side store with every tile present and of `colour`, or (sparse)
// one tile in 64; null when it could not be made.
inline std::unique_ptr<vorn::TiledImage32> MakeDensityStore(int side, int density, vorn::TBpp32 colour)
{
    auto store = std::make_unique<vorn::TiledImage32>();
    if (!store->Resize(side, side))
        return nullptr;
    if (density == kDense)
        (void)store->FillAbsentTiles(colour);
    else
        FillSparseTiles(*store, colour);
    return store;
}

struct TTileRowBand {
    int top = 0;
    int bottom = 0;
};

// Band `index` of `count` over the rows of `store`.
inline TTileRowBand TileRowBand(const vorn::TiledImage32& store, int index, int count)
{
    TTileRowBand band;
    band.top = (index * store.tilesDown / count) * vorn::kTileSize;
    band.bottom = std::min(((index + 1) * store.tilesDown / count) * vorn::kTileSize, store.height);
    return band;
}

// Bands and the addresses ParallelRun takes.
template <class TBand>
struct TBandSet {
    std::vector<TBand> bands;
    std::vector<void*> items;
};

// `count` bands over the tile rows of `store`, each set up by
// fill(band, index, rows).
template <class TBand, class TFill>
TBandSet<TBand> MakeBands(const vorn::TiledImage32& store, int count, TFill fill)
{
    TBandSet<TBand> set;
    set.bands.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        fill(set.bands[static_cast<std::size_t>(i)], i, TileRowBand(store, i, count));
        set.items.push_back(&set.bands[static_cast<std::size_t>(i)]);
    }
    return set;
}

// Times the bands over the benchmark's iterations: the only band on this
// thread, or each band as its own task.
template <class TBand, void (*TRun)(TBand&)>
void TimeBands(benchmark::State& state, TBandSet<TBand>& set)
{
    for (auto _ : state) {
        if (set.bands.size() == 1)
            TRun(set.bands[0]);
        else
            vorn::ParallelRun(static_cast<int>(set.bands.size()), [](void* item) -> void* {
                TRun(*static_cast<TBand*>(item));
                return nullptr;
            }, set.items);
        benchmark::ClobberMemory();
    }
}

// "dense copy, 12 tasks" and the like.
inline std::string BandsLabel(int density, const char* what, int tasks)
{
    return std::string(density == kDense ? "dense " : "sparse ") + what + ", " + std::to_string(tasks)
        + (tasks == 1 ? " task" : " tasks");
}

} // namespace bench_support
