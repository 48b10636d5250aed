// The Layer menu's fill, clear, flip, property toggles and the material
// commands without a dialog: each takes its variant of the common road, then
// hands the chosen canvas window to its work (layer_menu_commands.h).
#include "ui/shell/main_window.h"
#include "ui/shell/layer_menu_commands.h"

#include "ui/kit/document_window.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_panel.h"
#include "ui/panels/panel_registry.h"
#include "ui_main_window.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"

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
    if (DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerFill, &MainWindow::onLayerMenu))
        fillLayerWithForeColour(*window, *this);
}

void MainWindow::onLayerClear()
{
    if (DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerClear, &MainWindow::onLayerMenu))
        clearActiveLayers(*window, *this);
}

void MainWindow::onLayerRotateV()
{
    if (DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerVertically, &MainWindow::onLayerMenu))
        flipActiveLayerVertically(*window, *this);
}

void MainWindow::onLayerRotateH()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerHorizontally, &MainWindow::onLayerMenu);
    if (window)
        mirrorActiveLayer(*window, *this);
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
    if (DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerMaterial100, &MainWindow::onLayerMenu))
        resetMaterialScale(*window);
}

void MainWindow::onLayerMaterial0Degree()
{
    if (DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerMaterial0, &MainWindow::onLayerMenu))
        resetMaterialRotation(*window);
}

void MainWindow::onLayerMaterialRasterize()
{
    DocumentWindow* window =
        documentCommandTarget(sender(), ui->action_LayerRasterizeMaterial, &MainWindow::onLayerMenu);
    if (window)
        rasterizeLayerMaterials(*window, *this);
}
