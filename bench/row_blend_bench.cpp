// 32-bit row blends over 4096-pixel rows: normal over (mode 39), multiply
// (40) and screen (44), with straight-alpha sources that mix transparent,
// partial and opaque pixels over destinations that are opaque or of random
// alpha. "Random" rows pick the alpha class of every pixel at random (the
// worst case for per-block paths); "Runs" rows keep each class for 256
// pixels, as strokes and layers do. Each iteration restores the destination
// row first (a 16 KiB copy) so every run blends the same pixels.
//
// BM_RowBlend32_*: our rows alone, items (pixels) per second.
// BM_RowBlend32_MultiplyBuild/<dest>/<lanes>: multiply's runs onto a
// destination all opaque (1) or all of random alpha (2), as a composite's
// target and a folder's scratch hold them, in the AVX2 (8) or AVX-512 (16)
// build.
// BM_RowBlendVersusPixman/<runs>/<mode>: ours and pixman's OVER, MULTIPLY
// or SCREEN (on premultiplied copies of the same rows, as pixman wants
// them) timed in interleaved rounds of 2000 rows, median of 9 rounds each;
// the copy is included on both sides.
// Run: build/bench/vorn_bench --benchmark_filter=RowBlend
#include "bench/median.h"
#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/separable_rows.h"

#ifdef VORN_BENCH_HAS_PIXMAN
#include <pixman.h>
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using bench_support::Median;

constexpr int kRowPixels = 4096;

// The destination's alpha per run: random or opaque as drawn, or always
// one of them (a composite's opaque target, a folder's translucent scratch).
enum class EDest { kMixed, kOpaque, kTranslucent };

struct Rows {
    std::vector<vorn::TBpp32> src, dstOriginal, dst;
    // runLength 1: classes drawn per pixel; otherwise per run of pixels.
    explicit Rows(int runLength, EDest dest = EDest::kMixed)
        : src(kRowPixels), dstOriginal(kRowPixels), dst(kRowPixels)
    {
        std::mt19937 rng(1234);
        std::uint32_t pick = 0, dPick = 0;
        for (int i = 0; i < kRowPixels; ++i) {
            if (i % runLength == 0) {
                pick = rng() % 4;
                dPick = rng() % 3;
                if (dest != EDest::kMixed)
                    dPick = dest == EDest::kOpaque ? 1 : 0;
            }
            const std::uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xff;
            src[static_cast<std::size_t>(i)] = (rng() & 0xffffffu) | (alpha << 24);
            const std::uint32_t dAlpha = dPick == 0 ? rng() & 0xff : 255;
            dstOriginal[static_cast<std::size_t>(i)] = (rng() & 0xffffffu) | (dAlpha << 24);
        }
    }
};

void OurRow(Rows& rows, const vorn::TPaintOp32& op)
{
    std::memcpy(rows.dst.data(), rows.dstOriginal.data(), kRowPixels * sizeof(vorn::TBpp32));
    vorn::BlendRow32To32(op, rows.src.data(), 0, rows.dst.data(), 0, kRowPixels);
    benchmark::DoNotOptimize(rows.dst.data());
    benchmark::ClobberMemory();
}

void BlendRow(benchmark::State& state, int mode, std::uint8_t opacity, int runLength = 1,
              EDest dest = EDest::kMixed)
{
    Rows rows(runLength, dest);
    vorn::TPaintOp32 op;
    op.mode = static_cast<vorn::EPaintMode>(mode);
    op.opacity = opacity;
    for (auto _ : state)
        OurRow(rows, op);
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

// Multiply's full-alpha row in runs of 256 onto a destination of one class,
// by build: arguments EDest (1 opaque, 2 translucent) and lanes (8 is the
// AVX2 build every x86-64 with AVX2 runs, 16 the AVX-512 one).
void BM_RowBlend32_MultiplyBuild(benchmark::State& state)
{
    Rows rows(256, static_cast<EDest>(state.range(0)));
    const vorn::TVectorRowBuilds builds = vorn::VectorRowBuilds(vorn::EPaintMode::kMultiply);
    const vorn::TNormalRowFn row = state.range(1) == 16 ? builds.avx512 : builds.avx2;
    if (!row || (state.range(1) == 16 ? !vorn::CpuHasAvx512() : !vorn::CpuHasAvx2())) {
        state.SkipWithError("build not run here");
        return;
    }
    for (auto _ : state) {
        std::memcpy(rows.dst.data(), rows.dstOriginal.data(), kRowPixels * sizeof(vorn::TBpp32));
        row(rows.src.data(), rows.dst.data(), kRowPixels, 255);
        benchmark::DoNotOptimize(rows.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRowPixels);
}
void BM_RowBlend32_ScreenRuns(benchmark::State& state) { BlendRow(state, 44, 255, 256); }

// The restore alone, to subtract from the figures above.
void BM_RowBlend32_CopyOnly(benchmark::State& state) { BlendRow(state, 26, 255); }

#ifdef VORN_BENCH_HAS_PIXMAN
std::uint32_t Premultiplied(std::uint32_t p)
{
    const std::uint32_t a = p >> 24;
    std::uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((p >> shift) & 0xffu) * a + 127) / 255) << shift;
    return out;
}

