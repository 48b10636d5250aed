// Filter > Cloud and Filter > Sand: fractal noise between the fore and back
// colours over the active layer (its 8-bit greys for an 8-bit layer), inside
// the selection, at once and as one undo step. A new seed every time, so a
// second run gives a new pattern.
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui/dialogs/filter_dialog_support.h"
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/random_noise.h"
#include "engine/support/clock.h"
#include "platform/wait_cursor.h"

#include <cstdint>

namespace {

enum class NoiseKind { Cloud, Sand };

void fillWithNoise(DocumentWindow& window, NoiseKind kind)
{
    vorn::TNoiseParams params;
    params.seed = static_cast<int>(vorn::ElapsedMs());
    if (kind == NoiseKind::Cloud)
        params.SetKind6();
    else
        params.SetKind8();
    const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    vorn::TLayerFilterRun run;
    run.kindB = vorn::kLayer8bpp;
    run.step = [&](vorn::CMangaLayer& layer, vorn::TFilterContext& context) {
        if (layer.kind == vorn::kLayer32bpp)
            (void)vorn::RandomNoise32(context, layer.store32, tools.ForeColor() | 0xff000000u,
                                      tools.BackColor() | 0xff000000u, params);
        else
            (void)vorn::RandomNoise8(context, layer.store8, static_cast<std::uint8_t>(tools.ForeInverseGrey()),
                                     static_cast<std::uint8_t>(tools.BackInverseGrey()), params);
    };
    (void)filter_dialog::applyToLayer(window, run);
}

} // namespace

void MainWindow::registerFilterNoise()
{
    const struct {
        QAction* action;
        NoiseKind kind;
    } kRows[] = {{ui->action_FilterCloud, NoiseKind::Cloud}, {ui->action_FilterSand, NoiseKind::Sand}};
    for (const auto& row : kRows)
        registerFilterCommand(row.action, [this, kind = row.kind](DocumentWindow& window) {
            {
                const vorn::CWaitCursorScope wait;
                fillWithNoise(window, kind);
            }
            updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
        });
}
