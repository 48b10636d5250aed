/*
 * Builds the four brush panels and ties them to the main window's services. Each factory creates
 * its panel without a parent, stores it in the panel registry and returns it for the caller to
 * place. All but the size panel's also subscribe a widget to DocumentChanges through
 * followBrushChanges, which from then on refreshes it when a change set names a wanted flag.
 */
#include "ui/panels/brush_docks.h"

#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_bottom.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/panels/widget_brush_size.h"
#include "ui/kit/widget_dnd_info_overlay.h"

#include "app/app_context.h"
#include "ui/kit/window_services.h"
#include "app/settings_folder.h"
#include "ui/kit/document_changes.h"
#include "ui/panels/panel_registry.h"


namespace {

// Runs `follow` on the panel for every change set that names one of `wanted`;
// the subscription ends with the panel.
template <class Panel, class Follow>
void followBrushChanges(WindowServices& main, Panel* panel, DocumentChanges::Changes wanted, Follow follow)
{
    // The panel is passed as the context object, which makes Qt drop the connection when it is
    // destroyed; otherwise the lambda would be left with a dangling pointer.
    QObject::connect(&main.documentChanges(), &DocumentChanges::changed, panel,
                     [panel, wanted, follow](DocumentChanges::Changes changes) {
                         // One shared flag is enough. The full set is handed on so that follow can
                         // tell which changes came.
                         if (changes & wanted)
                             follow(*panel, changes);
                     });
}

} // namespace

QWidget* createBrushDockPanel(WindowServices& main)
{
    auto* dock = new WidgetBrush;
    WidgetBrushList& list = *dock->brushList;
    list.bitmapFolder = main.settingsPaths().brushBitmapFolder;
    list.scriptFolder = main.settingsPaths().brushScriptFolder;
    list.brushListPath = main.settingsPaths().brushIniPath;
    list.brushGroupsPath = main.settingsPaths().brushGroupIniPath;
    panelRegistry().brushPanel = dock;
    followBrushChanges(main, &list, DocumentChanges::BrushList,
                       [](WidgetBrushList& l, DocumentChanges::Changes) { l.repaintList(); });
    main.addDropOverlay(dock);
    dock->bottomBar->updatePanel();
    return dock;
}

QWidget* createBrushControlDockPanel(WindowServices& main)
{
    auto* control = new WidgetBrushControl;
    panelRegistry().brushControlPanel = control;
    followBrushChanges(main, control, DocumentChanges::Changes(DocumentChanges::Brush) | DocumentChanges::BrushTip,
                       [](WidgetBrushControl& c, DocumentChanges::Changes) { c.updateControl(); });
    return control;
}

QWidget* createBrushPreviewDockPanel(WindowServices& main)
{
    auto* preview = new WidgetBrushPreview;
    panelRegistry().brushPreviewPanel = preview;
    const DocumentChanges::Changes tip = DocumentChanges::Changes(DocumentChanges::BrushTip) | DocumentChanges::BrushList;
    followBrushChanges(main, preview, tip | DocumentChanges::Brush,
                       [tip](WidgetBrushPreview& p, DocumentChanges::Changes changes) {
                           // Brush alone only updates the preview; BrushTip or BrushList renders
                           // the tip first and then updates the preview.
                           if (changes & tip)
                               p.renderBrushTip();
                           p.updatePreview();
                       });
    return preview;
}

QWidget* createBrushSizeDockPanel(WindowServices& main)
{
    auto* panel = new WidgetBrushSize;
    // The panel gets a pointer to the main window's own list, not a copy, so that list must
    // outlive the panel's use of it.
    panel->sizes = &main.brushSizeSteps();
    panel->sizesPath = main.settingsPaths().brushSizeIniPath;
    panelRegistry().brushSizePanel = panel;
    return panel;
}
