#include "ui/panels/brush_docks.h"

#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_bottom.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/panels/widget_brush_size.h"
#include "ui/kit/widget_dnd_info_overlay.h"

#include "app/app_context.h"
#include "ui/shell/main_window.h"

#include <QPointer>

namespace {

// A link that does nothing once its panel is gone.
template <class Panel>
MainWindowLinks::Action step(Panel* panel, void (*work)(Panel&))
{
    const QPointer<Panel> self(panel);
    return [self, work]() {
        if (self)
            work(*self);
    };
}

} // namespace

QWidget* createBrushDockPanel(MainWindow& main)
{
    auto* dock = new WidgetBrush;
    WidgetBrushList& list = *dock->brushList;
    list.bitmapFolder = main.paths.brushBitmapFolder;
    list.scriptFolder = main.paths.brushScriptFolder;
    list.brushListPath = main.paths.brushIniPath;
    list.brushGroupsPath = main.paths.brushGroupIniPath;
    AppContext::instance()->brushPanel = dock;
    main.links.brushListRepaint = step<WidgetBrushList>(&list, [](WidgetBrushList& l) { l.repaintList(); });
    main.links.applySelectedBrush = step<WidgetBrushList>(&list, [](WidgetBrushList& l) { l.applySelectedBrush(); });
    main.dropOverlays.append(new WidgetDnDInfoOverlay(dock, &main));
    dock->bottomBar->updatePanel();
    return dock;
}

QWidget* createBrushControlDockPanel(MainWindow& main)
{
    auto* control = new WidgetBrushControl;
    AppContext::instance()->brushControlPanel = control;
    main.links.brushControlUpdate = step<WidgetBrushControl>(control, [](WidgetBrushControl& c) { c.updateControl(); });
    main.links.brushControlCheckTimeout =
        step<WidgetBrushControl>(control, [](WidgetBrushControl& c) { c.checkOptionTimeout(); });
    return control;
}

QWidget* createBrushPreviewDockPanel(MainWindow& main)
{
    auto* preview = new WidgetBrushPreview;
    AppContext::instance()->brushPreviewPanel = preview;
    main.links.brushPreviewUpdate = step<WidgetBrushPreview>(preview, [](WidgetBrushPreview& p) { p.updatePreview(); });
    main.links.brushPreviewRenderTip =
        step<WidgetBrushPreview>(preview, [](WidgetBrushPreview& p) { p.renderBrushTip(); });
    return preview;
}

QWidget* createBrushSizeDockPanel(MainWindow& main)
{
    auto* panel = new WidgetBrushSize;
    panel->sizes = &main.brushSizes;
    panel->sizesPath = main.paths.brushSizeIniPath;
    AppContext::instance()->brushSizePanel = panel;
    return panel;
}
