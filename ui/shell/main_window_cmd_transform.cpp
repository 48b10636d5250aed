// The free and mesh transform of the Select menu: starting one on the
// active canvas window with its bar below the document area, applying a
// pending one, and keeping the bars in line with it.
#include "ui/shell/main_window.h"

#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/edit/free_transform.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/editor.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui_main_window.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Resampling is offered where pixels have shades to blend.
bool layerTakesFilter(const vorn::CMangaDocument* document)
{
    const vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    // A folder passes by its own kind, whatever the layers inside it are. Without a document or an
    // active layer the answer is false, which leaves the filter box disabled.
    return layer &&
           (layer->kind == vorn::kLayer8bpp || layer->kind == vorn::kLayer32bpp || layer->kind == vorn::kLayerFolder);
}

} // namespace

void MainWindow::onSelectTransform()
{
    if (guardSlot(sender(), ui->action_SelectTransform, &MainWindow::onSelectMenu))
        toggleTransform(0);
}

void MainWindow::onSelectMesh()
{
    if (guardSlot(sender(), ui->action_SelectMesh, &MainWindow::onSelectMenu))
        toggleTransform(1);
}

// Either command starts a transform when none is floating and applies the floating one otherwise.
// The mode counts at the start alone: choosing Mesh while a free transform floats applies that one
// and starts no mesh.
void MainWindow::toggleTransform(int mode)
{
    DocumentWindow* window = currentChild();
    if (!window || isMenuForbidden())
        return;
    // A floating transform may have lifted all the layer's content: the
    // second command still commits it.
    const vorn::CMangaDocument* document = window->editor().Document();
    if (!window->isTransformFloating() && (!document || !document->ActiveHasEditableContent()))
        return;
    // Comes after the tests, so a refused command leaves a pending paste alone.
    cancelMaterialPaste();
    const vorn::CWaitCursorScope wait;
    if (window->isTransformFloating())
        (void)applyPendingTransform();
    else
        (void)startTransform(mode);
}

// Mode 0 is the free transform, any other value the mesh. False means that the view, the document
// or the central widget was lacking and nothing was changed. Whether a transform already floats is
// not tested here; toggleTransform does that first.
bool MainWindow::startTransform(int mode)
{
    DocumentWindow* window = currentChild();
    vorn::CMangaView* view = window ? window->editor().View() : nullptr;
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!view || !document || !central)
        return false;
    const vorn::CWaitCursorScope wait;
    vorn::CFreeTransform& transform = *view->freeTransform;
    const bool filtered = layerTakesFilter(document);
    if (mode == 0) {
        WidgetTransform* bar = central->transformBar;
        // Has to precede the bar's refresh and the perspective check, which both read their values
        // from the transform.
        transform.BeginTransform(*document);
        bar->filterCombo->setEnabled(filtered);
        bar->filterCombo->setCurrentIndex(options.transformFilter);
        bar->anchorCombo->setCurrentIndex(options.transformAnchor);
        bar->perspectiveCheck->setChecked(transform.perspective != 0);
        bar->refreshFromTransform();
        bar->show();
        // The box's index is used directly as the compositor's interpolation value, so the order
        // of its entries must agree with the compositor's. A disabled box still hands over its
        // index.
        view->compositor->interpolation = bar->filterCombo->currentIndex();
        // Anchor option 0 gives whole pixels and fromCentre 1; any other, such as 2, gives
        // neither.
        transform.SetWholePixels(options.transformAnchor == 0);
        transform.fromCentre = options.transformAnchor == 0 ? 1 : 0;
    } else {
        WidgetTransformMesh* bar = central->meshTransformBar;
        bar->columnCombo->setEnabled(true);
        bar->rowCombo->setEnabled(true);
        // The boxes' first entry stands for 2, so index 0 gives 2 and index 3 gives 5. The grid is
        // set before the mesh transform begins, while the link flags follow after it.
        transform.SetMeshGrid(bar->columnCombo->currentIndex() + 2, bar->rowCombo->currentIndex() + 2);
        transform.BeginMeshTransform(*document);
        transform.meshLinkColumn = bar->verticalLinkCheck->isChecked() ? 1 : 0;
        transform.meshLinkRow = bar->horizontalLinkCheck->isChecked() ? 1 : 0;
        bar->filterCombo->setEnabled(filtered);
        bar->filterCombo->setCurrentIndex(options.meshFilter);
        bar->show();
        view->compositor->interpolation = bar->filterCombo->currentIndex();
    }
    // Laid out once the bar is shown, so that the document area takes account of the room the bar
    // needs.
    window->updateLayout();
    return true;
}

// Hides the bars and nothing more: a floating transform is neither applied nor dropped, and the
// window's layout is left to the caller.
void MainWindow::hideTransformBars()
{
    if (!central)
        return;
    for (QWidget* bar : central->transformBarWidgets)
        bar->hide();
}

// Concerns the free transform's bar; the mesh bar is not refreshed here.
void MainWindow::refreshTransformBars()
{
    if (central && central->transformBar && !central->transformBar->isHidden())
        central->transformBar->refreshFromTransform();
}
