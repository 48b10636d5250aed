// A lasso selection of 10,000 points, anti-aliased (4 sub-scanlines, span
// ends weighted), rasterised into a 6000 x 4000 selection mask as the lasso
// tool does: a wobbly closed outline of radius about 1,500 around the
// canvas centre, filled by the non-zero rule (and, for scale, even-odd).
// bench/cairo_lasso.sh times cairo filling the same points into an A8 image
// in the same run; with VORN_LASSO_DUMP set to a file, the points are written
// there as text (one "x y" per line) and the summed coverage is printed.
#include "engine/image/shape_coverage.h"
#include "engine/image/tiled_image.h"
#include "engine/support/point_list.h"
#include "engine/support/polygon_fill.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;
constexpr int kPoints = 10000;

const vorn::TPointList& Lasso()
{
    static const vorn::TPointList lasso = [] {
        vorn::TPointList p;
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> jitter(-1.5, 1.5);
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2.0 * M_PI * i / kPoints;
            const double r = 1500.0 + 220.0 * std::sin(5.0 * a) + 90.0 * std::sin(23.0 * a + 1.0)
                           + 25.0 * std::sin(131.0 * a) + jitter(rng);
            p.Push(kW / 2.0 + 1.3 * r * std::cos(a), kH / 2.0 + r * std::sin(a));
        }
        if (const char* file = std::getenv("VORN_LASSO_DUMP")) {
            if (FILE* f = std::fopen(file, "w")) {
                for (const vorn::TPointD& q : p)
                    std::fprintf(f, "%.17g %.17g\n", q.x, q.y);
                std::fclose(f);
            }
        }
        return p;
    }();
    return lasso;
}

double Sum(const vorn::TiledImage8& t)
{
    double s = 0.0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            s += t.GetPixel(x, y);
    return s / 255.0;
}

void RunLasso(benchmark::State& state, bool nonZero)
{
    const vorn::TPointList& lasso = Lasso();
    vorn::TiledImage8 mask;
    if (!mask.Resize(kW, kH)) {
        state.SkipWithError("no mask");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        mask.Clear();
        state.ResumeTiming();
        vorn::TPolygonFill options;
        options.antialias = true;
        options.supersample = true;
        const bool ok = nonZero ? vorn::FillPointsTiled8NonZero(mask, lasso, 255, 255, options)
                                : vorn::FillPointsTiled8(mask, lasso, 255, 255, options);
        if (!ok) {
            state.SkipWithError("fill failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel("10,000-point lasso into 6000x4000");
    if (nonZero && std::getenv("VORN_LASSO_DUMP"))
        std::printf("ours: summed coverage %.1f pixels\n", Sum(mask));
}

void BM_LassoFillNonZero(benchmark::State& state)
{
    RunLasso(state, true);
}
void BM_LassoFillEvenOdd(benchmark::State& state)
{
    RunLasso(state, false);
}

BENCHMARK(BM_LassoFillNonZero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LassoFillEvenOdd)->Unit(benchmark::kMillisecond);

} // namespace
