// Row reads and row edits (read, change, write back) over a 10000 x 10000
// 32-bit tiled store, whole rows at a time: dense (every tile present) and
// sparse (one tile in 64 present, the rest fill values), on the calling
// thread and in 12 bands of owned tile rows with the worker row buffers.
// Throughput counts the store's pixels (4 bytes each) per pass.
#include "engine/image/tiled_image.h"
#include "engine/support/parallel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 10000;

enum Density { kDense = 0, kSparse = 1 };

std::unique_ptr<vorn::TiledImage32> MakeStore(int density)
{
    auto store = std::make_unique<vorn::TiledImage32>();
    if (!store->Resize(kSide, kSide))
        return nullptr;
    if (density == kDense) {
        (void)store->FillAbsentTiles(0xff808080u);
    } else {
        for (int row = 0; row < store->tilesDown; ++row)
            for (int col = 0; col < store->tilesAcross; ++col)
                if ((row * store->tilesAcross + col) % 64 == 0)
                    if (vorn::CImage32* tile = store->GetTile(col, row))
                        tile->Fill(0xff808080u);
    }
    return store;
}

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
    auto store = MakeStore(density);
    if (!store) {
        state.SkipWithError("store allocation failed");
        return;
    }
    std::vector<TBand> bands(tasks);
    std::vector<void*> items;
    const int tileRows = store->tilesDown;
    for (int i = 0; i < tasks; ++i) {
        TBand& band = bands[i];
        band.store = store.get();
        band.buffer = tasks == 1 ? store->RowBuffer() : store->WorkerRowBuffer(i);
        band.top = (i * tileRows / tasks) * vorn::kTileSize;
        band.bottom = std::min(((i + 1) * tileRows / tasks) * vorn::kTileSize, kSide);
        band.write = write;
        items.push_back(&band);
    }
    for (auto _ : state) {
        if (tasks == 1)
            RunBand(bands[0]);
        else
            vorn::ParallelRun(tasks, [](void* item) -> void* {
                RunBand(*static_cast<TBand*>(item));
                return nullptr;
            }, items);
        benchmark::ClobberMemory();
    }
    const std::int64_t pixels = std::int64_t{kSide} * kSide;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * 4);
    state.SetLabel(std::string(density == kDense ? "dense" : "sparse") + (write ? " edit" : " read") + ", "
                   + std::to_string(tasks) + (tasks == 1 ? " task" : " tasks"));
}
BENCHMARK(BM_TiledRows)
    ->ArgNames({"sparse", "write", "tasks"})
    ->ArgsProduct({{kDense, kSparse}, {0, 1}, {1, 12}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
