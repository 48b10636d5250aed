// The Edit, Select and Layer menus' commands. Each follows one variant of
// the common road (guard, ending a pending transform, the transform-bar
// test, cancelling a material paste, the busy test, the document test),
// then runs a canvas-window operation or an engine edit operation, which
// records its undo step, and finally refreshes. Refusals are silent.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui_main_window.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"

#include <QAction>

// --- Edit --------------------------------------------------------------------------

DocumentWindow* MainWindow::editCommandTarget(QAction* own)
{
    return documentCommandTarget(sender(), own, &MainWindow::onEditMenu);
}

void MainWindow::onEditUndo()
{
    if (!guardSlot(sender(), ui->action_EditUndo, &MainWindow::onEditMenu))
        return;
    DocumentWindow* window = currentChild();
    cancelPendingTransform();
    cancelMaterialPaste();
    // Undo goes on while a transform bar is still up: it is how the user
    // backs out of the transform's effects.
    if (isMenuForbidden() || !window)
        return;
    window->undo();
}

void MainWindow::onEditRedo()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditRedo))
        window->redo();
}

void MainWindow::onEditCut()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditCut))
        window->cut();
}

void MainWindow::onEditCopy()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditCopy))
        window->copy();
}

void MainWindow::onEditPaste()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditPaste))
        window->paste();
}

void MainWindow::onEditTrimming()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditTrimming))
        window->trimCanvas();
}

void MainWindow::onEditResolution()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditResolution))
        window->changeResolution();
}

void MainWindow::onEditResize()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditResize))
        window->resizeCanvas();
}

void MainWindow::onEditRotateLeft()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditRotateLeft))
        window->rotateCanvasLeft();
}

void MainWindow::onEditRotateRight()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditRotateRight))
        window->rotateCanvasRight();
}

void MainWindow::onEditMirror()
{
    if (DocumentWindow* window = editCommandTarget(ui->action_EditMirror))
        window->mirrorCanvas();
}

// --- Select ------------------------------------------------------------------------------

void MainWindow::onSelectHighlight()
{
    vorn::GetEngineContext()->settings->highlightMode = ui->action_SelectHighlight->isChecked() ? 3 : 1;
    if (DocumentWindow* window = currentChild())
        window->updateLayout();
}

// --- Layer -------------------------------------------------------------------------------

void MainWindow::refreshAfterLayerChange()
{
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
    if (DocumentWindow* window = currentChild())
        window->invalidateView();
}

void MainWindow::onLayerAdd1()
{
    if (guardSlot(sender(), ui->action_LayerAdd1, &MainWindow::onLayerMenu))
        onLayerAdd(vorn::kAdd1bpp);
}

void MainWindow::onLayerAdd8()
{
    if (guardSlot(sender(), ui->action_LayerAdd8, &MainWindow::onLayerMenu))
        onLayerAdd(vorn::kAdd8bpp);
}

void MainWindow::onLayerAdd32()
{
    if (guardSlot(sender(), ui->action_LayerAdd32, &MainWindow::onLayerMenu))
        onLayerAdd(vorn::kAdd32bpp);
}

void MainWindow::onLayerAddFolder()
{
    if (guardSlot(sender(), ui->action_LayerAddFolder, &MainWindow::onLayerMenu))
        onLayerAdd(vorn::kAddFolder);
}

void MainWindow::onLayerAddMask()
{
    addMaskLayer(0);
}

void MainWindow::onLayerAddStencil()
{
    addMaskLayer(1);
}

