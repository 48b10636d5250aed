// The Layer menu's fill, clear, flip, property toggles and the material
// commands without a dialog. Each takes its variant of the common road, runs
// one engine operation (which records its undo step and refuses locked or
// hidden layers) and refreshes.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "platform/wait_cursor.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_panel.h"
#include "ui/panels/panel_registry.h"
#include "ui_main_window.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/mirror_commands.h"

#include <QAction>
#include <QCheckBox>

namespace {

vorn::CMangaLayer* activeLayerOf(DocumentWindow* window)
{
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    return document ? document->ActiveLayer() : nullptr;
}

WidgetLayerPanel* layerPropertyBar()
{
    WidgetLayer* dock = panelRegistry().layerPanel;
    return dock ? dock->panel : nullptr;
}

} // namespace

void MainWindow::onLayerFill()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerFill, &MainWindow::onLayerMenu);
    if (!window)
        return;
    {
        vorn::CWaitCursorScope wait;
        vorn::FillSelection(editContextOf(*window), vorn::GetEngineContext()->tools->ForeColor() | 0xff000000u);
    }
    updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD);
}

void MainWindow::onLayerClear()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerClear, &MainWindow::onLayerMenu);
    if (!window)
        return;
    {
        vorn::CWaitCursorScope wait;
        vorn::ClearLayers(editContextOf(*window));
    }
    updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD);
}

void MainWindow::onLayerRotateV()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerVertically, &MainWindow::onLayerMenu);
    if (!window)
        return;
    int flags = 0;
    {
        vorn::CWaitCursorScope wait;
        flags = vorn::FlipLayerVertical(editContextOf(*window));
    }
    updatePanels(flags);
}

void MainWindow::onLayerRotateH()
{
    DocumentWindow* window =
        documentCommandTarget(sender(), ui->action_LayerHorizontally, &MainWindow::onLayerMenu);
    if (!window)
        return;
    int flags = 0;
    {
        vorn::CWaitCursorScope wait;
        flags = vorn::MirrorLayer(editContextOf(*window));
    }
    updatePanels(flags);
}

// --- The property toggles: through the layer property bar, which records
// the change and may warn about clipping, with its box showing the new state.

void MainWindow::toggleLayerProperty(QAction* own, int which)
{
    if (!guardSlot(sender(), own, &MainWindow::onLayerMenu))
        return;
    WidgetLayerPanel* bar = layerPropertyBar();
    DocumentWindow* window = isMenuForbidden() ? nullptr : currentChild();
    if (const vorn::CMangaLayer* layer = activeLayerOf(window)) {
        const std::uint8_t flags[] = {layer->protectAlpha, layer->clipping, layer->locked};
        const bool wanted = !flags[which];
        if (bar) {
            QCheckBox* const boxes[] = {bar->protectBox, bar->clipBox, bar->lockBox};
            const QSignalBlocker blocker(boxes[which]);
            boxes[which]->setChecked(wanted);
            if (which == 0)
                bar->onProtect();
            else if (which == 1)
                bar->onClip();
            else
                bar->onLock();
        }
    }
    if (bar)
        bar->syncFromCurrentLayer();
}

void MainWindow::onLayerProtectAlpha()
{
    toggleLayerProperty(ui->action_LayerProtectAlpha, 0);
}

void MainWindow::onLayerClipping()
{
    toggleLayerProperty(ui->action_LayerClipping, 1);
}

void MainWindow::onLayerLock()
{
    toggleLayerProperty(ui->action_LayerLock, 2);
}

// --- Materials ----------------------------------------------------------------------------

void MainWindow::onLayerMaterial100Per()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerMaterial100, &MainWindow::onLayerMenu);
    if (!window)
        return;
    vorn::ResetMaterial(editContextOf(*window), true, false, std::string());
    window->updateLayout();
}

void MainWindow::onLayerMaterial0Degree()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerMaterial0, &MainWindow::onLayerMenu);
    if (!window)
        return;
    vorn::ResetMaterial(editContextOf(*window), false, true, std::string());
    window->updateLayout();
}

void MainWindow::onLayerMaterialRasterize()
{
    DocumentWindow* window =
        documentCommandTarget(sender(), ui->action_LayerRasterizeMaterial, &MainWindow::onLayerMenu);
    if (!window)
        return;
    vorn::RasterizeMaterials(editContextOf(*window), "Merge Material");
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}
