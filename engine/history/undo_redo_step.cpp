#include "engine/history/undo_redo_step.h"

#include "engine/document/manga_document.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_restore.h"
#include "platform/wait_cursor.h"

namespace vorn {
namespace {

// Runs inner steps in the direction until one stores the closing kind, or
// the history runs out.
int StepThroughGroup(int direction, std::int32_t closingKind, const void* redrawTarget, CMangaDocument* document,
                     ICanvasLink* view, CMangaHistory* history, int* outKind, bool* complete)
{
    int flags = 0;
    while (direction == 0 ? history->CanUndo() : history->CanRedo()) {
        bool innerComplete = true;
        flags |= UndoRedoStep(direction, redrawTarget, document, view, history, outKind, &innerComplete);
        *complete = *complete && innerComplete;
        if (*outKind == closingKind)
            break;
    }
    return flags;
}

// The marks tools leave on vector objects mean nothing once the objects
// were put back.
void ClearVectorMarks(CMangaDocument& document)
{
    for (int i = 0; i < document.LayerCount(); ++i) {
        CMangaLayer& layer = *document.GetLayer(i);
        if (!layer.IsVector())
            continue;
        for (int k = 0; k < layer.objects.Count(); ++k)
            layer.objects.Get(k)->mark = false;
    }
}

} // namespace

int UndoRedoStep(int direction, const void* redrawTarget, CMangaDocument* document, ICanvasLink* view,
                 CMangaHistory* history, int* outKind, bool* outComplete)
{
    *outKind = -1;
    if (outComplete)
        *outComplete = true;
    if (!history->CanUndo() && !history->CanRedo())
        return 0;
    CWaitCursorScope wait;

    bool complete = true;
    THistoryRecord* rec = nullptr;
    if (direction == 0)
        rec = history->StepUndo(*document, &complete);
    else if (direction == 1)
        rec = history->AdvanceRedo();
    document->workBuffer.ClearScratchPlanes();
    if (!rec)
        return 0;
    *outKind = rec->kind;

    int flags = 0;
    if (rec->kind == kHistoryGroupEnd) {
        if (direction == 0)
            flags = StepThroughGroup(0, kHistoryGroupBegin, redrawTarget, document, view, history, outKind, &complete);
    } else if (rec->kind == kHistoryGroupBegin) {
        if (direction == 1)
            flags = StepThroughGroup(1, kHistoryGroupEnd, redrawTarget, document, view, history, outKind, &complete);
    } else {
        complete = RestoreRecord(direction, *rec, *document, view, &flags) && complete;
    }
    ClearVectorMarks(*document);
    if (outComplete)
        *outComplete = complete;
    return flags;
}

int TakeBackStep(CMangaDocument* document, ICanvasLink* view, CMangaHistory* history, bool* outComplete)
{
    if (outComplete)
        *outComplete = true;
    const THistoryRecord* rec = history->TentativeRecord();
    if (!rec)
        return 0;
    int flags = 0;
    // A step the memory trim already dropped has nothing left to restore.
    const bool complete = rec->kind != 0 && RestoreRecord(0, *rec, *document, view, &flags);
    document->workBuffer.ClearScratchPlanes();
    ClearVectorMarks(*document);
    (void)history->WithdrawStep();
    if (outComplete)
        *outComplete = complete;
    return flags;
}

CTentativeStep::CTentativeStep(CMangaHistory& history)
    : history_(history)
{
    history_.BeginTentative();
}

CTentativeStep::~CTentativeStep()
{
    history_.Settle();
}

int CTentativeStep::TakeBack(CMangaDocument& document, ICanvasLink* view, bool* outComplete)
{
    return TakeBackStep(&document, view, &history_, outComplete);
}

} // namespace vorn
