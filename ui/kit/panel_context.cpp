/*
 * Looks up the main window and its active canvas window afresh on each call, keeping no pointer in
 * between, and hands out the editor parts behind them. Null passes down the chain: without a main
 * window there is no active window, and the helpers that take a window pointer then give null or
 * do nothing. Panel updates, undo button updates and transform cancelling go the other way,
 * forwarded to the main window or dropped.
 */
#include "ui/kit/panel_context.h"

#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"

#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"

#include <QMdiArea>

WindowServices* panelMainWindow()
{
    return windowServices();
}

DocumentWindow* activeDocumentWindow()
{
    WindowServices* main = panelMainWindow();
    return main ? main->currentChild() : nullptr;
}

DocumentWindow* commandDocumentWindow()
{
    DocumentWindow* window = activeDocumentWindow();
    // A busy window is reported as none, so one null check covers both cases.
    return window && !window->isBusy() ? window : nullptr;
}

vorn::CMangaDocument* documentOf(DocumentWindow* window)
{
    return window ? window->editor().Document() : nullptr;
}

vorn::CMangaView* viewOf(DocumentWindow* window)
{
    return window ? window->editor().View() : nullptr;
}

vorn::CMangaHistory* historyOf(DocumentWindow* window)
{
    return window ? window->editor().History() : nullptr;
}

vorn::CMangaToolController* toolsOf(DocumentWindow* window)
{
    return window ? window->editor().Tools() : nullptr;
}

vorn::TEditContext panelEditContext(DocumentWindow& window)
{
    vorn::TEditContext context;
    // The controller's context replaces the whole struct, so it has to come first; document, view
    // and history set afterwards then match the editor even without a controller.
    if (vorn::CMangaToolController* tools = window.editor().Tools())
        context = tools->EditContext();
    context.document = window.editor().Document();
    context.view = window.editor().View();
    context.history = window.editor().History();
    return context;
}

void applyViewColorProfile(DocumentWindow* window, vorn::CImage32& image)
{
    vorn::CMangaDocument* document = documentOf(window);
    if (document && document->colorManager)
        document->colorManager->ApplyToImage(image);
}

bool documentAreaBackground(QColor& out)
{
    WindowServices* main = panelMainWindow();
    QMdiArea* area = main ? main->documentArea() : nullptr;
    if (!area)
        return false;
    // Written only on success, so a caller's preset colour survives a false result.
    out = area->background().color();
    return true;
}

void refreshPanels(int flags)
{
    if (WindowServices* main = panelMainWindow())
        main->updatePanels(flags);
}

void refreshUndoButtons()
{
    if (WindowServices* main = panelMainWindow())
        main->updateUndoRedoButtons();
}

void cancelPendingTransformOfMain()
{
    if (WindowServices* main = panelMainWindow())
        main->cancelPendingTransform();
}
