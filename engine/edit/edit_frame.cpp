/*
 * Guards that commands run before they record: a busy engine or a locked document turns the
 * command away, otherwise an undo or redo that stopped partway is finished first. Two small
 * lookups on the document's layers sit beside them.
 */
#include "engine/edit/edit_frame.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/history/manga_history.h"

#include <new>

namespace vorn {

CEngineBusyScope::CEngineBusyScope() : previous_(GetEngineBusy())
{
    SetEngineBusy(true);
}

CEngineBusyScope::~CEngineBusyScope()
{
    // A nested scope found true and puts true back, so the flag falls only when the outermost one
    // ends.
    SetEngineBusy(previous_);
}

bool EditingRefused(const TEditContext& context)
{
    // Tested before the finishing, so a stopped step is left alone while a long operation runs.
    if (!context.document || GetEngineBusy() || context.document->documentLock != 0)
        return true;
    FinishStoppedStep(context);
    return false;
}

void FinishStoppedStep(const TEditContext& context)
{
    if (!context.document || !context.history)
        return;
    try {
        context.history->KeepFinishedStepFlags(FinishPendingStep(context.document, context.view, context.history));
    } catch (const std::bad_alloc&) {
        // Stopped again, maybe further on: the page changed all the same.
        context.history->KeepFinishedStepFlags(kStoppedStepFlags);
        // Passed on so that the caller ends before it records anything.
        throw;
    }
}

void FinishStoppedStep(CMangaDocument& document, CMangaHistory& history)
{
    // The view stays null, so the finishing has none to redraw.
    TEditContext context;
    context.document = &document;
    context.history = &history;
    FinishStoppedStep(context);
}

bool IsActiveLayerRaster(const TEditContext& context)
{
    const CMangaLayer* layer = context.document ? context.document->ActiveLayer() : nullptr;
    return layer && layer->IsRaster();
}

int IndexOfLayer(const TEditContext& context, const CMangaLayer* layer)
{
    const CMangaDocument* document = context.document;
    if (!document || !layer)
        return -1;
    for (int i = 0; i < document->LayerCount(); ++i)
        if (document->GetLayer(i) == layer)
            return i;
    return -1;
}

} // namespace vorn
