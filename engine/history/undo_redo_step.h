#pragma once
// Undo and redo of one step of a document's history: takes one record from
// the ring, puts the state it holds back into the document and returns the
// update flags that tell the main window what to refresh. A group of records
// (begin ... end) is undone and redone as one step.
//
// Application thread, inside a command; the whole step runs in one wait
// cursor section.
#include "engine/support/update_flags.h"

#include <cstdint>

namespace vorn {

class CMangaDocument;
class CMangaHistory;
class ICanvasLink;

// direction 0 undoes, 1 redoes; any other value only clears the document's
// scratch planes. Stores -1 through outKind, then the kind of the record
// taken (for a group 40 or 41). Returns the update flags, 0 when nothing
// was done. The view may be null.
//
// With outComplete, false is stored there when the document could not be
// put back whole; the flags of what the step did are returned all the same,
// since the document may have changed. A step stopped by memory running out
// (false there, or a bad_alloc) has not moved through the history: it is
// still to be undone (redone), and the same call run again when memory is
// back goes on from where it stopped and gives the page before (after) the
// command, with the redo state captured before the first try changed
// anything. A step with a record whose payload is missing can never go
// whole: it moves on all the same, with false there.
// A try stopped after it began changing the page, pending the other way
// (CMangaHistory::PendingStepDirection), is finished first; when it stops
// again the call ends there, false in outComplete.
int UndoRedoStep(int direction, const void* redrawTarget, CMangaDocument* document, ICanvasLink* view,
                 CMangaHistory* history, int* outKind, bool* outComplete = nullptr);

// What a try stopped part way may have changed, for the refresh of a caller
// that gets no flags from it (a bad_alloc left the step): every layer, the
// canvas's layout and scroll range, the panels and the active layer.
inline constexpr int kStoppedStepFlags = UpdateFlags::CHILD_R | UpdateFlags::LAYER_R | UpdateFlags::NAVI_R |
                                         UpdateFlags::MU_LAYERACTIVE | UpdateFlags::SCROLL;

// Finishes the try of an undo or redo step that memory stopped after it
// began changing the page, for a command about to record a step over the
// page or work on it: a step recorded over a page put back in part would be
// undone to that page, and the step left half done would later be taken
// from a page it does not know. Every command's gate runs it before the
// command reads or records anything (EditingRefused or FinishStoppedStep,
// a tool's press), and so does every path that writes or hands out the
// document's pixels, or opens a preview over them.
// Returns the update flags, 0 when nothing is pending; bad_alloc, nothing
// recorded, when the try stops again.
int FinishPendingStep(CMangaDocument* document, ICanvasLink* view, CMangaHistory* history);

// Puts the document back from the open tentative step's undo record (see
// CMangaHistory::BeginTentative) and withdraws the step, so that a command
// that recorded its step and then failed or was cancelled leaves the history
// as it found it: no older step lost, the undone steps still to redo. A
// span's records are restored newest first.
// Returns the update flags, 0 when no tentative step is open. outComplete as
// for UndoRedoStep. A record whose state could not be put back whole stops
// the take-back and the step stays, for an undo to put back what it holds;
// a record the memory trim dropped has nothing to put back and is passed.
int TakeBackStep(CMangaDocument* document, ICanvasLink* view, CMangaHistory* history, bool* outComplete = nullptr);

// Withdraws the open tentative step when it is a pixel record whose layer
// reads, over every tile the record holds, as the record holds it: the run
// it was recorded for changed nothing, and an undo of it would do nothing.
// Never inside a tentative span.
// Compares a held set tile by tile and decodes a stream one tile at a time.
// True when withdrawn.
bool WithdrawUnchangedStep(const CMangaDocument& document, CMangaHistory& history);

// A command's tentative step: opened by the constructor before the command
// records, standing when the guard goes unless taken back.
class CTentativeStep {
public:
    explicit CTentativeStep(CMangaHistory& history);
    ~CTentativeStep();
    CTentativeStep(const CTentativeStep&) = delete;
    CTentativeStep& operator=(const CTentativeStep&) = delete;

    int TakeBack(CMangaDocument& document, ICanvasLink* view, bool* outComplete = nullptr);
    bool WithdrawIfUnchanged(const CMangaDocument& document);
    // For a command that put back itself what it changed: the record it
    // opened since the guard was made goes, without what a tentative span
    // around the command recorded before it (CMangaHistory::
    // WithdrawRecordSince).
    void Withdraw();

private:
    CMangaHistory& history_;
    int recordsBefore_ = 0;
};

} // namespace vorn
