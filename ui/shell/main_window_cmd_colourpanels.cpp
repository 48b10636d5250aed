// The Color menu's commands that act on the fore and back colours and the
// colour panel's picker; none of them while the active document is busy.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/config_file.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/panel_registry.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"

#include "ui_main_window.h"

namespace {

void followColours()
{
    if (panelRegistry().colorPanel)
        panelRegistry().colorPanel->syncColor();
    if (panelRegistry().palettePanel)
        panelRegistry().palettePanel->syncPalette();
}

} // namespace

// The colour dock's swatches choose and leave the transparent colour
// without the Color menu, so the menu's states can be stale until it opens
// again or a key press runs its handler, and a key may reach these commands
// first. The engine's flag is what counts.
void MainWindow::onColorTrans()
{
    bool& transparent = vorn::GetEngineContext()->tools->transparentColor;
    if (guardSlot(sender(), ui->action_ColorTrans, nullptr) && !isMenuForbidden()) {
        // The command turns the transparent colour on or off; the toggled
        // check mark says the same unless it was stale.
        transparent = !transparent;
        if (WidgetColor* panel = panelRegistry().colorPanel) {
            panel->syncColor();
            panel->repaintPickers();
        }
    }
    // The check mark, and the swap that the transparent colour rules out.
    onColorMenu();
}

void MainWindow::onColorSwap()
{
    if (!guardSlot(sender(), ui->action_ColorSwap, nullptr) || isMenuForbidden() ||
        vorn::GetEngineContext()->tools->transparentColor)
        return;
    vorn::GetEngineContext()->tools->SwapColors();
    followColours();
}

void MainWindow::onColorInitialize()
{
    if (!guardSlot(sender(), ui->action_ColorInitialize, nullptr) || isMenuForbidden())
        return;
    vorn::GetEngineContext()->tools->ResetColors();
    followColours();
}

void MainWindow::setColourPickerType(int type)
{
    WidgetColor* panel = panelRegistry().colorPanel;
    if (!panel)
        return;
    panel->setPickerType(type);
    panel->repaint();
    ui->action_ColorBar->setChecked(panel->pickerType() == vorn::CColorPickerModel::kTypeBar);
    ui->action_ColorWheel->setChecked(panel->pickerType() == vorn::CColorPickerModel::kTypeWheel);
}

void MainWindow::chooseColourPickerType(int type)
{
    setColourPickerType(type);
    // Kept at once, as the preferences are.
    if (const WidgetColor* panel = panelRegistry().colorPanel; panel && config)
        (void)config->writeColorPickerType(panel->pickerType());
}

void MainWindow::onColorBar()
{
    if (guardSlot(sender(), ui->action_ColorBar, nullptr) && !isMenuForbidden())
        chooseColourPickerType(vorn::CColorPickerModel::kTypeBar);
}

void MainWindow::onColorWheel()
{
    if (guardSlot(sender(), ui->action_ColorWheel, nullptr) && !isMenuForbidden())
        chooseColourPickerType(vorn::CColorPickerModel::kTypeWheel);
}
