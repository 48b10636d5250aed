// The main window's dock panels: the table that builds them around the
// document area, the Window menu's commands that show and hide them, one at
// a time or all at once with Tab, and the floating material dock.
#include "ui/shell/main_window.h"
#include "ui/shell/dock_actions.h"

#include "app/app_context.h"
#include "app/brush_groups_file.h"
#include "l10n/uitext.h"
#include "ui/panels/brush_docks.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/panel_wiring.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_material.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/widget_reference.h"
#include "ui_main_window.h"

#include "engine/support/interface_style.h"
#include "platform/wait_cursor.h"

#include <QAction>
#include <QDockWidget>
#include <QStatusBar>

namespace {

struct DockRow {
    DockPanel panel;
    // Null while the panel is not part of the program: its dock is left out
    // and its Window entry stays disabled.
    QWidget* (*make)(WindowServices&);
    const char* objectName;
    int titleId; // common text
    Qt::DockWidgetArea area;
};

// In creation order: within an area the docks stack top to bottom in it.
const DockRow kDockRows[kDockPanelCount] = {
    {DockPanel::Color, &createColorDockPanel, "DockColor", 40, Qt::LeftDockWidgetArea},
    {DockPanel::Palette, &createPaletteDockPanel, "DockPalette", 46, Qt::LeftDockWidgetArea},
    {DockPanel::BrushPreview, &createBrushPreviewDockPanel, "DockBrushPreview", 45, Qt::LeftDockWidgetArea},
    {DockPanel::BrushControl, &createBrushControlDockPanel, "DockBrushControl", 41, Qt::LeftDockWidgetArea},
    {DockPanel::Brush, &createBrushDockPanel, "DockBrush", 42, Qt::LeftDockWidgetArea},
    {DockPanel::Navi, &createNavigatorDockPanel, "DockNavi", 43, Qt::RightDockWidgetArea},
    {DockPanel::Layer, &createLayerDockPanel, "DockLayer", 44, Qt::RightDockWidgetArea},
    {DockPanel::Reference, &createReferenceDockPanel, "DockReference", 47, Qt::RightDockWidgetArea},
    {DockPanel::BrushSize, &createBrushSizeDockPanel, "DockBrushSize", 48, Qt::RightDockWidgetArea},
};

// The order in which Show/Hide freezes, hides and unfreezes the panels.
constexpr DockPanel kShowHideOrder[kDockPanelCount] = {
    DockPanel::Color, DockPanel::Palette, DockPanel::BrushPreview, DockPanel::BrushControl, DockPanel::Brush,
    DockPanel::BrushSize, DockPanel::Navi, DockPanel::Layer, DockPanel::Reference};

} // namespace

void MainWindow::createDockPanels()
{
    if (brushSizes.empty())
        brushSizes = BrushSizesFile(paths.brushSizeIniPath).read();
    const AppContext* context = AppContext::instance();
    for (const DockRow& row : kDockRows) {
        if (!row.make || docks[static_cast<std::size_t>(row.panel)].dock)
            continue;
        QWidget* panel = row.make(*this);
        auto* dock = new QDockWidget(nullptr, Qt::WindowFlags());
        dock->setObjectName(QLatin1String(row.objectName));
        dock->setWindowTitle(UiText::common(context, row.titleId));
        dock->setWidget(panel);
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(row.area, dock);
        registerDock(row.panel, dock);
    }
    connectPanels(panelRegistry());
    setDockNestingEnabled(true);
    addMaterialDockEntry();
}

void MainWindow::addMaterialDockEntry()
{
    // The material library has no entry in the form; without one a painter
    // could never reach it. It sits after the docked panels of the Window
    // menu, under the panel's own title.
    if (materialDockAction)
        return;
    materialDockAction = new QAction(UiText::material(AppContext::instance(), 0), this);
    materialDockAction->setObjectName(QStringLiteral("actWindowMaterial"));
    materialDockAction->setCheckable(true);
    const QList<QAction*> entries = ui->menu_Window->actions();
    const int after = entries.indexOf(ui->action_WindowBrushSize);
    ui->menu_Window->insertAction(after + 1 < entries.size() ? entries[after + 1] : nullptr, materialDockAction);
    connect(materialDockAction, &QAction::triggered, this, [this] {
        if (guardSlot(sender(), materialDockAction, &MainWindow::onWindowMenu))
            showMaterialDock();
    });
}

