// Round dabs into a 4000 x 3000 tiled plane: hard, soft and grainy dabs of
// radius 2 to 1000 in the 8-bit coverage plane, soft dabs in the 16-bit air
// plane and watercolour dabs in the 64-bit plane. Radius 200 and above runs
// in bands. Reports dabs per second and dab-area pixels per second.
#include "engine/brush/dab_coverage.h"
#include "engine/brush/dab_render.h"

#include <benchmark/benchmark.h>

#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPlaneW = 4000;
constexpr int kPlaneH = 3000;

enum Kind { kHard, kSoft, kGrain };

template <class TParams>
TParams Params(int kind, decltype(TParams::value) value, decltype(TParams::opacity) opacity)
{
    TParams p;
    p.value = value;
    p.opacity = opacity;
    p.softEdge = kind == kSoft;
    p.grain = kind == kGrain;
    p.subSamples = 5;
    return p;
}

template <class TTile, class TParams, class TRender>
void RunDabs(benchmark::State& state, const TParams& params, TRender render)
{
    vorn::TiledImage<TTile> plane;
    if (!plane.Resize(kPlaneW, kPlaneH)) {
        state.SkipWithError("plane could not be allocated");
        return;
    }
    const double r = static_cast<double>(state.range(0));
    double x = 1000.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(render(plane, nullptr, 0, 0, x, 1500.5, r, params));
        x = x > 3000 ? 1000.25 : x + 0.37 * r;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["px/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * M_PI * r * r, benchmark::Counter::kIsRate);
}

void BM_Dab8(benchmark::State& state)
{
    vorn::FillNoiseTable(1);
    const auto params = Params<vorn::TDabParams8>(static_cast<int>(state.range(1)), 255, 200);
    RunDabs<vorn::CImage8>(state, params, &vorn::RenderDab8);
}

void BM_Dab16Soft(benchmark::State& state)
{
    const auto params = Params<vorn::TDabParams16>(kSoft, 0xffff, 0x8000);
    RunDabs<vorn::CImage16>(state, params, &vorn::RenderDab16);
}

void BM_Dab64Watercolour(benchmark::State& state)
{
    auto params = Params<vorn::TDabParams64>(kSoft, 0xffff'4000'8000'c000ull, 0x8000);
    params.hardness = 2.5;
    RunDabs<vorn::CImage64>(state, params, &vorn::RenderDab64);
}

// Colour dabs (32-bit, hard and soft) drawn row by row on the calling
// thread (argument 2 = 0) or in bands on the pool (1), at the radii around
// the band threshold, to place it where banding starts to pay.
void BM_Dab32Ways(benchmark::State& state)
{
    const auto params = Params<vorn::TDabParams32>(static_cast<int>(state.range(1)), 0xff3366ccu, 200);
    if (state.range(2) == 0) {
        RunDabs<vorn::CImage32>(state, params, &vorn::RenderDab32Rows);
        return;
    }
    const int bands = std::min(vorn::IdealThreadCount(), vorn::kDabMaxBands);
    RunDabs<vorn::CImage32>(state, params,
                            [bands](vorn::TiledImage32& t, const vorn::TiledImage8* m, int mx, int my, double cx,
                                    double cy, double r, const vorn::TDabParams32& p) {
                                return vorn::RenderDab32Bands(t, m, mx, my, cx, cy, r, p, bands);
                            });
}

} // namespace

BENCHMARK(BM_Dab32Ways)
    ->ArgsProduct({{10, 50, 100, 150, 200, 300}, {kHard, kSoft}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dab8)->ArgsProduct({{2, 10, 50, 200, 1000}, {kHard, kSoft, kGrain}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dab16Soft)->Arg(2)->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dab64Watercolour)->Arg(2)->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
