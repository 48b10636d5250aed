// One material picture drawn over a whole A4 page at 600 dpi (4960 x 7015),
// as a layer's open or redraw draws it: a 512 x 512 screentone scaled by 17
// and turned by 0.3 radians, so that it covers every pixel of the page,
// onto a cleared tiled store. Cases: an opaque tone (black dots on white),
// bilinear and nearest; a translucent one (anti-aliased dots on clear),
// bilinear and nearest, at opacity 255 and 128; each on the calling thread
// alone and with every worker. items_per_second counts page pixels.
//
// BM_MaterialBitmapLargeSource: a page-sized picture (a scanned page of
// tone dots, every tile made) placed over the page turned by 0.3 radians at
// its own size, as a pasted page is drawn: the source is read tile by tile
// where a plain copy of it (139 MB) used to be made on every drawing.
#include "engine/document/material_quad.h"
#include "engine/support/parallel.h"

#include "bench/thread_limit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int kPageWidth = 4960;
constexpr int kPageHeight = 7015;
constexpr int kToneSide = 512;
constexpr int kDotPitch = 16;

// Dots of a tone with soft edges: the coverage of each pixel, 0..255.
std::uint32_t DotCoverage(int x, int y)
{
    const double cx = (x % kDotPitch) - kDotPitch / 2 + 0.5;
    const double cy = (y % kDotPitch) - kDotPitch / 2 + 0.5;
    const double d = std::sqrt(cx * cx + cy * cy);
    const double c = std::min(1.0, std::max(0.0, 5.0 - d));
    return static_cast<std::uint32_t>(c * 255.0 + 0.5);
}

std::unique_ptr<vorn::TiledImage32> MakeTone(bool opaque, int width = kToneSide, int height = kToneSide)
{
    auto s = std::make_unique<vorn::TiledImage32>();
    if (!s->Resize(width, height))
        return nullptr;
    for (int y = 0; y < height; ++y) {
        vorn::TBpp32* row = s->ReadRow(s->RowBuffer(), 0, y, width);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = DotCoverage(x, y);
            const std::uint32_t grey = 255 - c;
            row[x] = opaque ? 0xff000000u | grey * 0x010101u : c << 24;
        }
        (void)s->WriteRow(row, 0, y, width);
    }
    return s;
}

const vorn::TiledImage32* Tone(bool opaque)
{
    static const std::unique_ptr<vorn::TiledImage32> solid = MakeTone(true);
    static const std::unique_ptr<vorn::TiledImage32> clear = MakeTone(false);
    return opaque ? solid.get() : clear.get();
}

void BM_MaterialBitmapPage(benchmark::State& state)
{
    const bool opaque = state.range(0) != 0;
    vorn::TQuadDrawOp op;
    op.sampling = static_cast<int>(state.range(1));
    op.opacity = static_cast<std::uint8_t>(state.range(2));
    const int threads = state.range(3) != 0 ? vorn::ParallelThreadCount() : 1;
    const bench_support::CThreadLimit limit(threads);
    const vorn::TiledImage32* tone = Tone(opaque);
    vorn::TiledImage32 page;
    if (!tone || !page.Resize(kPageWidth, kPageHeight)) {
        state.SkipWithError("out of memory");
        return;
    }
    for (auto _ : state) {
        page.Clear();
        if (!vorn::DrawMaterialBitmapTiled32(page, kPageWidth / 2.0, kPageHeight / 2.0, 0.3, 17.0, 17.0, *tone, op))
            state.SkipWithError("not drawn");
        benchmark::DoNotOptimize(page.tiles);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPageWidth) * kPageHeight);
    state.SetLabel(std::string(opaque ? "opaque" : "translucent") + (op.sampling ? " bilinear" : " nearest")
                   + ", " + std::to_string(threads) + " threads");
}

void BM_MaterialBitmapLargeSource(benchmark::State& state)
{
    static const std::unique_ptr<vorn::TiledImage32> scan = MakeTone(true, kPageWidth, kPageHeight);
    vorn::TQuadDrawOp op;
    op.sampling = static_cast<int>(state.range(0));
    const int threads = state.range(1) != 0 ? vorn::ParallelThreadCount() : 1;
    const bench_support::CThreadLimit limit(threads);
    vorn::TiledImage32 page;
    if (!scan || !page.Resize(kPageWidth, kPageHeight)) {
        state.SkipWithError("out of memory");
        return;
    }
    for (auto _ : state) {
        page.Clear();
        if (!vorn::DrawMaterialBitmapTiled32(page, kPageWidth / 2.0, kPageHeight / 2.0, 0.3, 1.0, 1.0, *scan, op))
            state.SkipWithError("not drawn");
        benchmark::DoNotOptimize(page.tiles);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPageWidth) * kPageHeight);
    state.SetLabel(std::string(op.sampling ? "bilinear" : "nearest") + ", " + std::to_string(threads) + " threads");
}

} // namespace

BENCHMARK(BM_MaterialBitmapLargeSource)
    ->ArgNames({"sampling", "parallel"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_MaterialBitmapPage)
    ->ArgNames({"opaque", "sampling", "opacity", "parallel"})
    ->ArgsProduct({{1}, {1, 0}, {255}, {0, 1}})
    ->ArgsProduct({{0}, {1, 0}, {255, 128}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
