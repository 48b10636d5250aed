// The Color menu's commands that act on the fore and back colours and the
// colour panel's picker; none of them while the active document is busy.
#include "app/window/main_window.h"

#include "app/app_context.h"
#include "app/config_file.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_palette.h"

#include "engine/support/engine_context.h"
#include "engine/support/tool_settings.h"

#include "ui_main_window.h"

namespace {

// Brings both panels in line after the tool colours changed; a panel that does not exist is
// skipped.
void followColours()
{
    AppContext* context = AppContext::instance();
    if (context->colorPanel)
        context->colorPanel->syncColor();
    if (context->palettePanel)
        context->palettePanel->syncPalette();
}

} // namespace

void MainWindow::onColorTrans()
{
    // A reference to the tool setting itself: the refusal reads the old state through it, and the
    // accepted click writes through it.
    bool& transparent = vorn::GetEngineContext()->tools->transparentColor;
    if (!guardSlot(sender(), ui->action_ColorTrans, nullptr) || isMenuForbidden()) {
        // The click toggled the check mark; a refusal puts it back.
        ui->action_ColorTrans->setChecked(transparent);
        return;
    }
    transparent = ui->action_ColorTrans->isChecked();
    if (WidgetColor* panel = AppContext::instance()->colorPanel) {
        panel->syncColor();
        panel->repaintPickers();
    }
}

void MainWindow::onColorSwap()
{
    // Swapping is also refused while the transparent colour is checked.
    if (!guardSlot(sender(), ui->action_ColorSwap, nullptr) || isMenuForbidden() ||
        ui->action_ColorTrans->isChecked())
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

// Changes the panel and the two check marks without storing the choice; chooseColourPickerType
// adds the storing.
void MainWindow::setColourPickerType(int type)
{
    WidgetColor* panel = AppContext::instance()->colorPanel;
    if (!panel)
        return;
    panel->setPickerType(type);
    panel->repaint();
    // Both marks are set from the type the panel reports, not from the argument, so they show what
    // the panel really uses.
    ui->action_ColorBar->setChecked(panel->pickerType() == vorn::CColorPickerModel::kTypeBar);
    ui->action_ColorWheel->setChecked(panel->pickerType() == vorn::CColorPickerModel::kTypeWheel);
}

void MainWindow::chooseColourPickerType(int type)
{
    // The panel is changed first because the value written is read back from it. Without a panel
    // or a configuration nothing is stored.
    setColourPickerType(type);
    // Kept at once, as the preferences are.
    if (const WidgetColor* panel = AppContext::instance()->colorPanel; panel && config)
        (void)config->writeColorPickerType(panel->pickerType());
}

void MainWindow::onColorBar()
{
    // The guard runs first, and a refused command neither switches the picker nor writes the
    // configuration.
    if (guardSlot(sender(), ui->action_ColorBar, nullptr) && !isMenuForbidden())
        chooseColourPickerType(vorn::CColorPickerModel::kTypeBar);
}

void MainWindow::onColorWheel()
{
    if (guardSlot(sender(), ui->action_ColorWheel, nullptr) && !isMenuForbidden())
        chooseColourPickerType(vorn::CColorPickerModel::kTypeWheel);
}
