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

#include "bench/tile_bands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 10000;

using bench_support::kDense;
using bench_support::kSparse;

struct TBand {
    const vorn::TiledImage32* src = nullptr;
    vorn::TiledImage32* dst = nullptr;
    int mode = 0;
    int slot = -1;
    int top = 0;
    int rows = 0;
};

void RunBand(TBand& band)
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
    auto src = bench_support::MakeDensityStore(kSide, density, 0xc0806040u);
    auto dst = std::make_unique<vorn::TiledImage32>();
    if (!src || !dst->Resize(kSide, kSide)) {
        state.SkipWithError("store allocation failed");
        return;
    }
    auto set = bench_support::MakeBands<TBand>(*src, tasks, [&](TBand& band, int i, bench_support::TTileRowBand rows) {
        band = TBand{src.get(), dst.get(), mode, tasks == 1 ? -1 : i, rows.top, rows.bottom - rows.top};
    });
    // One untimed pass makes the destination's tiles.
    TBand whole{src.get(), dst.get(), mode, -1, 0, kSide};
    RunBand(whole);
    bench_support::TimeBands<TBand, RunBand>(state, set);
    const double pixels = static_cast<double>(kSide) * kSide;
    state.counters["MP/s"] =
        benchmark::Counter(pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(bench_support::BandsLabel(density, mode == 0 ? "copy" : "over", tasks));
}
BENCHMARK(BM_TiledBlit32)
    ->ArgNames({"sparse", "mode", "tasks"})
    ->ArgsProduct({{kDense, kSparse}, {0, 39}, {1, 12}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
