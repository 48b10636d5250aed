// libFuzzer entry for the brush-script host: the input is the script of a
// script brush. It is read for its parameters as on selection, then draws
// one short stroke on a small 32-bit layer, with a budget of 100 ms per
// call, 500 ms per stroke and 16 MB of script memory.
#include "engine/brush/brush_renderer.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/brush/stroke_path.h"
#include "engine/image/tiled_image.h"
#include "engine/image/tiled_work_buffer.h"
#include "fuzz_support.h"

#include <cstdint>

namespace {

constexpr int kSide = 64;

struct TSample {
    double x;
    double y;
    double pressure;
};

void DrawStroke(vorn::CBrushInfo& brush)
{
    vorn::TiledImage32 store;
    vorn::TiledImage32 saved;
    vorn::TTiledWorkBuffer work;
    if (!store.Resize(kSide, kSide) || !saved.Resize(kSide, kSide) || !work.Resize(kSide, kSide) ||
        !work.ResizeColorPlanes(kSide, kSide))
        return;
    vorn::TStrokePath path;
    path.SetBrush(&brush);
    vorn::CBrushRenderer renderer;
    renderer.SetRendererType(vorn::kBrushProgram);
    vorn::TLuaLimits limits;
    limits.timeBudgetMs = 100;
    limits.totalBudgetMs = 500;
    limits.memoryBytes = 16u << 20;
    renderer.scriptLimits = limits;
    vorn::TStrokeDrawParams params;
    params.size = 12.0;
    params.colour = 0xffff0000u;
    params.colour2 = 0xff0000ffu;
    renderer.SetTarget32(&store, &saved, &work, nullptr);
    renderer.SetCanvasInfo(kSide, kSide, 600, 0.0);
    path.windowLength = 0;
    for (const TSample& s : {TSample{8, 30, 0.5}, TSample{24, 20, 1.0}, TSample{40, 40, 0.8}, TSample{56, 30, 0.3}}) {
        vorn::TStrokeSample sample;
        sample.x = s.x;
        sample.y = s.y;
        sample.pressure = s.pressure;
        vorn::TRect dirty;
        if (path.AddSample(sample, 1.0, true, false))
            renderer.DrawNewestSegment(path, dirty, params, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    static const QString folder = vorn::fuzz::EmptyFolder(QStringLiteral("scripts"));
    vorn::g_brushScriptFolder = folder.toStdWString();
    if (vorn::fuzz::WriteInput(QStringLiteral("scripts/input.lua"), data, size).isEmpty())
        return 0;
    vorn::CBrushInfo brush;
    brush.SetType(vorn::kBrushProgram);
    brush.script = L"input.lua";
    (void)vorn::LoadScriptBrushParams(brush, true);
    DrawStroke(brush);
    return 0;
}
