/*
 * Hands the layer list the function that runs its properties dialog.
 */
#include "ui/dialogs/edit_dialog_hooks.h"

#include "ui/dialogs/dialog_layer_prop.h"
#include "ui/panels/widget_layer_list.h"

void installEditDialogs()
{
    WidgetLayerList::propertiesDialog = runLayerPropertiesDialog;
}
