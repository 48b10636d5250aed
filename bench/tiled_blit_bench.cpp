// The 32-bit blit of one 10000 x 10000 tiled store into another of the same
// size: dense (every tile present) and sparse (one tile in 64 present, the
// rest empty), as a copy (mode 0) and as normal-over painting (mode 39), on
// the calling thread and in 12 bands of owned tile rows with the worker row
// buffers. The destination keeps its tiles between passes, so every pass
// does the same work (an untimed first pass makes them). Reported as
// megapixels of the store per second (counter MP/s);
// bench/vips_tiled_blit.sh times comparable work in libvips.
#include "engine/compose/tiled_blit.h"
#include "engine/support/parallel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 10000;

enum Density { kDense = 0, kSparse = 1 };

std::unique_ptr<vorn::TiledImage32> MakeSource(int density)
{
    auto store = std::make_unique<vorn::TiledImage32>();
    if (!store->Resize(kSide, kSide))
        return nullptr;
    for (int row = 0; row < store->tilesDown; ++row)
        for (int col = 0; col < store->tilesAcross; ++col)
            if (density == kDense || (row * store->tilesAcross + col) % 64 == 0)
                if (vorn::CImage32* tile = store->GetTile(col, row))
                    tile->Fill(0xc0806040u);
    return store;
}

struct TBand {
    const vorn::TiledImage32* src = nullptr;
    vorn::TiledImage32* dst = nullptr;
    int mode = 0;
    int slot = -1;
    int top = 0;
    int rows = 0;
};

void RunBand(const TBand& band)
{
    vorn::TPaintOp32 op;
    op.mode = static_cast<vorn::EPaintMode>(band.mode);
    op.workerSlot = band.slot;
    (void)vorn::BlitTiled32To32(op, *band.dst, 0, band.top, *band.src, 0, band.top, kSide, band.rows);
}

void BM_TiledBlit32(benchmark::State& state)
{
    const int density = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const int tasks = static_cast<int>(state.range(2));
    auto src = MakeSource(density);
    auto dst = std::make_unique<vorn::TiledImage32>();
    if (!src || !dst->Resize(kSide, kSide)) {
        state.SkipWithError("store allocation failed");
        return;
    }
    std::vector<TBand> bands(tasks);
    std::vector<void*> items;
    const int tileRows = src->tilesDown;
    for (int i = 0; i < tasks; ++i) {
        TBand& band = bands[i];
        band.src = src.get();
        band.dst = dst.get();
        band.mode = mode;
        band.slot = tasks == 1 ? -1 : i;
        band.top = (i * tileRows / tasks) * vorn::kTileSize;
        band.rows = std::min(((i + 1) * tileRows / tasks) * vorn::kTileSize, kSide) - band.top;
        items.push_back(&band);
    }
    // One untimed pass makes the destination's tiles.
    RunBand(TBand{src.get(), dst.get(), mode, -1, 0, kSide});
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
    const double pixels = static_cast<double>(kSide) * kSide;
    state.counters["MP/s"] =
        benchmark::Counter(pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(density == kDense ? "dense" : "sparse") + (mode == 0 ? " copy" : " over") + ", "
                   + std::to_string(tasks) + (tasks == 1 ? " task" : " tasks"));
}
BENCHMARK(BM_TiledBlit32)
    ->ArgNames({"sparse", "mode", "tasks"})
    ->ArgsProduct({{kDense, kSparse}, {0, 39}, {1, 12}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
