// The watercolour edge of an A4 page at 600 dpi (4961 x 7016): a 32-bit
// layer with a grid of opaque discs (a typical inked page), the whole edge
// result recomputed at the widest edge (10 px), and one brush-sized
// rectangle repainted as during a stroke. Throughput counts the page's pixels.
#include "engine/document/manga_layer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPageW = 4961;
constexpr int kPageH = 7016;

std::unique_ptr<vorn::CMangaLayer> MakePage()
{
    auto layer = std::make_unique<vorn::CMangaLayer>();
    if (!layer->SetSize(kPageW, kPageH))
        return nullptr;
    layer->ResizeEdgeImages();
    for (int y = 200; y < kPageH - 200; y += 400)
        for (int x = 200; x < kPageW - 200; x += 400)
            for (int dy = -120; dy <= 120; ++dy)
                for (int dx = -120; dx <= 120; ++dx)
                    if (dx * dx + dy * dy <= 120 * 120)
                        layer->store32.SetPixel(x + dx, y + dy, 0xff3366ccu);
    layer->SetEdgeEffect(1);
    layer->SetEdgeWidth(10);
    return layer;
}

void BM_WatercolourEdgeWholePage(benchmark::State& state)
{
    auto layer = MakePage();
    if (!layer) {
        state.SkipWithError("page could not be allocated");
        return;
    }
    for (auto _ : state)
        layer->RenderEdgeEffect(nullptr);
    state.SetBytesProcessed(state.iterations() * std::int64_t{kPageW} * kPageH * 4);
}
BENCHMARK(BM_WatercolourEdgeWholePage)->Unit(benchmark::kMillisecond);

void BM_WatercolourEdgeStrokeRect(benchmark::State& state)
{
    auto layer = MakePage();
    if (!layer) {
        state.SkipWithError("page could not be allocated");
        return;
    }
    layer->RenderEdgeEffect(nullptr);
    const vorn::TRect stroke(2000, 3000, 64, 64);
    for (auto _ : state)
        layer->RenderEdgeEffect(&stroke);
}
BENCHMARK(BM_WatercolourEdgeStrokeRect)->Unit(benchmark::kMicrosecond);

} // namespace
