// Reduced levels of an 8000 x 8000 32-bit store whose every tile holds
// varying pixels: a full recompute of the seven levels, and the level
// updates after small (16 x 16) changes at scattered places, as brush dabs
// cause them. Throughput of the recompute counts level-0 pixels.
#include "engine/image/tile_levels.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kSide = 8000;

struct TPyramidHolder {
    vorn::TiledImage32 store;
    vorn::TTilePyramid32 pyramid;

    TPyramidHolder()
    {
        pyramid.base = &store;
        for (auto*& level : pyramid.levels)
            level = new vorn::TiledImage32();
    }
    ~TPyramidHolder() { vorn::DeleteLevels32(pyramid); }

    bool Build()
    {
        if (!store.Resize(kSide, kSide))
            return false;
        for (int y = 0; y < kSide; ++y) {
            vorn::TBpp32* row = store.ReadRow(store.RowBuffer(), 0, y, kSide);
            for (int x = 0; x < kSide; ++x)
                row[x] = 0x80000000u | static_cast<vorn::TBpp32>((x * 7) ^ (y * 13));
            (void)store.WriteRow(row, 0, y, kSide);
        }
        return vorn::ResizeLevels32(pyramid) && vorn::RecomputeLevels32(pyramid);
    }
};

void BM_RecomputeLevels32(benchmark::State& state)
{
    auto holder = std::make_unique<TPyramidHolder>();
    if (!holder->Build()) {
        state.SkipWithError("store allocation failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::RecomputeLevels32(holder->pyramid));
    state.SetItemsProcessed(state.iterations() * std::int64_t{kSide} * kSide);
    state.SetLabel("8000 x 8000, 7 levels");
}
BENCHMARK(BM_RecomputeLevels32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateLevelsSmallRects32(benchmark::State& state)
{
    auto holder = std::make_unique<TPyramidHolder>();
    if (!holder->Build()) {
        state.SkipWithError("store allocation failed");
        return;
    }
    std::mt19937 rng(5);
    for (auto _ : state) {
        const int x = static_cast<int>(rng() % (kSide - 16));
        const int y = static_cast<int>(rng() % (kSide - 16));
        vorn::UpdateLevelsInRect32(holder->pyramid, x, y, 16, 16);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("one 16 x 16 change per item");
}
BENCHMARK(BM_UpdateLevelsSmallRects32)->Iterations(10000)->UseRealTime();

} // namespace
