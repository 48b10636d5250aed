// The halftone screen of an 8-bit layer: building its cells for a ruling
// (round dots; the coarsest rulings have the largest cells and the slowest
// build), and drawing the dots of an A4 page at 600 dpi (4961 x 7016) whose
// every tile holds grey values. Throughput counts the page's pixels.
#include "engine/document/halftone_screen.h"
#include "engine/document/halftone_screen_render.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kPageW = 4961;
constexpr int kPageH = 7016;
constexpr int kRoundDots = 1;

// Arguments: lines per inch, resolution in dots per inch.
void BM_HalftoneScreenBuild(benchmark::State& state)
{
    const auto lines = static_cast<double>(state.range(0));
    const auto dpi = static_cast<int>(state.range(1));
    for (auto _ : state) {
        vorn::CHalftoneScreen screen;
        screen.Build(kRoundDots, lines, dpi);
        benchmark::DoNotOptimize(screen.cellWidth);
    }
}
BENCHMARK(BM_HalftoneScreenBuild)
    ->Args({60, 600})
    ->Args({10, 600})
    ->Args({5, 600})
    ->Args({5, 1200})
    ->Unit(benchmark::kMillisecond);

// Argument: lines per inch at 600 dpi.
void BM_HalftoneWholePageDots(benchmark::State& state)
{
    vorn::TiledImage8 grey;
    vorn::TiledImage1 dots;
    if (!grey.Resize(kPageW, kPageH) || !dots.Resize(kPageW, kPageH)) {
        state.SkipWithError("page could not be allocated");
        return;
    }
    for (int y = 0; y < kPageH; ++y)
        for (int x = 0; x < kPageW; ++x)
            grey.SetPixel(x, y, static_cast<std::uint8_t>((x + y) * 255 / (kPageW + kPageH)));
    vorn::CHalftoneScreen screen;
    screen.Build(kRoundDots, static_cast<double>(state.range(0)), 600);
    const vorn::TRect page(0, 0, kPageW, kPageH);
    for (auto _ : state)
        vorn::HalftoneRectTo1(dots, grey, page, screen, vorn::TScreenOrigin{}, nullptr);
    state.SetItemsProcessed(state.iterations() * std::int64_t{kPageW} * kPageH);
}
BENCHMARK(BM_HalftoneWholePageDots)->Arg(60)->Arg(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
