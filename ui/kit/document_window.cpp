// The rules every document window shares, built on its interface.
#include "ui/kit/document_window.h"

#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"

#include <new>

bool DocumentWindow::isBusy()
{
    return editor().IsBusy();
}

bool DocumentWindow::finishStoppedStep()
{
    vorn::CMangaEditor& engine = editor();
    vorn::CMangaHistory* history = engine.History();
    if (!history || history->PendingStepDirection() < 0)
        return false;
    vorn::TEditContext context;
    context.document = engine.Document();
    context.history = history;
    context.view = engine.View();
    try {
        vorn::FinishStoppedStep(context);
    } catch (const std::bad_alloc&) {
        showFinishedStep();
        throw;
    }
    showFinishedStep();
    return true;
}

bool DocumentWindow::prepareForOutput()
{
    if (isBusy())
        return false;
    (void)finishStoppedStep();
    if (isTransformFloating() && transformHasChange())
        applyTransform();
    if (isTransformFloating())
        finishTransform(false);
    // Material overlays are drawn into what goes out: one that still has
    // holes fails the output as memory running out.
    if (vorn::CMangaDocument* document = editor().Document(); document && !vorn::MendMaterialOverlays(*document))
        throw std::bad_alloc();
    return true;
}
