// The canvas view on an A4 page at 600 dpi (4961 x 7016) with 10 layers: a
// full render of a 1920 x 1080 view at zoom 1/8 to 4, turned 30 degrees
// and straight, and the partial render after one dab-sized change (the
// pixels, their reduced levels and the render of that rectangle), as a
// stroke segment does it.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace vorn;

constexpr int kW = 4961;
constexpr int kH = 7016;
constexpr int kLayers = 10;
constexpr double kAngle30 = kTwoPi / 12.0;

CMangaLayer* Append(CMangaDocument& doc, std::uint32_t kind, int id, int mode)
{
    CMangaLayer* layer = doc.layers.AppendNew();
    layer->document = &doc;
    (void)layer->Resize(kW, kH);
    layer->kind = kind;
    layer->id = id;
    layer->mode = mode;
    return layer;
}

// Large areas (whole tiles of one colour, as a fill leaves them before any
// compaction) with off-grid edges and smaller opaque blocks, so every layer
// also holds tiles of varied pixels.
void Paint(CMangaLayer& layer, int k)
{
    const TBpp32 colour = (static_cast<TBpp32>(96 + 12 * k) << 24) | (0x00305090u * static_cast<TBpp32>(k + 1));
    layer.store32.FillRect(37 * k, 101 * k, kW - 300 - 41 * k, kH - 500 - 97 * k, colour);
    for (int r = 0; r < 6; ++r)
        layer.store32.FillRect(300 + 700 * r + 13 * k, 900 * r + 7 * k, 333, 517, 0xff000000u | (0x1f3f5fu * r));
}

struct TPage {
    CEngineSettings settings;
    std::unique_ptr<CMangaDocument> doc;
};

TPage& Page()
{
    static TPage page = [] {
        TPage p;
        p.doc = std::make_unique<CMangaDocument>(nullptr, &p.settings);
        (void)p.doc->Reset(kW, kH);
        Append(*p.doc, kLayer32bpp, 0, 1)->store32.Fill(0xffffffffu);
        const int modes[] = {1, 2, 7, 1, 14, 1, 3, 1, 9};
        for (int k = 1; k < kLayers; ++k)
            Paint(*Append(*p.doc, kLayer32bpp, k, modes[k - 1]), k);
        p.doc->SetActiveLayer(kLayers - 1);
        p.doc->RebuildAllLevels();
        return p;
    }();
    return page;
}

std::unique_ptr<CMangaView> MakeView(double zoom, double angle)
{
    auto view = std::make_unique<CMangaView>();
    view->SetDocument(Page().doc.get());
    view->Resize(1920, 1080);
    view->transform->SetZoom(zoom);
    view->transform->SetAngle(angle);
    view->transform->SetScroll(120, -80);
    return view;
}

// Zoom in eighths (1 = 1/8 .. 32 = 4) and the angle in degrees.
std::string ZoomLabel(int eighths)
{
    return eighths >= 8 ? std::to_string(eighths / 8) : "1/" + std::to_string(8 / eighths);
}

void BM_ViewFullRender(benchmark::State& state)
{
    const auto eighths = static_cast<int>(state.range(0));
    const auto degrees = static_cast<int>(state.range(1));
    auto view = MakeView(eighths / 8.0, kTwoPi * degrees / 360.0);
    // The first render maps the view's images; the row is the render that
    // repeats while the view stands.
    view->Redraw();
    for (auto _ : state) {
        view->Redraw();
        view->patches.Clear();
        benchmark::DoNotOptimize(view->displayImage.get());
    }
    state.SetLabel("A4 600 dpi, 10 layers, 1920x1080, zoom " + ZoomLabel(eighths) + ", " + std::to_string(degrees)
                   + " deg");
}
BENCHMARK(BM_ViewFullRender)
    ->ArgsProduct({{1, 2, 4, 8, 16, 32}, {0, 30}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_ViewDabRender(benchmark::State& state)
{
    const double zoom = state.range(0) == 0 ? 0.25 : 1.0;
    auto view = MakeView(zoom, kAngle30);
    view->Redraw();
    CMangaLayer& layer = *Page().doc->ActiveLayer();
    double cx = 0;
    double cy = 0;
    view->GetViewCenterInDoc(cx, cy);
    int k = 0;
    for (auto _ : state) {
        const int x = static_cast<int>(cx) + (k % 40) * 3;
        const int y = static_cast<int>(cy);
        ++k;
        (void)layer.store32.FillRect(x, y, 40, 40, 0xff102030u + static_cast<TBpp32>(k));
        layer.UpdatePyramidRect(x, y, 40, 40);
        TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
        view->RedrawRect(x, y, 40, 40, options);
        view->patches.Clear();
        benchmark::DoNotOptimize(view->displayImage.get());
    }
    state.SetLabel(std::string("40x40 dab, zoom ") + (zoom == 1.0 ? "1" : "1/4") + ", 30 deg");
}
BENCHMARK(BM_ViewDabRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
