// The road every command takes to the active document: finding it, the
// command guard, ending a pending transform or material paste, the busy
// test, installing a new canvas window, and the update dispatcher that
// refreshes the panels afterwards.
#include "ui/shell/main_window.h"

#include "app/debug_log.h"
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui/kit/move_reach_notice.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_material_paste.h"
#include "ui/canvas/widget_child.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui_main_window.h"

#include "engine/document/manga_document.h"
#include "engine/history/manga_history.h"
#include "engine/support/clock.h"
#include "engine/support/held_keys.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {

DocumentWindow* documentWindowOf(QMdiSubWindow* sub)
{
    return sub ? dynamic_cast<DocumentWindow*>(sub->widget()) : nullptr;
}

} // namespace

DocumentWindow* MainWindow::currentChild() const
{
    if (!central || !central->mdiArea)
        return nullptr;
    return documentWindowOf(central->mdiArea->currentSubWindow());
}

std::vector<DocumentWindow*> MainWindow::documentWindows() const
{
    std::vector<DocumentWindow*> windows;
    if (!central || !central->mdiArea)
        return windows;
    for (QMdiSubWindow* sub : central->mdiArea->subWindowList())
        if (DocumentWindow* window = documentWindowOf(sub))
            windows.push_back(window);
    return windows;
}

bool MainWindow::hasDocumentWindow() const
{
    return !documentWindows().empty();
}

bool MainWindow::isMenuForbidden() const
{
    // Without a document the engine's flag is not consulted.
    DocumentWindow* window = currentChild();
    return window && window->isBusy();
}

bool MainWindow::guardSlot(QObject* sender, QAction* own, MenuHandler handler)
{
    // A direct call, or a button, slider or combo box, always goes on.
    if (!qobject_cast<QAction*>(sender))
        return true;
    if (!own)
        return false;
    if (handler)
        (this->*handler)();
    // The slot's own menu action decides, never the sender: a tool-bar copy
    // of the action is allowed exactly when the menu entry is.
    return own->isEnabled();
}

void MainWindow::cancelPendingTransform()
{
    if (DocumentWindow* window = currentChild())
        window->finishTransform(false);
}

bool MainWindow::applyPendingTransform()
{
    // The bars' OK ends the transform either way: not in the middle of a
    // handle drag, a lock or a busy engine.
    DocumentWindow* window = currentChild();
    if (!window || !window->isTransformFloating() || window->isBusy())
        return false;
    const bool changed = window->transformHasChange();
    if (changed)
        window->applyTransform();
    else
        window->finishTransform(false);
    return changed;
}

void MainWindow::commitPendingMoves()
{
    if (DocumentWindow* window = currentChild()) {
        const PendingMoveWatch moveWatch(*window);
        updatePanels(window->editor().Tools()->shapeTools->CommitPending());
        moveWatch.tell(this);
    }
}

void MainWindow::dropPendingMoves()
{
    if (DocumentWindow* window = currentChild())
        updatePanels(window->editor().Tools()->shapeTools->CancelPending());
}

bool MainWindow::isTransformBarShown() const
{
    if (!central)
        return false;
    for (const QWidget* bar : central->transformBarWidgets)
        if (!bar->isHidden())
            return true;
    return false;
}

void MainWindow::cancelMaterialPaste()
{
    if (central && central->materialPasteBar)
        central->materialPasteBar->cancelPaste();
}

bool MainWindow::prepareFilterCommand(DocumentWindow*& window)
{
    cancelPendingTransform();
    if (isTransformBarShown())
        return false;
    cancelMaterialPaste();
    if (isMenuForbidden())
        return false;
    window = currentChild();
    // The dialog previews over the page, and its OK records over what the
    // preview showed: an undo or redo stopped part way goes on first.
    if (window)
        (void)window->finishStoppedStep();
    return window != nullptr;
}

void MainWindow::finishFilterCommand(DocumentWindow* window)
{
    if (vorn::CMangaView* view = window->editor().View())
        if (view->filterPreview)
            view->filterPreview->Clear();
    window->invalidateView();
    // The key releases went to the dialog.
    vorn::ClearHeldKeys();
}

void MainWindow::addDocumentWindow(DocumentWindow* window, const std::wstring& name)
{
    if (!window || !central)
        return;
    QMdiSubWindow* sub = central->mdiArea->addSubWindow(window->widget(), Qt::SubWindow);
    sub->showMaximized();
    if (vorn::CMangaDocument* document = window->editor().Document())
        document->name = name;
    window->updateWindowTitle(QString());
    window->setReady(true);
    const vorn::CMangaView* view = window->editor().View();
    const vorn::CMangaDocument* document = window->editor().Document();
    if (view && document && (view->GetWidth() < document->width || view->GetHeight() < document->height))
        window->zoomToFit();
    if (auto* canvas = qobject_cast<WidgetChild*>(window->widget()))
        if (WidgetLayer* layers = panelRegistry().layerPanel)
            connect(canvas, &WidgetChild::heldKeysChanged, layers, &WidgetLayer::followHeldKeys);
    changes.publish(DocumentChanges::Document);
    // A hidden document area activates no sub-window of its own.
    followActiveDocument();
}

// --- Update dispatcher -------------------------------------------------------------------

void MainWindow::updatePanels(int flags)
{
    using namespace UpdateFlags;
    if (DocumentWindow* window = currentChild()) {
        // An undo or redo the command's gate finished is shown with it.
        if (vorn::CMangaHistory* history = window->editor().History())
            flags |= history->TakeFinishedStepFlags();
        const std::int64_t start = vorn::ElapsedMs();
        window->repaintDirtyArea();
        if (flags & CHILD)
            window->requestFullRepaint();
        if (flags & CHILD_R)
            window->updateLayout();
        if (flags & SCROLL)
            if (vorn::CMangaView* view = window->editor().View())
                view->UpdateScrollBars();
        const std::int64_t spent = vorn::ElapsedMs() - start;
        if (spent != 0)
            appendDebugLog(QStringLiteral("updateChild: ") + QString::number(spent) + QStringLiteral(" [ms]"));
    }

    const std::int64_t start = vorn::ElapsedMs();
    if (flags & SNAP) {
        if (DocumentWindow* window = currentChild())
            window->requestFullRepaint();
        applySnapButton();
    }
    changes.publish(DocumentChanges::fromEngineFlags(flags) | DocumentChanges::Command);
    updateUndoRedoButtons();
    enableToolOptionBars();

    const std::int64_t spent = vorn::ElapsedMs() - start;
    if (spent != 0)
        appendDebugLog(QStringLiteral("updateOthers: ") + QString::number(spent) + QStringLiteral(" [ms]"));
    const QString names = updateFlagNames(flags);
    if (!names.isEmpty())
        appendDebugLog(names);
}

void MainWindow::updateUndoRedoButtons()
{
    DocumentWindow* window = currentChild();
    const vorn::CMangaHistory* history = window ? window->editor().History() : nullptr;
    if (undoButton)
        undoButton->setEnabled(history && history->CanUndo());
    if (redoButton)
        redoButton->setEnabled(history && history->CanRedo());
}
