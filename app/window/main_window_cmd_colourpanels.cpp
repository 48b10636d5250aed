// The colour and reference docks, and the Color menu's commands that act on
// the fore and back colours and the colour panel's picker.
#include "app/window/main_window.h"

#include "app/app_context.h"
#include "l10n/uitext.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/widget_reference.h"

#include "engine/support/engine_context.h"
#include "engine/support/tool_settings.h"

#include <QDockWidget>

#include "ui_main_window.h"

namespace {

void followColours()
{
    AppContext* context = AppContext::instance();
    if (context->colorPanel)
        context->colorPanel->syncColor();
    if (context->palettePanel)
        context->palettePanel->syncPalette();
}

} // namespace

void MainWindow::createColourPanelDocks()
{
    const struct {
        DockPanel panel;
        QWidget* (*make)(MainWindow&);
        const char* objectName;
        int titleId; // common text
        Qt::DockWidgetArea area;
    } rows[] = {
        {DockPanel::Color, &createColorDockPanel, "DockColor", 40, Qt::LeftDockWidgetArea},
        {DockPanel::Reference, &createReferenceDockPanel, "DockReference", 47, Qt::RightDockWidgetArea},
    };
    for (const auto& row : rows) {
        if (docks[static_cast<std::size_t>(row.panel)].dock)
            continue;
        auto* dock = new QDockWidget(nullptr, Qt::WindowFlags());
        dock->setObjectName(QLatin1String(row.objectName));
        dock->setWindowTitle(UiText::common(AppContext::instance(), row.titleId));
        dock->setWidget(row.make(*this));
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(row.area, dock);
        // Made after the saved layout was applied: its place in that layout
        // is restored here.
        restoreDockWidget(dock);
        registerDock(row.panel, dock);
    }
}

void MainWindow::onColorTrans()
{
    if (!guardSlot(sender(), ui->action_ColorTrans, nullptr))
        return;
    vorn::GetEngineContext()->tools->transparentColor = ui->action_ColorTrans->isChecked();
    if (WidgetColor* panel = AppContext::instance()->colorPanel) {
        panel->syncColor();
        panel->repaintPickers();
    }
}

void MainWindow::onColorSwap()
{
    if (!guardSlot(sender(), ui->action_ColorSwap, nullptr) || ui->action_ColorTrans->isChecked())
        return;
    vorn::GetEngineContext()->tools->SwapColors();
    followColours();
}

void MainWindow::onColorInitialize()
{
    if (!guardSlot(sender(), ui->action_ColorInitialize, nullptr))
        return;
    vorn::GetEngineContext()->tools->ResetColors();
    followColours();
}

void MainWindow::setColourPickerType(int type)
{
    WidgetColor* panel = AppContext::instance()->colorPanel;
    if (!panel)
        return;
    panel->setPickerType(type);
    panel->repaint();
    ui->action_ColorBar->setChecked(panel->pickerType() == vorn::CColorPickerModel::kTypeBar);
    ui->action_ColorWheel->setChecked(panel->pickerType() == vorn::CColorPickerModel::kTypeWheel);
}

void MainWindow::onColorBar()
{
    if (guardSlot(sender(), ui->action_ColorBar, nullptr))
        setColourPickerType(vorn::CColorPickerModel::kTypeBar);
}

void MainWindow::onColorWheel()
{
    if (guardSlot(sender(), ui->action_ColorWheel, nullptr))
        setColourPickerType(vorn::CColorPickerModel::kTypeWheel);
}
