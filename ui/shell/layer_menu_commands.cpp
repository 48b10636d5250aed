/*
 * Carries out layer commands on one canvas window by handing the engine an edit context built from
 * it, then has the panels and the view follow. Changes to the layer table share one refresh, the
 * two flips pass on the update flags the engine returns, and other commands name their own flags
 * or just lay the window out again. Two commands take another road: masking is recorded in the
 * history and then written to the layer here, and the flag toggle drives the layer panel's check
 * boxes and handlers.
 */
#include "ui/shell/layer_menu_commands.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "l10n/uitext.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/move_reach_notice.h"
#include "ui/kit/window_services.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_panel.h"
#include "platform/wait_cursor.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/mirror_commands.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"

#include <QCheckBox>

#include <cstdint>
#include <string>

// Shared with the halftone dialog's command, which adds a layer as well.
void refreshAfterLayerTableChange(DocumentWindow& window, WindowServices& services)
{
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
    window.invalidateView();
}

void addLayerOfKind(DocumentWindow& window, WindowServices& services, int code)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document || document->LayerCount() >= vorn::kMaxLayerCount)
        return;
    // Kept to find out whether the engine really added a layer, which the call below does not
    // report here.
    const int layersBefore = document->LayerCount();
    vorn::AddLayerByKind(editContextOf(window), code);
    // The active layer is renamed only if the count grew. With 5 layers before and 5 after, the
    // active one is an older layer and must keep its name.
    if (code == vorn::kAdd3D && document->LayerCount() > layersBefore && document->ActiveLayer())
        document->ActiveLayer()->name = UiText::menuSnap(AppContext::instance(), 12).toStdWString();
    window.requestFullRepaint();
    refreshAfterLayerTableChange(window, services);
}

void changeLayerTable(DocumentWindow& window, WindowServices& services, LayerTableCommand command)
{
    const vorn::TEditContext context = editContextOf(window);
    switch (command) {
    case LayerTableCommand::Duplicate:
        vorn::DuplicateLayers(context);
        break;
    case LayerTableCommand::MergeDown:
        vorn::MergeDown(context);
        break;
    case LayerTableCommand::MergeFolder:
        vorn::MergeFolder(context);
        break;
    case LayerTableCommand::CombineInFolder:
        vorn::CombineLayersInFolder(context);
        break;
    case LayerTableCommand::Remove:
        // With a single layer the deletion is skipped, but the refresh below still runs, as it
        // does for every command.
        if (const vorn::CMangaDocument* document = window.editor().Document(); document && document->LayerCount() > 1)
            vorn::DeleteLayers(context);
        break;
    }
    refreshAfterLayerTableChange(window, services);
}

// A depth other than 32, 8 or 1 converts nothing, yet the refresh still follows.
void convertActiveLayer(DocumentWindow& window, WindowServices& services, int bits)
{
    const vorn::TEditContext context = editContextOf(window);
    if (bits == 32)
        vorn::ConvertLayerTo32bpp(context);
    else if (bits == 8)
        vorn::ConvertLayerTo8bpp(context, false);
    else if (bits == 1)
        vorn::ConvertLayerTo1bpp(context);
    refreshAfterLayerTableChange(window, services);
}

void convertActiveLayerMasking(DocumentWindow& window, int type)
{
    // Comes before the layer is looked up, so that the pointer and the properties recorded below
    // are taken after the stopped step has ended.
    vorn::FinishStoppedStep(editContextOf(window));
    vorn::CMangaDocument* document = window.editor().Document();
    vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer || layer->kind != vorn::kLayer8bpp)
        return;
    // Must precede the writes below, so that the history receives the old masking values; if
    // recording throws, the layer is still unchanged. Without a history the change is made
    // unrecorded.
    if (vorn::CMangaHistory* history = window.editor().History())
        vorn::RecordWholeOrThrow(*history, [&] {
            return history->RecordLayerProperties(document->ActiveIndex(), *layer, layer->name, std::string());
        });
    // With masking off, asking for type 1 switches it on. With type 1 on, asking for 1 again
    // switches it off, while asking for 0 skips this line's toggle and leaves masking on.
    if (!layer->masking || layer->maskingType == type)
        layer->masking = layer->masking ? 0 : 1;
    // Stored in every case, also when masking has just been switched off.
    layer->maskingType = type;
    window.updateLayout();
}

