/*
 * Connects the signals of the brush and colour docks to the slots of the panels that follow them.
 * Each sender and receiver is first looked up through the registry and may be null, which drops
 * just the connections that need it. Brush changes travel between the list, its bottom bar, the
 * size panel, the controls and the preview; colour changes travel between the colour panel and the
 * palette, layer and reference panels.
 */
#include "ui/panels/panel_wiring.h"

#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_bottom.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_brush_list.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/panels/widget_brush_size.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/widget_reference.h"

namespace {

// Qt::UniqueConnection recognises duplicates only for pointers to member functions, so a lambda
// must not be passed as slot.
template <class Sender, class Signal, class Receiver, class Slot>
void join(Sender* sender, Signal signal, Receiver* receiver, Slot slot)
{
    if (sender && receiver)
        QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection);
}

} // namespace

void connectPanels(const PanelRegistry& panels)
{
    // The inner widgets are members of the panel, so the panel is tested before it is
    // dereferenced.
    WidgetBrushList* list = panels.brushPanel ? panels.brushPanel->brushList : nullptr;
    WidgetBrushBottom* bottom = panels.brushPanel ? panels.brushPanel->bottomBar : nullptr;
    WidgetBrushControl* control = panels.brushControlPanel;
    WidgetBrushPreview* preview = panels.brushPreviewPanel;

    // Slots run in the order they are joined: the controls take the brush
    // before the preview draws it.
    join(list, &WidgetBrushList::brushChosen, control, &WidgetBrushControl::updateControl);
    join(list, &WidgetBrushList::brushChosen, preview, &WidgetBrushPreview::showChosenBrush);
    join(list, &WidgetBrushList::brushEdited, control, &WidgetBrushControl::updateControl);
    join(list, &WidgetBrushList::brushEdited, preview, &WidgetBrushPreview::refreshTip);
    join(bottom, &WidgetBrushBottom::brushesChanged, control, &WidgetBrushControl::updateControl);
    join(bottom, &WidgetBrushBottom::brushesChanged, preview, &WidgetBrushPreview::refreshTip);
    join(bottom, &WidgetBrushBottom::brushRemoved, preview, &WidgetBrushPreview::refreshTip);
    // An edit in the controls goes out to the list and the preview, while a size reset in the
    // preview goes back to the list and the controls.
    join(control, &WidgetBrushControl::brushValuesChanged, list, &WidgetBrushList::repaintList);
    join(control, &WidgetBrushControl::brushValuesChanged, preview, &WidgetBrushPreview::followBrush);
    join(control, &WidgetBrushControl::tipChanged, preview, &WidgetBrushPreview::refreshTip);
    join(preview, &WidgetBrushPreview::brushSizeReset, list, &WidgetBrushList::repaintList);
    join(preview, &WidgetBrushPreview::brushSizeReset, control, &WidgetBrushControl::updateControl);
    join(panels.brushSizePanel, &WidgetBrushSize::sizeChosen, control, &WidgetBrushControl::setBrushSize);

    WidgetColor* colour = panels.colorPanel;
    // The colour panel and the palette follow each other. A slot here that emitted the signal its
    // counterpart listens to could set off an endless exchange.
    join(colour, &WidgetColor::foreColourChosen, panels.palettePanel, &WidgetPalette::syncPalette);
    join(panels.palettePanel ? panels.palettePanel->list : nullptr, &WidgetPaletteList::activeColorChanged, colour,
         &WidgetColor::onColorChanged);
    join(panels.palettePanel, &WidgetPalette::foreColourChanged, colour, &WidgetColor::syncColor);
    join(panels.layerPanel ? panels.layerPanel->list : nullptr, &WidgetLayerList::foreColourChanged, colour,
         &WidgetColor::syncColor);
    join(panels.referencePanel ? panels.referencePanel->view : nullptr, &WidgetReferenceMain::foreColourChanged,
         colour, &WidgetColor::syncColor);
}
