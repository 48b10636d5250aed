// The main window's side of auto-save: the active canvas window's step on
// the status tick, what the user sees of it, and the recovery at start-up.
#include "ui/shell/main_window.h"

#include "ui/kit/document_window.h"
#include "ui/kit/warning_box.h"
#include "engine/document/manga_document.h"
#include "engine/file/autosave_controller.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/auto_save_messages.h"

void MainWindow::autoSaveTick()
{
    auto* window = dynamic_cast<WidgetChild*>(currentChild());
    if (!autoSave || !window || !window->isReady() || !window->autoSaveSession())
        return;
    vorn::CMangaEditor& editor = window->editor();
    vorn::CMangaDocument* document = editor.Document();
    if (!document || !editor.History())
        return;
    // An undo or redo stopped part way left a page the history never had:
    // the round waits for the painter to go on with it (any command or
    // press finishes it) rather than keep that page, and rather than
    // finish it unasked, which may run out of memory again with no one
    // having asked for anything.
    if (editor.History()->PendingStepDirection() >= 0)
        return;
    vorn::TAutoSaveGates gates;
    gates.toolPressActive = editor.ToolOperationRuns();
    gates.keysHeld = vorn::AutoSaveKeysHeld();
    gates.transformFloating = window->isTransformFloating();
    const vorn::CMangaView* view = editor.View();
    gates.filterPreview = view && view->filterPreview && view->filterPreview->IsActive();

    const vorn::TAutoSaveTick tick = autoSave->Tick(*window->autoSaveSession(), *document, *editor.History(), gates);
    const QString status = AutoSaveStatusText(tick);
    if (!status.isEmpty())
        setStatusMessage(status);
    const QString failure = AutoSaveFailureText(tick);
    if (!failure.isEmpty()) {
        showWarningBox(this, failure);
    }
}

int MainWindow::recoverAutoSavedDocuments(const std::function<bool(const QString&)>& ask)
{
    if (!autoSave)
        return 0;
    AutoSaveRecoveryHooks hooks;
    hooks.ask = ask;
    hooks.open = [this](const vorn::TAutoSaveRecoverable& item) {
        // A recovered file is not one the user chose: it stays out of the
        // recent files and the open folder.
        WidgetChild* window = openDocument(QString::fromStdWString(item.container), false);
        if (!window)
            return false;
        if (vorn::CAutoSaveSession* session = window->autoSaveSession())
            session->AdoptFolder(item.folder);
        if (vorn::CMangaDocument* document = window->editor().Document())
            document->name = item.documentPath;
        window->updateWindowTitle(QString());
        window->unsavedExtraChange = true;
        return true;
    };
    return RecoverAutoSavedDocuments(*autoSave, this, hooks);
}
