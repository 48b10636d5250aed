// A recorded 1000-sample pen stroke replayed on an A4 page at 600 dpi
// (4961 x 7016, 32-bit layer) the way the stroke tool feeds it: every
// accepted sample draws the newest segment, which places the dabs into the
// coverage plane and rebuilds the touched area of the layer from the saved
// pixels. Brush sizes 10, 100 and 500 px (the 500 px dabs are drawn in
// parallel bands). Reported as stroke samples per second (items/s); each
// pass starts from an empty layer and empty stroke planes, untimed.
#include "engine/brush/brush_renderer.h"
#include "engine/brush/brush_types.h"
#include "engine/image/tiled_work_buffer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kPageW = 4961;
constexpr int kPageH = 7016;
constexpr int kSampleCount = 1000;

std::vector<vorn::TStrokeSample> RecordedStroke()
{
    // A wave across the page, about 4.5 px between samples, pressure
    // swelling and fading along it.
    std::vector<vorn::TStrokeSample> samples;
    for (int i = 0; i < kSampleCount; ++i) {
        vorn::TStrokeSample s;
        const double t = static_cast<double>(i) / (kSampleCount - 1);
        s.x = 230.0 + 4500.0 * t;
        s.y = 3500.0 + 900.0 * std::sin(t * 6.283185307179586 * 1.5);
        s.pressure = 0.35 + 0.65 * std::sin(t * 3.141592653589793);
        s.timeMs = static_cast<std::uint32_t>(i * 8);
        samples.push_back(s);
    }
    return samples;
}

void PenStroke(benchmark::State& state)
{
    const double size = static_cast<double>(state.range(0));
    vorn::TiledImage32 store;
    vorn::TiledImage32 saved;
    vorn::TTiledWorkBuffer work;
    if (!store.Resize(kPageW, kPageH) || !saved.Resize(kPageW, kPageH) || !work.Resize(kPageW, kPageH)
        || !work.ResizeColorPlanes(kPageW, kPageH)) {
        state.SkipWithError("allocation failed");
        return;
    }
    vorn::CBrushInfo brush;
    brush.SetType(vorn::kBrushPen);
    vorn::TStrokeDrawParams params;
    params.size = size;
    params.colour = 0xff203040u;
    vorn::CBrushRenderer renderer;
    renderer.SetRendererType(vorn::kBrushPen);
    renderer.SetTarget32(&store, &saved, &work, nullptr);
    renderer.SetCanvasInfo(kPageW, kPageH, 600, 0.0);
    const std::vector<vorn::TStrokeSample> recorded = RecordedStroke();
    vorn::TStrokePath path;
    path.SetBrush(&brush);

    for (auto _ : state) {
        state.PauseTiming();
        store.Clear();
        work.ClearScratchPlanes();
        path.Clear();
        path.windowLength = 0;
        state.ResumeTiming();
        vorn::TRect dirty;
        for (vorn::TStrokeSample s : recorded) {
            if (path.AddSample(s, 1.0, true, false))
                renderer.DrawNewestSegment(path, dirty, params, false);
        }
        benchmark::DoNotOptimize(store.tiles);
    }
    state.SetItemsProcessed(state.iterations() * kSampleCount);
    state.counters["size_px"] = size;
}

} // namespace

BENCHMARK(PenStroke)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
