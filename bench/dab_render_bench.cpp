// Round dabs into a 4000 x 3000 tiled plane: hard, soft and grainy dabs of
// radius 2 to 1000 in the 8-bit coverage plane, soft dabs in the 16-bit air
// plane and watercolour dabs in the 64-bit plane. Large dabs run in bands
// (kDabBandRadius). Reports dabs per second (items) and dab-area pixels per
// second.
//
// The colour dabs have their peer in the same run when libmypaint is
// installed: BM_MypaintDab draws round colour dabs of the same radii, at the
// same places and opacity, into libmypaint's fixed tiled surface of the same
// size; hardness 1 against our hard dabs, 0.5 against our soft ones. Compare
// items_per_second (dabs/s) of BM_Dab32 and BM_MypaintDab from one run with
// interleaved repetitions, e.g. with the filter 'BM_(Dab32|MypaintDab)/' and
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true (medians). OMP_NUM_THREADS=1 holds libmypaint to one thread (it draws the tiles of an
// atomic section with OpenMP).
//
// BM_DabVersusMypaint gives the ratio from one benchmark: rounds of the same
// dabs drawn by us and by the peer, one after the other, and the medians of
// the rounds' rates.
#include "bench/median.h"
#include "engine/brush/dab_coverage.h"
#include "engine/brush/dab_render.h"

#include <benchmark/benchmark.h>

#include "engine/support/parallel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#ifdef VORN_BENCH_HAS_MYPAINT
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#endif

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

// Colour dabs as the brushes draw them (bands from kDabBandRadius on), hard
// (argument 2 = 0) and soft (1).
void BM_Dab32(benchmark::State& state)
{
    const auto params = Params<vorn::TDabParams32>(static_cast<int>(state.range(1)), 0xff3366ccu, 200);
    RunDabs<vorn::CImage32>(state, params, &vorn::RenderDab32);
}

#ifdef VORN_BENCH_HAS_MYPAINT
// The peer: groups of 20 dabs per atomic section, since libmypaint queues
// dabs per tile and draws them when the section ends. Items are dabs.
void BM_MypaintDab(benchmark::State& state)
{
    constexpr int kGroup = 20;
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kPlaneW, kPlaneH);
    if (!fixed) {
        state.SkipWithError("surface could not be allocated");
        return;
    }
    auto* surface = reinterpret_cast<MyPaintSurface*>(fixed);
    const auto r = static_cast<float>(state.range(0));
    const float hardness = state.range(1) == kHard ? 1.0f : 0.5f;
    double x = 1000.25;
    for (auto _ : state) {
        mypaint_surface_begin_atomic(surface);
        for (int i = 0; i < kGroup; ++i) {
            mypaint_surface_draw_dab(surface, static_cast<float>(x), 1500.5f, r, 0.8f, 0.4f, 0.2f, 200.0f / 255.0f,
                                     hardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
            x = x > 3000 ? 1000.25 : x + 0.37 * r;
        }
        MyPaintRectangle changed;
        mypaint_surface_end_atomic(surface, &changed);
    }
    state.SetItemsProcessed(state.iterations() * kGroup);
    state.counters["px/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kGroup * M_PI * r * r,
                                                benchmark::Counter::kIsRate);
    mypaint_surface_unref(surface);
}
BENCHMARK(BM_MypaintDab)->ArgsProduct({{10, 50, 100}, {kHard, kSoft}})->Unit(benchmark::kMicrosecond)->UseRealTime();

// Dabs per second of one round of `count` dabs drawn by draw(x, y, radius),
// x stepping as in the benchmarks above on the row y = 1500.5; with `vary`
// 1 or 2, dab i's radius is r times 0.75 .. 1.25 (a golden-ratio sequence),
// as under changing pressure, and with 2 its centre also moves by a
// fraction of a pixel across and down (another such sequence), as the
// places of a drawn stroke do.
template <class TDraw>
double DabsPerSecond(int count, double r, int vary, TDraw draw)
{
    double x = 1000.25;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const double golden = 0.6180339887498949 * i;
        const double silver = 0.4142135623730950 * i;
        const double shift = vary == 2 ? silver - std::floor(silver) : 0.0;
        draw(x + shift, 1500.5 + shift * 0.7, vary ? r * (0.75 + 0.5 * (golden - std::floor(golden))) : r);
        x = x > 3000 ? 1000.25 : x + 0.37 * r;
    }
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    return count / t.count();
}

