// The main window's brush panels: their docks, and the brush list and its
// groups read at start-up and written at close.
#include "app/window/main_window.h"

#include "app/app_context.h"
#include "app/brush_groups_file.h"
#include "app/brush_list_file.h"
#include "l10n/uitext.h"
#include "ui/panels/brush_docks.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_list.h"

#include <QDockWidget>

// Builds the four brush docks from a table, handing each panel maker this window. Adding a panel
// takes one more row.
void MainWindow::createBrushDocks()
{
    // Read before the makers run, since they receive this window and with it the sizes; sizes
    // already present are kept.
    if (brushSizes.empty())
        brushSizes = BrushSizesFile(paths.brushSizeIniPath).read();
    const struct {
        DockPanel panel;
        QWidget* (*make)(MainWindow&);
        const char* objectName;
        int titleId; // common text
        Qt::DockWidgetArea area;
    } rows[] = {
        {DockPanel::BrushPreview, &createBrushPreviewDockPanel, "DockBrushPreview", 45, Qt::LeftDockWidgetArea},
        {DockPanel::BrushControl, &createBrushControlDockPanel, "DockBrushControl", 41, Qt::LeftDockWidgetArea},
        {DockPanel::Brush, &createBrushDockPanel, "DockBrush", 42, Qt::LeftDockWidgetArea},
        {DockPanel::BrushSize, &createBrushSizeDockPanel, "DockBrushSize", 48, Qt::RightDockWidgetArea},
    };
    for (const auto& row : rows) {
        // A panel that already has its dock is passed over, so a repeated call adds no second one.
        if (docks[static_cast<std::size_t>(row.panel)].dock)
            continue;
        auto* dock = new QDockWidget(nullptr, Qt::WindowFlags());
        // Qt's saveState and restoreState recognise docks by object name; renaming one loses its
        // saved position.
        dock->setObjectName(QLatin1String(row.objectName));
        dock->setWindowTitle(UiText::common(AppContext::instance(), row.titleId));
        dock->setWidget(row.make(*this));
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(row.area, dock);
        registerDock(row.panel, dock);
    }
    setDockNestingEnabled(true);
}

// Needs the brush panel to exist already; without it nothing is read.
void MainWindow::loadBrushList()
{
    WidgetBrush* dock = AppContext::instance()->brushPanel;
    if (!dock)
        return;
    WidgetBrushList& list = *dock->brushList;
    const BrushListContent content = BrushListFile(paths.brushIniPath).read();
    // Assigned before anything points into it; the selection below makes
    // the engine point at the right brush.
    list.brushes = content.brushes;
    if (list.brushes.empty())
        list.buildDefaultBrushes();
    // The stored index counts only for the list it came with. Five brushes read with index 3
    // select 3; an empty file leads to the default brushes and index 0.
    list.selectBrush(list.brushes.size() == content.brushes.size() && !content.brushes.empty() ? content.activeIndex
                                                                                                 : 0);
    list.updateLayout();
}

void MainWindow::loadBrushGroups()
{
    WidgetBrush* dock = AppContext::instance()->brushPanel;
    if (!dock)
        return;
    // The groups go straight into the list's view, so the layout has to be updated afterwards.
    dock->brushList->view.groups = BrushGroupsFile(paths.brushGroupIniPath).read();
    dock->brushList->updateLayout();
}

// Without the panel nothing is written and the files keep their contents. The results are dropped,
// so a failed write does not hold up the close.
void MainWindow::saveBrushList()
{
    WidgetBrush* dock = AppContext::instance()->brushPanel;
    if (!dock)
        return;
    (void)dock->brushList->saveList();
    (void)dock->brushList->saveGroups();
}
