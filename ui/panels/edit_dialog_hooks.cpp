/*
 * Assigns dialog functions to static hooks of the dock panels, which can then open the dialogs
 * through them. One hook runs the other way: a dialog receives the brush panel's function for the
 * current brush.
 */
#include "ui/panels/edit_dialog_hooks.h"

#include "ui/dialogs/dialog_brush_folder.h"
#include "ui/dialogs/dialog_brush_param.h"
#include "ui/dialogs/dialog_brush_script.h"
#include "ui/dialogs/dialog_layer_prop.h"
#include "ui/dialogs/dialog_palette_name.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_size.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_palette.h"

void installEditDialogs()
{
    WidgetLayerList::propertiesDialog = runLayerPropertiesDialog;
    WidgetBrushList::groupNameDialog = runBrushGroupNameDialog;
    WidgetBrushList::brushEditDialog = runBrushEditDialog;
    DialogBS::currentBrush = WidgetBrushList::appCurrentBrush;
    WidgetBrushSize::sizeListDialog = runBrushSizeListDialog;
    WidgetPaletteList::nameDialog = runPaletteNameDialog;
}
