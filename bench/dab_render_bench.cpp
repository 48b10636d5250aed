// Round dabs into a 4000 x 3000 tiled plane: hard, soft and grainy dabs of
// radius 2 to 1000 in the 8-bit coverage plane, soft dabs in the 16-bit air
// plane and watercolour dabs in the 64-bit plane. Radius 100 and above runs
// in bands. Reports dabs per second and dab-area pixels per second.
#include "engine/brush/dab_coverage.h"
#include "engine/brush/dab_render.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_Dab8)->ArgsProduct({{2, 10, 50, 200, 1000}, {kHard, kSoft, kGrain}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dab16Soft)->Arg(2)->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dab64Watercolour)->Arg(2)->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
