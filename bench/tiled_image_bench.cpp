// Row reads and row edits (read, change, write back) over a 10000 x 10000
// 32-bit tiled store, whole rows at a time: dense (every tile present) and
// sparse (one tile in 64 present, the rest fill values), on the calling
// thread and in 12 bands of owned tile rows with the worker row buffers.
// Throughput counts the store's pixels (4 bytes each) per pass.
#include "engine/image/tiled_image.h"
#include "engine/support/parallel.h"

#include "bench/tile_bands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 10000;

using bench_support::kDense;
using bench_support::kSparse;

// One band of tile rows: the rows a task owns and the buffer it uses.
struct TBand {
    vorn::TiledImage32* store = nullptr;
    vorn::TBpp32* buffer = nullptr;
    int top = 0;
    int bottom = 0;
    bool write = false;
};

void RunBand(TBand& band)
{
    vorn::TiledImage32& store = *band.store;
    for (int y = band.top; y < band.bottom; ++y) {
        vorn::TBpp32* row = store.ReadRow(band.buffer, 0, y, kSide);
        if (band.write) {
            // Brightens by one level: a change that keeps sparse rows sparse
            // (zero stays zero) and rewrites every present pixel.
            for (int x = 0; x < kSide; ++x)
                row[x] = row[x] ? row[x] + 0x00010101u : 0u;
            (void)store.WriteRow(row, 0, y, kSide);
        }
        benchmark::DoNotOptimize(row);
    }
}

void BM_TiledRows(benchmark::State& state)
{
    const int density = static_cast<int>(state.range(0));
    const bool write = state.range(1) != 0;
    const int tasks = static_cast<int>(state.range(2));
    auto store = bench_support::MakeDensityStore(kSide, density, 0xff808080u);
    if (!store) {
        state.SkipWithError("store allocation failed");
        return;
    }
    auto set = bench_support::MakeBands<TBand>(*store, tasks, [&](TBand& band, int i, bench_support::TTileRowBand rows) {
        band.store = store.get();
        band.buffer = tasks == 1 ? store->RowBuffer() : store->WorkerRowBuffer(i);
        band.top = rows.top;
        band.bottom = rows.bottom;
        band.write = write;
    });
    bench_support::TimeBands<TBand, RunBand>(state, set);
    const std::int64_t pixels = std::int64_t{kSide} * kSide;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * 4);
    state.SetLabel(bench_support::BandsLabel(density, write ? "edit" : "read", tasks));
}
BENCHMARK(BM_TiledRows)
    ->ArgNames({"sparse", "write", "tasks"})
    ->ArgsProduct({{kDense, kSparse}, {0, 1}, {1, 12}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
