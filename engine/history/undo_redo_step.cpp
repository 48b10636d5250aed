#include "engine/history/undo_redo_step.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/history/held_tiles.h"
#include "engine/history/manga_history.h"
#include "engine/history/tile_stream.h"
#include "engine/history/undo_restore.h"
#include "platform/wait_cursor.h"

#include <new>

namespace vorn {
namespace {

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

// One try of the next step in the direction (0 or 1), from where the last
// try of it stopped.
int RunStep(int direction, CMangaDocument& document, ICanvasLink* view, CMangaHistory& history, int* outKind,
            bool* outComplete)
{
    const int records = history.OpenStep(direction);
    if (records == 0)
        return 0;

    // A try that stops (memory ran out, or a restore came back short) keeps
    // how far it got and leaves the ring where it was: the step run again
    // goes on from the record it stopped at, whose restore runs again over
    // what it left (each kind's restore either changes nothing before it
    // fails or reaches the right page when run again), and the records
    // before it, already back, are not put back twice.
    int flags = 0;
    bool complete = true;
    bool touched = false;
    int done = history.StepRecordsDone();
    try {
        for (; done < records; ++done) {
            const THistoryRecord& rec = *history.StepRecord(direction, done);
            *outKind = rec.kind;
            // A record whose payload is missing (the memory trim dropped it,
            // its writer ran out of memory) or damaged, or whose change cannot
            // land whatever memory there is, can never be put back:
            // a try run again would fail the same way and hold every older
            // step behind it, so the step goes on past it and counts as
            // done, the caller told it did not go whole.
            const bool restorable = RecordRestorable(direction, rec, document);
            // A redo state memory ran out for stops the try before the
            // record changes anything, for the next try to capture it whole.
            if (direction == 0 && !history.CaptureStepRedo(document, done)) {
                complete = false;
                if (restorable)
                    break;
            }
            touched = true;
            if (RestoreRecord(direction, rec, document, view, &flags) && restorable)
                continue;
            complete = false;
            if (restorable && RestoreMayGoWhole(rec))
                break;
        }
    } catch (const std::bad_alloc&) {
        history.KeepStepProgress(done, touched);
        ClearVectorMarks(document);
        throw;
    }
    if (done == records)
        history.CloseStep(direction, records);
    else
        history.KeepStepProgress(done, touched);
    ClearVectorMarks(document);
    *outComplete = complete;
    return flags;
}

} // namespace

int UndoRedoStep(int direction, [[maybe_unused]] const void* redrawTarget, CMangaDocument* document,
                 ICanvasLink* view, CMangaHistory* history, int* outKind, bool* outComplete)
{
    *outKind = -1;
    if (outComplete)
        *outComplete = true;
    if (!history->CanUndo() && !history->CanRedo())
        return 0;
    CWaitCursorScope wait;
    document->workBuffer.ClearScratchPlanes();
    if (direction != 0 && direction != 1)
        return 0;

    // A press the other way over a page a stopped try left part way takes
    // that step first to its end, so that it goes from a page the history
    // knows: an undo stopped and then a redo give the page before the undo.
    int flags = 0;
    bool complete = true;
    const int pending = history->PendingStepDirection();
    if (pending >= 0 && pending != direction) {
        flags = RunStep(pending, *document, view, *history, outKind, &complete);
        if (history->PendingStepDirection() >= 0) {
            if (outComplete)
                *outComplete = false;
            return flags;
        }
    }
    bool stepComplete = true;
    flags |= RunStep(direction, *document, view, *history, outKind, &stepComplete);
    if (outComplete)
        *outComplete = complete && stepComplete;
    return flags;
}

int FinishPendingStep(CMangaDocument* document, ICanvasLink* view, CMangaHistory* history)
{
    const int direction = history->PendingStepDirection();
    if (direction < 0)
        return 0;
    int kind = -1;
    const int flags = UndoRedoStep(direction, nullptr, document, view, history, &kind);
    if (history->PendingStepDirection() >= 0)
        throw std::bad_alloc();
    return flags;
}

int TakeBackStep(CMangaDocument* document, ICanvasLink* view, CMangaHistory* history, bool* outComplete)
{
    if (outComplete)
        *outComplete = true;
    const int records = history->TentativeRecordCount();
    if (records == 0)
        return 0;
    int flags = 0;
    bool complete = true;
    // Newest first, as an undo of the step would go. A record the memory
    // trim already dropped has nothing left to restore, and one whose writer
    // stopped before its commit, or that a span failed on, changed nothing
    // yet; group marks restore nothing.
    // A record whose state could not be put back whole keeps the step, which
    // still holds what its undo needs: withdrawn, the step would leave the
    // change in the document with nothing to undo it.
    bool kept = false;
    for (int k = 0; k < records && !kept; ++k) {
        const THistoryRecord& rec = *history->TentativeRecordAt(k);
        if ((k == 0 && !history->TentativeCommitted()) || history->TentativeRecordFailed(k))
            continue;
        if (rec.kind == kHistoryGroupBegin || rec.kind == kHistoryGroupEnd)
            continue;
        if (rec.kind == 0) {
            complete = false;
            continue;
        }
        kept = !RestoreRecord(0, rec, *document, view, &flags);
        complete = complete && !kept;
    }
    document->workBuffer.ClearScratchPlanes();
    ClearVectorMarks(*document);
    if (!kept)
        (void)history->WithdrawStep();
    if (outComplete)
        *outComplete = complete;
    return flags;
}

bool WithdrawUnchangedStep(const CMangaDocument& document, CMangaHistory& history)
{
    // In a span the withdrawal would take the records before this one too;
    // an unchanged record there is harmless, its undo does nothing.
    const THistoryRecord* rec = history.TentativeSpanOpen() ? nullptr : history.TentativeRecord();
    const CMangaLayer* layer = rec ? document.GetLayer(rec->args[0]) : nullptr;
    if (!layer)
        return false;
    bool same = false;
    if (rec->kind == kHistoryPixels32 && layer->kind == kLayer32bpp)
        same = rec->held32 ? StoreReadsAsHeld(layer->store32, *rec->held32)
                           : rec->tiles32 && rec->tiles32->Matches32(layer->store32);
    else if (rec->kind == kHistoryPixels8 && layer->kind == kLayer8bpp)
        same = rec->held8 ? StoreReadsAsHeld(layer->store8, *rec->held8)
                          : rec->tiles8 && rec->tiles8->Matches8(layer->store8);
    else if (rec->kind == kHistoryPixels1 && layer->kind == kLayer1bpp)
        same = rec->held1 ? StoreReadsAsHeld(layer->store1, *rec->held1)
                          : rec->tiles1 && rec->tiles1->Matches1(layer->store1);
    return same && history.WithdrawStep();
}

CTentativeStep::CTentativeStep(CMangaHistory& history)
    : history_(history)
{
    history_.BeginTentative();
    recordsBefore_ = history_.TentativeRecordCount();
}

CTentativeStep::~CTentativeStep()
{
    history_.Settle();
}

int CTentativeStep::TakeBack(CMangaDocument& document, ICanvasLink* view, bool* outComplete)
{
    return TakeBackStep(&document, view, &history_, outComplete);
}

void CTentativeStep::Withdraw()
{
    history_.WithdrawRecordSince(recordsBefore_);
}

bool CTentativeStep::WithdrawIfUnchanged(const CMangaDocument& document)
{
    return WithdrawUnchangedStep(document, history_);
}

} // namespace vorn
