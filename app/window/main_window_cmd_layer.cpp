// The Layer menu's fill, clear, flip, property toggles, merge-all and
// material commands. Each takes its variant of the common road, runs one
// engine operation (which records its undo step and refuses locked or
// hidden layers) and refreshes. The dialogs of Merge All and of the
// material commands are reached through the main window's links: without
// one the command stays disabled.
#include "app/window/main_window.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "app/window/document_edit_context.h"
#include "app/window/document_window.h"
#include "ui/canvas/wait_cursor_scope.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_panel.h"
#include "ui_main_window.h"

#include "engine/compose/flatten.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_item.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/frame_division.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/mirror_commands.h"
#include "engine/history/manga_history.h"
#include "engine/support/engine_context.h"
#include "engine/support/tool_settings.h"

#include <QAction>
#include <QCheckBox>

namespace {

// Null when there is no window, no document or no active layer, so callers need a single test.
vorn::CMangaLayer* activeLayerOf(DocumentWindow* window)
{
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    return document ? document->ActiveLayer() : nullptr;
}

// An empty document gives -1 instead of whatever index it holds.
int activeIndexOf(DocumentWindow& window)
{
    const vorn::CMangaDocument* document = window.editor().Document();
    return document && document->LayerCount() > 0 ? document->ActiveIndex() : -1;
}

WidgetLayerPanel* layerPropertyBar()
{
    WidgetLayer* dock = AppContext::instance()->layerPanel;
    return dock ? dock->panel : nullptr;
}

} // namespace

// documentCommandTarget returns null when the command may not run, and then nothing is changed or
// refreshed.
void MainWindow::onLayerFill()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerFill, &MainWindow::onLayerMenu);
    if (!window)
        return;
    {
        WaitCursorScope wait;
        // The top byte is forced to ff, so a fore colour of 0x00336699 fills as 0xff336699. The
        // inner block ends the wait cursor before the panels are refreshed.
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
        WaitCursorScope wait;
        vorn::ClearLayers(editContextOf(*window));
    }
    updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD);
}

void MainWindow::onLayerRotateV()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerVertically, &MainWindow::onLayerMenu);
    if (!window)
        return;
    // Declared outside the block because the flip reports which refreshes it needs, and these are
    // passed on after the wait cursor has gone.
    int flags = 0;
    {
        WaitCursorScope wait;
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
        WaitCursorScope wait;
        flags = vorn::MirrorLayer(editContextOf(*window));
    }
    updatePanels(flags);
}

// --- The property toggles: through the layer property bar, which records
// the change and may warn about clipping, with its box showing the new state.