// Arguments: radius, hard (0) or soft (1), one size (0), sizes varying by
// up to a quarter from dab to dab (1), or those sizes at places varying by
// fractions of a pixel (2). Our colour dabs and the peer's in interleaved
// rounds (2000 dabs each up to radius 16, fewer for larger dabs so a round
// covers about as many pixels, at least 40; the peer's in atomic sections
// of 20, as BM_MypaintDab), into planes of the same size; medians of 9
// rounds. Dabs stepping along one row meet few sub-pixel phases, so our
// small hard dabs find most shapes cached, at one size and, less often, at
// varying sizes; with the places varying too, nearly every shape is worked
// out afresh. `bands` 1 draws ours row by row on the calling thread, more
// splits each dab into that many bands over the pool.
void DabsAgainstMypaint(benchmark::State& state, int bands)
{
    constexpr int kGroup = 20;
    const double r = static_cast<double>(state.range(0));
    const int kDabs = std::clamp(static_cast<int>(2000.0 * 16.0 * 16.0 / (r * r)), 40, 2000);
    const int kind = static_cast<int>(state.range(1));
    const int vary = static_cast<int>(state.range(2));
    vorn::TiledImage32 plane;
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kPlaneW, kPlaneH);
    if (!plane.Resize(kPlaneW, kPlaneH) || !fixed) {
        if (fixed)
            mypaint_surface_unref(reinterpret_cast<MyPaintSurface*>(fixed));
        state.SkipWithError("plane could not be allocated");
        return;
    }
    auto* surface = reinterpret_cast<MyPaintSurface*>(fixed);
    const auto params = Params<vorn::TDabParams32>(kind, 0xff3366ccu, 200);
    const float hardness = kind == kHard ? 1.0f : 0.5f;
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int round = 0; round < 9; ++round) {
            ours.push_back(DabsPerSecond(kDabs, r, vary, [&](double x, double y, double radius) {
                benchmark::DoNotOptimize(
                    bands > 1 ? vorn::RenderDab32Bands(plane, nullptr, 0, 0, x, y, radius, params, bands)
                              : vorn::RenderDab32Rows(plane, nullptr, 0, 0, x, y, radius, params));
            }));
            int inGroup = 0;
            mypaint_surface_begin_atomic(surface);
            theirs.push_back(DabsPerSecond(kDabs, r, vary, [&](double x, double y, double radius) {
                mypaint_surface_draw_dab(surface, static_cast<float>(x), static_cast<float>(y),
                                         static_cast<float>(radius), 0.8f, 0.4f, 0.2f, 200.0f / 255.0f, hardness,
                                         1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
                if (++inGroup == kGroup) {
                    MyPaintRectangle changed;
                    mypaint_surface_end_atomic(surface, &changed);
                    mypaint_surface_begin_atomic(surface);
                    inGroup = 0;
                }
            }));
            MyPaintRectangle changed;
            mypaint_surface_end_atomic(surface, &changed);
        }
    }
    mypaint_surface_unref(surface);
    const double a = bench_support::Median(ours), b = bench_support::Median(theirs);
    state.counters["ours_kdabs"] = a / 1e3;
    state.counters["mypaint_kdabs"] = b / 1e3;
    state.counters["ours_over_mypaint"] = a / b;
    state.counters["ours_ms_per_dab"] = 1e3 / a;
    state.counters["mypaint_ms_per_dab"] = 1e3 / b;
    state.SetLabel(std::string(kind == kHard ? "hard" : "soft") + ", radius " + std::to_string(state.range(0)) +
                   (vary ? " +-25 %" : "") + (vary == 2 ? ", places varying" : "") +
                   (bands > 1 ? ", ours in " + std::to_string(bands) + " bands" : ", ours on one thread"));
}

// Ours on the calling thread alone.
void BM_DabVersusMypaint(benchmark::State& state)
{
    DabsAgainstMypaint(state, 1);
}
BENCHMARK(BM_DabVersusMypaint)->ArgsProduct({{4, 10, 16, 250, 500}, {kHard, kSoft}, {0, 1, 2}})->Iterations(1);

// Large dabs of ours split over every core (the peer as above).
void BM_DabVersusMypaintAllCores(benchmark::State& state)
{
    DabsAgainstMypaint(state, std::min(vorn::IdealThreadCount(), vorn::kDabMaxBands));
}
BENCHMARK(BM_DabVersusMypaintAllCores)->ArgsProduct({{250, 500}, {kHard, kSoft}, {0}})->Iterations(1);
#endif

// Colour dabs drawn row by row on the calling thread (argument 2 = 0) or in
// bands on the pool (1), at the radii around the band threshold, to place
// it where banding starts to pay.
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

// Rates from wall time: banded dabs and the peer's OpenMP run on several
// threads.
BENCHMARK(BM_Dab32)->ArgsProduct({{4, 10, 16, 50, 100}, {kHard, kSoft}})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Dab32Ways)
    ->ArgsProduct({{50, 100, 150, 200, 250, 300, 400}, {kHard, kSoft}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_Dab8)
    ->ArgsProduct({{2, 10, 50, 200, 1000}, {kHard, kSoft, kGrain}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_Dab16Soft)->Arg(2)->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Dab64Watercolour)
    ->Arg(2)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
