// The 3D scene drawn as guides: the scene of a new 3D layer and a street of
// 200 boxes with divisions, rendered into a 1280 x 960 image (the viewport of
// the tool window at full screen), with and without back-face culling; and
// picking in the street. No peer draws these guides; the figure is the time
// per frame a drag in the tool window costs.
#include "engine/image/image32.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorn;

constexpr int kW = 1280;
constexpr int kH = 960;

void Street(C3DScene& scene)
{
    scene.BuildDefault();
    for (int i = 0; i < 200; ++i) {
        C3DObject* box = scene.AddBox(0xff40ff40u);
        box->SetBox(40 + i % 7 * 10, 60 + i % 5 * 30, 50);
        box->px = (i % 2 ? 1 : -1) * 150.0;
        box->pz = (i / 2) * 70.0 - 3000;
        box->ry = 0.05 * (i % 9);
        box->divlong = 6;
        box->divshort = 3;
        box->PlaceOnGround(0);
    }
}

void Render(benchmark::State& state, bool street, bool culling)
{
    C3DScene scene;
    if (street)
        Street(scene);
    else
        scene.BuildDefault();
    C3DView view;
    view.SetScene(&scene);
    view.culling = culling;
    view.ry = 0.3;
    view.UpdateEye();
    CImage32 image;
    CImage32 shadows;
    (void)image.Resize(kW, kH);
    (void)shadows.Resize(kW, kH);
    for (auto _ : state) {
        image.Fill(0xffffffffu);
        shadows.Fill(0xffff0000u);
        view.DrawPerspectiveGuides(&image, &shadows, TRect(0, 0, kW, kH));
        benchmark::DoNotOptimize(image.GetPixel(kW / 2, kH / 2));
    }
    state.counters["objects"] = scene.Count();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kW) * kH);
}

void BM_Scene3DDefaultScene(benchmark::State& state)
{
    Render(state, false, false);
}

void BM_Scene3DStreet(benchmark::State& state)
{
    Render(state, true, false);
}

void BM_Scene3DStreetCulled(benchmark::State& state)
{
    Render(state, true, true);
}

void BM_Scene3DPickInStreet(benchmark::State& state)
{
    C3DScene scene;
    Street(scene);
    C3DView view;
    view.SetScene(&scene);
    view.UpdateEye();
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.PickObject(TRect(0, 0, kW, kH), x % kW, kH / 2));
        x += 37;
    }
    state.counters["objects"] = scene.Count();
}

} // namespace

BENCHMARK(BM_Scene3DDefaultScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene3DStreet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene3DStreetCulled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene3DPickInStreet)->Unit(benchmark::kMicrosecond);
