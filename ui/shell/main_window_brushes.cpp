// The main window's brush list and its groups, read at start-up and
// written at close.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/brush_groups_file.h"
#include "app/brush_list_file.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/panel_registry.h"

void MainWindow::applySelectedBrush()
{
    if (WidgetBrush* dock = panelRegistry().brushPanel)
        dock->brushList->applySelectedBrush();
}

void MainWindow::loadBrushList()
{
    WidgetBrush* dock = panelRegistry().brushPanel;
    if (!dock)
        return;
    WidgetBrushList& list = *dock->brushList;
    const BrushListContent content = BrushListFile(paths.brushIniPath).read();
    // Assigned before anything points into it; the selection below makes
    // the engine point at the right brush.
    list.brushes = content.brushes;
    list.setSavedList(content.brushes, content.activeIndex);
    if (list.brushes.empty())
        list.buildDefaultBrushes();
    list.selectBrush(list.brushes.size() == content.brushes.size() && !content.brushes.empty() ? content.activeIndex
                                                                                                 : 0);
    list.updateLayout();
    // A crash before the first change must find the brush that is chosen
    // now, not the last one the built-in set appended, nor a value the
    // reading held to its range.
    (void)list.followList();
}

void MainWindow::loadBrushGroups()
{
    WidgetBrush* dock = panelRegistry().brushPanel;
    if (!dock)
        return;
    dock->brushList->view.groups = BrushGroupsFile(paths.brushGroupIniPath).read();
    dock->brushList->updateLayout();
}

void MainWindow::saveBrushList()
{
    WidgetBrush* dock = panelRegistry().brushPanel;
    if (!dock)
        return;
    (void)dock->brushList->saveList();
    (void)dock->brushList->saveGroups();
}
