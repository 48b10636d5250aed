#pragma once
// An opaque layer of random colours, the worst case for every filter: no two
// neighbours alike, no uniform tile to skip.
#include "engine/filter/filter_context.h"
#include "engine/image/tiled_image.h"
#include "engine/support/parallel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

namespace bench_support {

inline std::unique_ptr<vorn::TiledImage32> MakeNoiseLayer(int width, int height, unsigned seed)
{
    auto store = std::make_unique<vorn::TiledImage32>();
    if (!store->Resize(width, height))
        return store;
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        vorn::TBpp32* row = store->ReadRow(store->RowBuffer(), 0, y, width);
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | (rng() & 0x00ffffffu);
        (void)store->WriteRow(row, 0, y, width);
    }
    return store;
}

// Times `run(context, layer)` over a fresh copy of `source` each iteration
// (the copy is not timed), on one thread or on all, and counts layer pixels.
template <class TRun>
void FilterFreshCopies(benchmark::State& state, const vorn::TiledImage32& source, bool threaded, TRun&& run)
{
    vorn::SetMultithreadingEnabled(threaded);
    vorn::TiledImage32 layer;
    vorn::TFilterContext context;
    context.work = vorn::TRect(0, 0, source.width, source.height);
    for (auto _ : state) {
        state.PauseTiming();
        if (!layer.Assign(source)) {
            state.SkipWithError("layer copy failed");
            break;
        }
        state.ResumeTiming();
        run(context, layer);
        benchmark::ClobberMemory();
    }
    vorn::SetMultithreadingEnabled(true);
    state.SetItemsProcessed(state.iterations() * std::int64_t{source.width} * source.height);
}

} // namespace bench_support