void MainWindow::toggleLayerProperty(QAction* own, int which)
{
    // The index `which` picks from two arrays in the same order: 0 protect alpha, 1 clipping, 2
    // lock. Both arrays and the branches below must be changed together.
    if (!guardSlot(sender(), own, &MainWindow::onLayerMenu))
        return;
    WidgetLayerPanel* bar = layerPropertyBar();
    DocumentWindow* window = currentChild();
    if (const vorn::CMangaLayer* layer = activeLayerOf(window)) {
        const std::uint8_t flags[] = {layer->protectAlpha, layer->clipping, layer->locked};
        // The new state is the opposite of the layer's own flag, not of the box, which may be out
        // of step.
        const bool wanted = !flags[which];
        if (bar) {
            QCheckBox* const boxes[] = {bar->protectBox, bar->clipBox, bar->lockBox};
            // Keeps setChecked from emitting the box's signals, so the change is made once, by the
            // handler called directly below.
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
    // Runs even when there was no layer to change, and after the handler, so the bar ends up
    // showing the layer's actual state.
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

// --- Merge all --------------------------------------------------------------------------

void MainWindow::onLayerMergeAll()
{
    if (!guardSlot(sender(), ui->action_LayerMergeAll, &MainWindow::onLayerMenu))
        return;
    DocumentWindow* window = currentChild();
    if (!window)
        return;
    // A pending transform is ended before the merge. If its bar is still shown afterwards, the
    // transform is still open and the command stops.
    cancelPendingTransform();
    if (isTransformBarShown())
        return;
    cancelMaterialPaste();
    // Tested after the cancelling steps, so the answer reflects the state they leave behind.
    if (isMenuForbidden() || !links.askLayerMerge)
        return;
    LayerMergeChoice choice;
    if (!links.askLayerMerge(choice))
        return;
    mergeAllLayers(*window, choice);
}

// Merges with the given choice and asks nothing, so the dialog and the cancelling of pending work
// belong to the caller.
void MainWindow::mergeAllLayers(DocumentWindow& window, const LayerMergeChoice& choice)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document)
        return;
    WaitCursorScope wait;
    vorn::TFlattenOptions options;
    options.composite.background = 0;
    options.cropType = vorn::kCropCanvas;
    options.preserveUnmerged = choice.preserveUnmerged;
    options.composite.excludeText = choice.excludeText;
    // Only a solid background can be merged in; the document then shows the
    // checkerboard, since its colour is in the pixels now.
    const bool withBackground = choice.includeBackground && !document->checkerBG;
    // With includeBackground set and checkerBG 0, a bgColor of 0xff202020 is composited under the
    // layers; with checkerBG set, the background stays 0.
    if (withBackground)
        options.composite.background = document->bgColor;
    // The document is marked modified and its background switched after a successful merge only; a
    // refused merge leaves both alone. The panels are refreshed either way.
    if (vorn::MergeAllLayers(*document, window.editor().History(), options, "Merge")) {
        document->MarkModified();
        if (withBackground) {
            document->checkerBG = 1;
            document->bgColor = 0xffffffffu;
        }
    }
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

// --- Materials ----------------------------------------------------------------------------

void MainWindow::onLayerMaterialProperty()
{
    if (documentCommandTarget(sender(), ui->action_LayerMaterialProperty, &MainWindow::onLayerMenu))
        editMaterialProperties();
}

// Works on the current material of the active layer and leaves bitmap materials alone. A layer
// that is not null also proves that the window and its document exist, which the later calls rely
// on.
void MainWindow::editMaterialProperties()
{
    DocumentWindow* window = currentChild();
    vorn::CMangaLayer* layer = activeLayerOf(window);
    if (!layer || !layer->materials.HasItems() || !links.askMaterialProperties)
        return;
    vorn::CMangaMaterial* item = layer->materials.GetCurrent();
    if (!item || item->type == vorn::kMaterialBitmap)
        return;
    // The dialog edits copies, so cancelling it leaves the material as it was.
    int lineWidth = item->state.fw;
    vorn::TBpp32 colour = item->state.color;
    if (!links.askMaterialProperties(lineWidth, colour))
        return;
    // Must come before the assignments below, while the item still holds its old width and colour;
    // recorded later, the undo step would store the new values.
    if (vorn::CMangaHistory* history = window->editor().History())
        history->RecordMaterialState(*layer, activeIndexOf(*window), std::string());
    window->editor().Document()->MarkModified();
    item->state.fw = lineWidth;
    item->state.color = colour;
    // The layer's materials are drawn again with the new state before the window is asked to
    // repaint.
    layer->materials.Render();
    updatePanels(UpdateFlags::CHILD_R);
}

void MainWindow::onLayerMaterial100Per()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerMaterial100, &MainWindow::onLayerMenu);
    if (!window)
        return;
    // The two flags choose what is reset: this command passes the first, onLayerMaterial0Degree
    // the second.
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

void MainWindow::onLayerMaterialDivide()
{
    DocumentWindow* window =
        documentCommandTarget(sender(), ui->action_LayerMaterialDivide, &MainWindow::onLayerMenu);
    if (!window || !links.askMaterialDivide)
        return;
    // Start values for the dialog, equal to no division at all.
    int columns = 1;
    int rows = 1;
    // One by one is the frame as it is.
    if (!links.askMaterialDivide(columns, rows) || columns + rows <= 2)
        return;
    // The engine takes rows before columns, the reverse of the dialog's order. A choice of 1
    // column and 2 rows sums to 3 and gets here; 1 and 1 sums to 2 and does not.
    vorn::DivideMaterialFrameGrid(editContextOf(*window), rows, columns);
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::onLayerMaterialRasterize()
{
    if (!guardSlot(sender(), ui->action_LayerRasterizeMaterial, &MainWindow::onLayerMenu))
        return;
    // A material paste still in progress is dropped first, so that it is not open while the
    // materials are turned into pixels.
    cancelMaterialPaste();
    DocumentWindow* window = currentChild();
    if (!window)
        return;
    vorn::RasterizeMaterials(editContextOf(*window), "Merge Material");
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}
