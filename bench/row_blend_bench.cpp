// 32-bit row blends over 4096-pixel rows: normal over (mode 39), multiply
// (40) and screen (44), with straight-alpha sources that mix transparent,
// partial and opaque pixels. "Random" rows pick the alpha class of every
// pixel at random (the worst case for the per-pixel fast paths); "Runs" rows
// keep each class for 256 pixels, as strokes and layers do. Each iteration
// restores the destination row first (a 16 KiB copy) so every run blends the
// same pixels. Throughput is reported as items (pixels) per second.
// Run: build/bench/vorn_bench --benchmark_filter=RowBlend
#include "engine/compose/paint_op.h"
#include "engine/compose/row_blend.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kRowPixels = 4096;

struct Rows {
    std::vector<vorn::TBpp32> src, dstOriginal, dst;
    // runLength 1: classes drawn per pixel; otherwise per run of pixels.
    explicit Rows(int runLength) : src(kRowPixels), dstOriginal(kRowPixels), dst(kRowPixels)
    {
        std::mt19937 rng(1234);
        std::uint32_t pick = 0, dPick = 0;
        for (int i = 0; i < kRowPixels; ++i) {
            if (i % runLength == 0) {
                pick = rng() % 4;
                dPick = rng() % 3;
            }
            const std::uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xff;
            src[static_cast<std::size_t>(i)] = (rng() & 0xffffffu) | (alpha << 24);
            const std::uint32_t dAlpha = dPick == 0 ? rng() & 0xff : 255;
            dstOriginal[static_cast<std::size_t>(i)] = (rng() & 0xffffffu) | (dAlpha << 24);
        }
    }
};

void BlendRow(benchmark::State& state, int mode, std::uint8_t opacity, int runLength = 1)
{
    Rows rows(runLength);
    vorn::TPaintOp32 op;
    op.mode = mode;
    op.opacity = opacity;
    for (auto _ : state) {
        std::memcpy(rows.dst.data(), rows.dstOriginal.data(), kRowPixels * sizeof(vorn::TBpp32));
        vorn::BlendRow32To32(op, rows.src.data(), 0, rows.dst.data(), 0, kRowPixels);
        benchmark::DoNotOptimize(rows.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRowPixels);
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRowPixels / 1e6, benchmark::Counter::kIsRate);
}

void BM_RowBlend32_Normal(benchmark::State& state) { BlendRow(state, 39, 255); }
void BM_RowBlend32_NormalHalf(benchmark::State& state) { BlendRow(state, 39, 128); }
void BM_RowBlend32_Multiply(benchmark::State& state) { BlendRow(state, 40, 255); }
void BM_RowBlend32_Screen(benchmark::State& state) { BlendRow(state, 44, 255); }
void BM_RowBlend32_NormalRuns(benchmark::State& state) { BlendRow(state, 39, 255, 256); }
void BM_RowBlend32_MultiplyRuns(benchmark::State& state) { BlendRow(state, 40, 255, 256); }
void BM_RowBlend32_ScreenRuns(benchmark::State& state) { BlendRow(state, 44, 255, 256); }

// The restore alone, to subtract from the figures above.
void BM_RowBlend32_CopyOnly(benchmark::State& state) { BlendRow(state, 26, 255); }

} // namespace

BENCHMARK(BM_RowBlend32_Normal);
BENCHMARK(BM_RowBlend32_NormalHalf);
BENCHMARK(BM_RowBlend32_Multiply);
BENCHMARK(BM_RowBlend32_Screen);
BENCHMARK(BM_RowBlend32_NormalRuns);
BENCHMARK(BM_RowBlend32_MultiplyRuns);
BENCHMARK(BM_RowBlend32_ScreenRuns);
BENCHMARK(BM_RowBlend32_CopyOnly);