template <class TRun>
double MegapixelsPerSecond(TRun run)
{
    constexpr int kRowsPerRound = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kRowsPerRound; ++k)
        run();
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    return kRowsPerRound * static_cast<double>(kRowPixels) / 1e6 / t.count();
}

// Arguments: run length (1 random, 256 runs), our paint mode (39, 40, 44).
void BM_RowBlendVersusPixman(benchmark::State& state)
{
    const int runLength = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    Rows ours(runLength), theirs(runLength);
    for (auto& p : theirs.src)
        p = Premultiplied(p);
    for (auto& p : theirs.dstOriginal)
        p = Premultiplied(p);
    pixman_image_t* s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kRowPixels, 1, theirs.src.data(), kRowPixels * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kRowPixels, 1, theirs.dst.data(), kRowPixels * 4);
    const pixman_op_t pixmanOp = mode == 40 ? PIXMAN_OP_MULTIPLY : mode == 44 ? PIXMAN_OP_SCREEN : PIXMAN_OP_OVER;
    vorn::TPaintOp32 op;
    op.mode = static_cast<vorn::EPaintMode>(mode);
    std::vector<double> ourRates, theirRates;
    for (auto _ : state) {
        for (int round = 0; round < 9; ++round) {
            ourRates.push_back(MegapixelsPerSecond([&] { OurRow(ours, op); }));
            theirRates.push_back(MegapixelsPerSecond([&] {
                std::memcpy(theirs.dst.data(), theirs.dstOriginal.data(), kRowPixels * sizeof(vorn::TBpp32));
                pixman_image_composite32(pixmanOp, s, nullptr, d, 0, 0, 0, 0, 0, 0, kRowPixels, 1);
                benchmark::DoNotOptimize(theirs.dst.data());
                benchmark::ClobberMemory();
            }));
        }
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    const double a = Median(ourRates), b = Median(theirRates);
    state.counters["ours_MPs"] = a;
    state.counters["pixman_MPs"] = b;
    state.counters["ours_over_pixman"] = a / b;
    const char* modeName = mode == 40 ? "multiply" : mode == 44 ? "screen" : "normal over";
    state.SetLabel(std::string(modeName) + (runLength == 1 ? ", random rows" : ", runs of 256"));
}
#endif

} // namespace

BENCHMARK(BM_RowBlend32_Normal);
BENCHMARK(BM_RowBlend32_NormalHalf);
BENCHMARK(BM_RowBlend32_Multiply);
BENCHMARK(BM_RowBlend32_Screen);
BENCHMARK(BM_RowBlend32_NormalRuns);
BENCHMARK(BM_RowBlend32_MultiplyRuns);
BENCHMARK(BM_RowBlend32_MultiplyBuild)->ArgsProduct({{1, 2}, {8, 16}});
BENCHMARK(BM_RowBlend32_ScreenRuns);
BENCHMARK(BM_RowBlend32_CopyOnly);
#ifdef VORN_BENCH_HAS_PIXMAN
BENCHMARK(BM_RowBlendVersusPixman)
    ->Args({1, 39})
    ->Args({256, 39})
    ->Args({1, 40})
    ->Args({256, 40})
    ->Args({1, 44})
    ->Args({256, 44})
    ->Iterations(1);
#endif