void MainWindow::addMaskLayer(int type)
{
    onLayerAdd(type == 0 ? vorn::kAddMask : vorn::kAddStencil);
    // Also after a refused add: the list, the window and the navigator are
    // brought up to date either way.
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::onLayerAdd(int code)
{
    DocumentWindow* window = currentChild();
    if (!window)
        return;
    cancelPendingTransform();
    if (isTransformBarShown())
        return;
    cancelMaterialPaste();
    if (isMenuForbidden())
        return;
    vorn::CMangaDocument* document = window->editor().Document();
    if (!document || document->LayerCount() >= vorn::kMaxLayerCount)
        return;
    const int layersBefore = document->LayerCount();
    vorn::AddLayerByKind(editContextOf(*window), code);
    // A new 3D layer takes the name of its menu entry, in the interface language.
    if (code == vorn::kAdd3D && document->LayerCount() > layersBefore && document->ActiveLayer())
        document->ActiveLayer()->name = UiText::menuSnap(AppContext::instance(), 12).toStdWString();
    window->requestFullRepaint();
    refreshAfterLayerChange();
}

namespace {

// The "document first" road of the layer-structure commands: the document
// test comes right after the guard.
template <class Operation>
void runLayerStructureCommand(MainWindow& main, QObject* sender, QAction* own, Operation operation)
{
    if (!main.guardSlot(sender, own, &MainWindow::onLayerMenu))
        return;
    DocumentWindow* window = main.currentChild();
    if (!window)
        return;
    main.cancelPendingTransform();
    if (main.isTransformBarShown())
        return;
    main.cancelMaterialPaste();
    if (main.isMenuForbidden())
        return;
    operation(*window);
    main.refreshAfterLayerChange();
}

} // namespace

void MainWindow::onLayerDuplicate()
{
    runLayerStructureCommand(*this, sender(), ui->action_LayerDuplicate,
                             [](DocumentWindow& w) { vorn::DuplicateLayers(editContextOf(w)); });
}

void MainWindow::onLayerMerge()
{
    runLayerStructureCommand(*this, sender(), ui->action_LayerMerge,
                             [](DocumentWindow& w) { vorn::MergeDown(editContextOf(w)); });
}

void MainWindow::onLayerMergeFolder()
{
    runLayerStructureCommand(*this, sender(), ui->action_LayerMergeFolder,
                             [](DocumentWindow& w) { vorn::MergeFolder(editContextOf(w)); });
}

void MainWindow::onLayerCombineInFolder()
{
    // Reached without the guard: the layer panel's own button runs it too.
    runLayerStructureCommand(*this, nullptr, ui->action_LayerCombineInFolder,
                             [](DocumentWindow& w) { vorn::CombineLayersInFolder(editContextOf(w)); });
}

void MainWindow::onLayerRemove()
{
    runLayerStructureCommand(*this, sender(), ui->action_LayerRemove, [](DocumentWindow& w) {
        // The last layer of a document is never removed.
        const vorn::CMangaDocument* document = w.editor().Document();
        if (document && document->LayerCount() > 1)
            vorn::DeleteLayers(editContextOf(w));
    });
}

namespace {

// The whole common road: a conversion changes the kind of the layer a
// floating transform was lifted from, so that transform ends first, and
// the conversion waits for a stroke, a lock or a busy engine to end.
template <class Operation>
void runLayerConversion(MainWindow& main, QObject* sender, QAction* own, Operation operation)
{
    DocumentWindow* window = main.documentCommandTarget(sender, own, &MainWindow::onLayerMenu);
    if (!window)
        return;
    operation(editContextOf(*window));
    main.refreshAfterLayerChange();
}

} // namespace

void MainWindow::onLayerConvertColor()
{
    runLayerConversion(*this, sender(), ui->action_LayerConvertColor,
                       [](const vorn::TEditContext& c) { vorn::ConvertLayerTo32bpp(c); });
}

void MainWindow::onLayerConvert8()
{
    runLayerConversion(*this, sender(), ui->action_LayerConvert8,
                       [](const vorn::TEditContext& c) { vorn::ConvertLayerTo8bpp(c, false); });
}

void MainWindow::onLayerConvert1()
{
    runLayerConversion(*this, sender(), ui->action_LayerConvert1,
                       [](const vorn::TEditContext& c) { vorn::ConvertLayerTo1bpp(c); });
}

namespace {

// Mask (type 0) or stencil (1): a plain 8-bit layer becomes one, the same
// kind again switches masking off, the other kind changes type with masking
// kept on. Recorded as the layer's properties.
void convertMasking(DocumentWindow* window, int type)
{
    if (!window)
        return;
    vorn::CMangaDocument* document = window->editor().Document();
    vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer || layer->kind != vorn::kLayer8bpp)
        return;
    if (vorn::CMangaHistory* history = window->editor().History())
        history->RecordLayerProperties(document->ActiveIndex(), *layer, layer->name, std::string());
    if (!layer->masking || layer->maskingType == type)
        layer->masking = layer->masking ? 0 : 1;
    layer->maskingType = type;
    window->updateLayout();
}

} // namespace

void MainWindow::onLayerConvertMask()
{
    convertMasking(documentCommandTarget(nullptr, nullptr, nullptr), 0);
}

void MainWindow::onLayerConvertStencil()
{
    convertMasking(documentCommandTarget(nullptr, nullptr, nullptr), 1);
}

void MainWindow::onLayerAlign(int code)
{
    DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr);
    if (!window)
        return;
    vorn::AlignLayers(editContextOf(*window), code);
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::onLayerAlign0() { onLayerAlign(0); }
void MainWindow::onLayerAlign1() { onLayerAlign(1); }
void MainWindow::onLayerAlign2() { onLayerAlign(2); }
void MainWindow::onLayerAlign3() { onLayerAlign(3); }
void MainWindow::onLayerAlign4() { onLayerAlign(4); }
void MainWindow::onLayerAlign5() { onLayerAlign(5); }
void MainWindow::onLayerAlign6() { onLayerAlign(6); }
void MainWindow::onLayerAlign7() { onLayerAlign(7); }
void MainWindow::onLayerAlign8() { onLayerAlign(8); }