QDockWidget* MainWindow::dockOf(DockPanel panel) const
{
    return docks[static_cast<std::size_t>(panel)].dock;
}

void MainWindow::toggleDock(DockPanel panel, QAction* own)
{
    if (!guardSlot(sender(), own, &MainWindow::onWindowMenu))
        return;
    if (QDockWidget* dock = dockOf(panel))
        dock->setVisible(!dock->isVisible());
}

void MainWindow::onWindowColor() { toggleDock(DockPanel::Color, ui->action_WindowColor); }
void MainWindow::onWindowPalette() { toggleDock(DockPanel::Palette, ui->action_WindowPalette); }
void MainWindow::onWindowBrushPreview() { toggleDock(DockPanel::BrushPreview, ui->action_WindowBrushPreview); }
void MainWindow::onWindowBrushControl() { toggleDock(DockPanel::BrushControl, ui->action_WindowBrushControl); }
void MainWindow::onWindowBrush() { toggleDock(DockPanel::Brush, ui->action_WindowBrush); }
void MainWindow::onWindowNavigator() { toggleDock(DockPanel::Navi, ui->action_WindowNavigator); }
void MainWindow::onWindowLayer() { toggleDock(DockPanel::Layer, ui->action_WindowLayer); }
void MainWindow::onWindowReference() { toggleDock(DockPanel::Reference, ui->action_WindowReference); }
void MainWindow::onWindowBrushSize() { toggleDock(DockPanel::BrushSize, ui->action_WindowBrushSize); }

void MainWindow::createMaterialDock(bool visible)
{
    if (materialDock) {
        materialDock->setVisible(visible);
        return;
    }
    materialDock = new QDockWidget(this);
    materialPanel = new WidgetMaterial(paths.settingsFolder, materialDock);
    materialDock->setWidget(materialPanel);
    materialDock->setObjectName(QStringLiteral("DockMaterial"));
    materialDock->setWindowTitle(UiText::material(AppContext::instance(), 0));
    materialDock->setAllowedAreas(Qt::NoDockWidgetArea);
    materialDock->setFloating(true);
    materialDock->show();
    materialDock->move(geometry().topLeft() + QPoint(0, 30));
    materialDock->resize(static_cast<int>(300 * vorn::UiScale()), static_cast<int>(0.75 * height()));
}

void MainWindow::showMaterialDock()
{
    if (materialDock)
        materialDock->setVisible(!materialDock->isVisible());
    else
        createMaterialDock(true);
}

void MainWindow::onWindowStatus()
{
    if (!guardSlot(sender(), ui->action_WindowStatus, &MainWindow::onWindowMenu))
        return;
    statusBar()->setVisible(!statusBar()->isVisible());
    if (config)
        (void)config->writeStatusBarVisible(statusBar()->isVisible());
}

void MainWindow::onWindowShowHide()
{
    if (!guardSlot(sender(), ui->action_WindowShowHide, &MainWindow::onWindowMenu))
        return;
    if (isMenuForbidden())
        return;
    const vorn::CWaitCursorScope wait;
    // Frozen, the panels' hidden flags ignore the hide and show events that
    // follow, so a dock the user closed stays closed after the restore.
    for (DockPanel panel : kShowHideOrder)
        docks[static_cast<std::size_t>(panel)].frozen = true;
    if (docksHidden) {
        restoreState(savedDockState, kLayoutVersion);
    } else {
        savedDockState = saveState(kLayoutVersion);
        for (DockPanel panel : kShowHideOrder) {
            const DockSlot& slot = docks[static_cast<std::size_t>(panel)];
            if (slot.dock && !slot.hidden)
                slot.dock->hide();
        }
    }
    for (DockPanel panel : kShowHideOrder)
        docks[static_cast<std::size_t>(panel)].frozen = false;
    docksHidden = !docksHidden;
}

void MainWindow::keepAbsentDocksDisabled()
{
    for (const DockAction& entry : dockActions(*ui))
        if (!dockOf(entry.panel))
            entry.action->setEnabled(false);
}
