// Whole shapes painted row by row with the single-row polygon fills: a star
// of n outer points (2n edges) centred in a 1024 x 1024 image. Every row tests
// every edge, so this measures the crossing, sorting and span work per row
// without the banding of the multi-row kernels.
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/polygon_row_fill.h"
#include "engine/support/point_list.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kSide = 1024;

void BM_FillPolygonRows(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    vorn::TPointList star;
    star.MakeStar(kSide / 2.0, kSide / 2.0, kSide * 0.45, 0.6, points);
    vorn::TPolygonEdges edges;
    for (std::size_t i = 0; i < star.Size(); ++i)
        edges.Add(&star[i], &star[(i + 1) % star.Size()]);
    edges.Prepare();

    vorn::CImage32 image(kSide, kSide);
    vorn::CImage8 coverage(kSide, 4);
    coverage.Fill(0);
    vorn::TPolygonFill options;
    options.antialias = true;
    for (auto _ : state) {
        image.Fill(0);
        for (int y = 0; y < kSide; ++y) {
            vorn::TPolygonRowJob job{&image, &coverage, y, 0xff204080u, 200, &options, &edges};
            switch (kind) {
            case 0: vorn::FillPolygonRow32(image, y, job.colour, job.opacity, options, edges); break;
            case 1: vorn::FillPolygonRowNonZero32(job); break;
            default: vorn::FillPolygonRowAA32(job); break;
            }
        }
        benchmark::DoNotOptimize(image.Data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide);
    static const char* const kNames[] = {"even-odd", "non-zero", "sub-scanline"};
    state.SetLabel(std::string(kNames[kind]) + ", " + std::to_string(edges.Count()) + " edges, rows of 1024");
}
BENCHMARK(BM_FillPolygonRows)
    ->ArgsProduct({{16, 256, 2000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

} // namespace
