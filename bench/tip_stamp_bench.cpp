// Stamp rate of the image-tip brushes and the per-dab cost of a script
// brush.
//
// TipStamps: one bitmap stamp (or one scatter particle) per item, from a
// 64 x 64 tip image (dark disc, soft edge) scaled to 50 or 300 px, with
// random rotation, on a 32-bit layer of 2000 x 2000; bilinear transform,
// normal blend. Reported as stamps per second (items/s).
//
// PenDab20 / ScriptDab20: one round dab of size 20 per item at scattered
// positions, drawn by the pen's dab renderer (into the coverage plane) and
// by a script brush whose "main" draws the same dab through bs_ellipse
// (straight into the layer, mode 0); the difference per dab is the cost of
// the Lua call and the script primitive. Items/s are dabs per second. The
// peer of the stamps (libvips compositing the same stamps) is timed by
// bench/vips_stamps.sh.
#include "engine/brush/brush_renderer.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/tip_set.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_work_buffer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 2000;

vorn::CImage32 DiscTip()
{
    vorn::CImage32 tip;
    (void)tip.Resize(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
            const int a = d >= 1.0 ? 0 : static_cast<int>(255 * (1.0 - d * d));
            tip.SetPixel(x, y, static_cast<vorn::TBpp32>(a) << 24 | 0x202020u);
        }
    }
    return tip;
}

struct TStampRig {
    vorn::TiledImage32 store;
    vorn::TiledImage32 saved;
    vorn::TTiledWorkBuffer work;
    vorn::TBrushTipSet tips;
    vorn::CBrushInfo brush;
    vorn::TStrokePath path;
    vorn::TStrokeDrawParams params;
    vorn::CBrushRenderer renderer;
    bool ok = false;

    explicit TStampRig(int type)
    {
        ok = store.Resize(kSide, kSide) && saved.Resize(kSide, kSide) && work.Resize(kSide, kSide)
            && work.ResizeColorPlanes(kSide, kSide);
        tips.SetTip(DiscTip(), 0);
        brush.SetType(type);
        brush.tips = &tips;
        path.SetBrush(&brush);
        vorn::TStrokeSample a;
        a.x = 100;
        a.y = 100;
        vorn::TStrokeSample b = a;
        b.x = 1900;
        path.allowRepeats = true;
        path.AddSample(a, 1.0, true, false);
        path.AddSample(b, 1.0, true, false);
        renderer.SetRendererType(type);
        renderer.SetTarget32(&store, &saved, &work, nullptr);
        renderer.firstDab = true;
    }
};

void TipStamps(benchmark::State& state, int type)
{
    TStampRig rig(type);
    if (!rig.ok) {
        state.SkipWithError("allocation failed");
        return;
    }
    const double size = static_cast<double>(state.range(0));
    rig.brush.options.value[1] = type == vorn::kBrushScatter ? 100 : rig.brush.options.value[1];
    vorn::TDabState dab;
    dab.path = &rig.path;
    dab.params = &rig.params;
    dab.radius = size * 0.5;
    dab.alpha = 255;
    dab.distance = 0.0;
    std::int64_t stamps = 0;
    int k = 0;
    for (auto _ : state) {
        dab.x = 200 + (k * 37) % 1600;
        dab.y = 200 + (k * 53) % 1600;
        ++k;
        bool drawn = false;
        if (type == vorn::kBrushScatter) {
            rig.brush.stampCarry = 1.0;
            rig.renderer.RenderScatter(dab, 0, 1.0, 0.5, drawn);
        } else {
            rig.renderer.RenderBitmap(dab, 0, 1.0, 0.5, drawn);
        }
        stamps += drawn ? 1 : 0;
    }
    state.SetItemsProcessed(stamps);
    state.counters["px"] = size;
}

void BitmapStamps(benchmark::State& state)
{
    TipStamps(state, vorn::kBrushBitmap);
}

void ScatterStamps(benchmark::State& state)
{
    TipStamps(state, vorn::kBrushScatter);
}

BENCHMARK(BitmapStamps)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScatterStamps)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

// One dab per item at scattered positions, size 20, mode 0: the pen's dab
// renderer against "main" of a script drawing the same round dab.
void DabOverhead(benchmark::State& state, int type)
{
    QTemporaryDir dir;
    const std::wstring oldFolder = vorn::g_brushScriptFolder;
    vorn::g_brushScriptFolder = dir.path().toStdWString() + L"/";
    {
        QFile f(dir.path() + "/dab.lua");
        (void)f.open(QIODevice::WriteOnly);
        f.write("function main(x, y, p)\n"
                "  local w = bs_width()\n"
                "  bs_ellipse(x, y, w, w, 0, 0, 0, 0, 255)\n"
                "end\n");
    }
    TStampRig rig(type);
    if (!rig.ok) {
        state.SkipWithError("allocation failed");
        return;
    }
    rig.brush.script = L"dab.lua";
    vorn::TDabState dab;
    dab.path = &rig.path;
    dab.params = &rig.params;
    dab.radius = 10.0;
    dab.maxRadius = 10.0;
    dab.alpha = 255;
    bool drawn = false;
    rig.renderer.firstDab = true;
    if (type == vorn::kBrushProgram) {
        rig.renderer.RunScriptMain(dab, 0, 1.0, 0.5, drawn);
        if (!rig.renderer.scriptLoaded) {
            state.SkipWithError("script did not load");
            return;
        }
    }
    rig.renderer.firstDab = false;
    int k = 0;
    for (auto _ : state) {
        dab.x = 200 + (k * 37) % 1600;
        dab.y = 200 + (k * 53) % 1600;
        const double t = (k % 100) / 100.0;
        ++k;
        if (type == vorn::kBrushProgram)
            rig.renderer.RunScriptMain(dab, 0, 1.0, t, drawn);
        else
            rig.renderer.RenderPenDabs(dab, drawn);
    }
    state.SetItemsProcessed(state.iterations());
    vorn::g_brushScriptFolder = oldFolder;
}

void PenDab20(benchmark::State& state)
{
    DabOverhead(state, vorn::kBrushPen);
}

void ScriptDab20(benchmark::State& state)
{
    DabOverhead(state, vorn::kBrushProgram);
}

BENCHMARK(PenDab20)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptDab20)->Unit(benchmark::kMicrosecond);

} // namespace
