// Gaussian blur of a 4000 x 3000 RGBA layer of opaque noise at radius 2 and
// 8 (sampled kernel) and 50 (box passes), and the bilateral filter at its
// defaults, on one thread and on all filter threads; bench/vips_gaussblur.sh
// times the blur's peers on the same size. Each iteration filters a fresh
// copy (the copy is not timed). Throughput counts layer pixels.
#include "engine/filter/bilateral_filter.h"
#include "engine/filter/gaussian_blur.h"

#include "bench/noise_layer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const vorn::TiledImage32& NoiseLayer()
{
    static const std::unique_ptr<vorn::TiledImage32> layer = bench_support::MakeNoiseLayer(kWidth, kHeight, 1);
    return *layer;
}

void BM_GaussianBlur32(benchmark::State& state)
{
    const double radius = static_cast<double>(state.range(0));
    const bool threaded = state.range(1) != 0;
    bench_support::FilterFreshCopies(state, NoiseLayer(), threaded, [&](const vorn::TFilterContext& context, vorn::TiledImage32& layer) {
        benchmark::DoNotOptimize(vorn::GaussianBlur32(context, layer, radius));
    });
    state.SetLabel(threaded ? "4000 x 3000, all threads" : "4000 x 3000, 1 thread");
}
BENCHMARK(BM_GaussianBlur32)
    ->ArgsProduct({{2, 8, 50}, {0, 1}})
    ->ArgNames({"r", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

namespace {

// The bilateral filter at its dialog defaults (spatial step 16, range step
// 24, one pass, luminance key) over the same layer.
void BM_BilateralFilter32(benchmark::State& state)
{
    const bool threaded = state.range(0) != 0;
    bench_support::FilterFreshCopies(state, NoiseLayer(), threaded, [&](const vorn::TFilterContext& context, vorn::TiledImage32& layer) {
        if (!vorn::BilateralFilter32(context, layer, vorn::TBilateralParams()))
            state.SkipWithError("bilateral filter failed");
    });
    state.SetLabel(threaded ? "4000 x 3000, defaults, all threads" : "4000 x 3000, defaults, 1 thread");
}
BENCHMARK(BM_BilateralFilter32)->Arg(0)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