void alignActiveLayers(DocumentWindow& window, WindowServices& services, int place)
{
    const vorn::TMoveReach reach = vorn::AlignLayers(editContextOf(window), place);
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
    // Told last, once the panels have been asked to follow the move.
    tellMoveReach(&services, reach);
}

void fillLayerWithForeColour(DocumentWindow& window, WindowServices& services)
{
    {
        vorn::CWaitCursorScope wait;
        // The OR sets the top byte and leaves the colour alone: 0x00123456 is filled as
        // 0xff123456.
        vorn::FillSelection(editContextOf(window), vorn::GetEngineContext()->tools->ForeColor() | 0xff000000u);
    }
    services.updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD);
}

void clearActiveLayers(DocumentWindow& window, WindowServices& services)
{
    {
        vorn::CWaitCursorScope wait;
        vorn::ClearLayers(editContextOf(window));
    }
    services.updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD);
}

void flipActiveLayerVertically(DocumentWindow& window, WindowServices& services)
{
    // Declared outside the block so that the engine's answer outlives the wait cursor, which is
    // gone before the panels update.
    int flags = 0;
    {
        vorn::CWaitCursorScope wait;
        flags = vorn::FlipLayerVertical(editContextOf(window));
    }
    services.updatePanels(flags);
}

void mirrorActiveLayer(DocumentWindow& window, WindowServices& services)
{
    int flags = 0;
    {
        vorn::CWaitCursorScope wait;
        flags = vorn::MirrorLayer(editContextOf(window));
    }
    services.updatePanels(flags);
}

// Works through the panel's own handler, so the command and a click on the box take the same path.
// Without a panel nothing happens.
void toggleActiveLayerFlag(DocumentWindow* window, LayerFlag flag)
{
    WidgetLayer* dock = panelRegistry().layerPanel;
    WidgetLayerPanel* bar = dock ? dock->panel : nullptr;
    const vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    const vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (layer && bar) {
        // The rows stand in the order of LayerFlag, whose value is the index below; reordering one
        // without the other would toggle the wrong flag.
        const struct {
            std::uint8_t value;
            QCheckBox* box;
            void (WidgetLayerPanel::*apply)();
        } kFlags[] = {
            {layer->protectAlpha, bar->protectBox, &WidgetLayerPanel::onProtect},
            {layer->clipping, bar->clipBox, &WidgetLayerPanel::onClip},
            {layer->locked, bar->lockBox, &WidgetLayerPanel::onLock},
        };
        const auto& chosen = kFlags[static_cast<int>(flag)];
        // Keeps the box from signalling its own change, so the handler runs once, by the direct
        // call below.
        const QSignalBlocker blocker(chosen.box);
        // The new state comes from the layer, not from what the box shows: a stored 0 checks it,
        // any other value clears it.
        chosen.box->setChecked(chosen.value == 0);
        (bar->*chosen.apply)();
    }
    // Runs after the blocker is gone and whether or not a flag was applied, so a box whose change
    // was refused goes back to the layer's real state.
    if (bar)
        bar->syncFromCurrentLayer();
}

void resetMaterialScale(DocumentWindow& window, WindowServices& /*services*/)
{
    // The first flag asks for the scale to be reset, the second for the rotation; the function
    // below passes them the other way round.
    vorn::ResetMaterial(editContextOf(window), true, false, std::string());
    window.updateLayout();
}

void resetMaterialRotation(DocumentWindow& window, WindowServices& /*services*/)
{
    vorn::ResetMaterial(editContextOf(window), false, true, std::string());
    window.updateLayout();
}

void rasterizeLayerMaterials(DocumentWindow& window, WindowServices& services)
{
    vorn::RasterizeMaterials(editContextOf(window), "Merge Material");
    // Layer, child and navigator panels all follow, whereas the two resets above only lay the
    // window out again.
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}
