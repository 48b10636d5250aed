// Whole polygons through the multi-row fill kernels: a star of 10,000
// vertices (5,000 shallow spikes, radius 2,000) centred in a 4096 x 4096
// target, one opaque colour. The spikes are kept shallow (inner radius 0.998
// of the outer) so that no scanline meets more than 255 edges, the kernels'
// limit. Peer figures for the same star: bench/pixman_polygon.c.
#include "engine/image/image32.h"
#include "engine/image/polygon_fill_kernels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/point_list.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 4096;
constexpr int kSpikes = 5000;
constexpr double kRadius = 2000.0;
constexpr double kRatio = 0.998;

struct TStar {
    vorn::TPointList points;
    vorn::TPolygonEdges edges;
    TStar()
    {
        points.MakeStar(kSide / 2.0, kSide / 2.0, kRadius, kRatio, kSpikes);
        for (std::size_t i = 0; i < points.Size(); ++i)
            edges.Add(&points[i], &points[(i + 1) % points.Size()]);
    }
};

vorn::TPolygonFill Options(int mode)
{
    vorn::TPolygonFill options;
    options.supersample = mode == 2;
    options.antialias = mode != 0;
    options.SetQuality(4);
    return options;
}

// Mode 0 plain, 1 anti-aliased ends, 2 supersampled at quality 4.
void BM_FillStarImage32(benchmark::State& state)
{
    const TStar star;
    vorn::CImage32 image(kSide, kSide);
    image.Fill(0);
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        vorn::TPolygonFill options = Options(mode);
        if (!vorn::FillPolygonEdgesImage32(image, star.edges, 0xff204080u, 255, options, -1, kSide)) {
            state.SkipWithError("fill failed");
            break;
        }
        benchmark::DoNotOptimize(image.Data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(star.points.Size()));
}
BENCHMARK(BM_FillStarImage32)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FillStarTiled32(benchmark::State& state)
{
    const TStar star;
    vorn::TiledImage32 store;
    if (!store.Resize(kSide, kSide)) {
        state.SkipWithError("no store");
        return;
    }
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        vorn::TPolygonFill options = Options(mode);
        if (!vorn::FillPolygonEdgesTiled32(store, star.edges, 0xff204080u, 255, options, -1, kSide)) {
            state.SkipWithError("fill failed");
            break;
        }
    }
}
BENCHMARK(BM_FillStarTiled32)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
