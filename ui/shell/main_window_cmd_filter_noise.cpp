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
#include "engine/edit/engine_context.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/clock.h"
#include "platform/wait_cursor.h"

#include <cstdint>

namespace {

enum class NoiseKind { Cloud, Sand };

void fillWithNoise(DocumentWindow& window, NoiseKind kind)
{
    vorn::TNoiseFilter noise;
    noise.params.seed = static_cast<int>(vorn::ElapsedMs());
    if (kind == NoiseKind::Cloud)
        noise.params.SetKind6();
    else
        noise.params.SetKind8();
    const vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    noise.fore = tools.ForeColor() | 0xff000000u;
    noise.back = tools.BackColor() | 0xff000000u;
    noise.foreInk = static_cast<std::uint8_t>(tools.ForeInverseGrey());
    noise.backInk = static_cast<std::uint8_t>(tools.BackInverseGrey());
    (void)filter_dialog::applyToLayer(window, noise, vorn::NoProgressCallback());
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
