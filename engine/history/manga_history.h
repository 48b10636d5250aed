#pragma once
// The undo history of one document: the last 128 changes as named records in
// a ring. Slot s holds the record written before a change (undo[s]) and the
// state after it, captured when the step is undone (redo[s]). Slot numbers
// are taken modulo 128 into 0..127. The k-th newest held step lies in slot
// writeIndex - k; the newest -undoOffset held steps are the undone ones.
// Invariants: 0 <= count <= 128, -count <= undoOffset <= 0.
//
// Writers run TakeRecord, fill the record, then Commit; the pair never nests
// and neither call can fail. Memory is bounded only by the estimate-based
// trim after each commit. Application thread only; no locks.
//
// Opening a step discards the undone steps and, in a full ring, the oldest
// step. A command that records its step before it knows whether the step
// will stand (a filter that may fail or be cancelled partway) opens it
// tentatively, so that taking it back costs the painter nothing: see
// BeginTentative.
#include "engine/history/history_record.h"
#include "engine/history/tile_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class CMangaDocument;
class CMangaLayer;
class CMangaSelection;
class CMangaVectorObject;

class CMangaHistory {
public:
    static constexpr int kSlotCount = 128;
    static constexpr std::int32_t kDefaultMemoryLimit = 64 * 1024 * 1024;

    // Method given to every tile stream a writer creates.
    std::int32_t compression = kTileStreamSnappy;
    // Pixel records may hold their tiles instead of streams while memory
    // allows (MayHold); false keeps every record a stream.
    bool holdTiles = true;
    // Budget for the estimated size of all held records; only a sum strictly
    // above it drops steps.
    std::int32_t memoryLimit = kDefaultMemoryLimit;
    // +1 on each commit, on each undo or redo step that moved through the
    // ring, and on each try of one that may have changed the page before
    // memory ran out; never reset. A try that stopped before it changed
    // anything leaves it: nothing shown or saved needs doing again.
    std::int32_t serial = 0;
    THistoryRecord undo[kSlotCount];
    THistoryRecord redo[kSlotCount];
    std::int32_t count = 0;
    // The slot the next record takes.
    std::int32_t writeIndex = 0;
    // -n: the newest n steps are undone and can be redone.
    std::int32_t undoOffset = 0;
    // +1 per commit and redo, -1 per undo; reset only by Clear.
    std::int32_t changeCounter = 0;

    CMangaHistory() = default;
    ~CMangaHistory() { Clear(); }
    CMangaHistory(const CMangaHistory&) = delete;
    CMangaHistory& operator=(const CMangaHistory&) = delete;

    static int Slot(std::int64_t i) { return static_cast<int>(((i % kSlotCount) + kSlotCount) % kSlotCount); }

    // Every record of both arrays cleared; the counters but serial back to 0.
    // A tentative step stands and its kept records are freed.
    void Clear();
    bool CanUndo() const { return count != 0 && count + undoOffset != 0; }
    bool CanRedo() const { return undoOffset != 0; }
    // Opens a step: discards undone steps (their records keep their payloads
    // until the slot is taken again or trimmed, but for held tiles, which are
    // released at once), clears the slot at writeIndex (the oldest step when
    // the ring is full) and gives its undo record. A tentative step keeps
    // all it discards (BeginTentative); the one before it stands.
    THistoryRecord* TakeRecord();
    // Closes the step opened by TakeRecord and trims to the memory limit.
    // The step is recorded over the page as it is: a pending try must have
    // been finished before it was opened (FinishPendingStep).
    void Commit();
    // The redo step's move through the ring: the redo record of the step
    // that the next redo re-applies, or null when nothing is undone.
    THistoryRecord* AdvanceRedo();

    // --- Undo and redo steps (UndoRedoStep walks them) -----------------------
    // A step is one record, or a group from its opening mark to its closing
    // one (to the end of what the ring holds when the closing mark is
    // missing). The ring moves past a step only once every record of it was
    // put back: a try whose restore did not go whole leaves the step to be
    // undone (redone) still, and the history keeps how far the try got, so
    // that the same step run again goes on from the record it stopped at
    // instead of putting back twice what is back already.
    //
    // A try that began putting records back leaves a page that is neither
    // before nor after the step, which no other step can be built on: the
    // try is pending (PendingStepDirection) until it is finished, and every
    // command that opens a step, and a press the other way, finishes it
    // first (FinishPendingStep). A try that stopped before any restore ran
    // left the page as it was, and a step opened then drops it.

    // Starts a try of the next undo (direction 0) or redo (1) step and gives
    // the number of records it walks, 0 when there is none. Progress kept by
    // a try of another step is dropped.
    int OpenStep(int direction);
    // The k-th record the open step walks, newest first for an undo, oldest
    // first for a redo: the undo record, or for a redo the redo record the
    // undo captured.
    THistoryRecord* StepRecord(int direction, int k);
    // Captures the document's present state into the redo record of the
    // undo step's k-th record, unless a try of the step captured it already:
    // the page may since have been put back in part, and a redo must give
    // the page after the command, not that. False when memory ran out for
    // it: the next try captures it again.
    bool CaptureStepRedo(const CMangaDocument& document, int k);
    // Records of the open step a try already put back whole.
    int StepRecordsDone() const { return progress_.done; }
    // This try put back the step's records before the done-th whole;
    // touched when it ran a restore, which may have changed the page.
    void KeepStepProgress(int done, bool touched);
    // Every record of the open step was put back: the ring moves past it.
    void CloseStep(int direction, int records);
    // The direction of a try that stopped after it began changing the page,
    // -1 when none is pending.
    int PendingStepDirection() const { return progress_.touched ? progress_.direction : -1; }
    // The update flags of a pending try a command's gate went on with
    // (FinishStoppedStep), kept until the window that shows the document
    // takes them with the command's own flags: the gate returns only
    // whether the command may go on, and the command only its own flags.
    void KeepFinishedStepFlags(int flags) { finishedStepFlags_ |= flags; }
    int TakeFinishedStepFlags()
    {
        const int flags = finishedStepFlags_;
        finishedStepFlags_ = 0;
        return flags;
    }

    // The estimate of one slot: both records, a held set they share
    // counted once.
    std::int64_t SlotMemory(int s) const;
    // Whether a pixel record may hold tiles of this estimate instead of a
    // stream in slot s: the estimate of every other slot of a step the ring
    // holds, plus this, stays within the limit, or there is no other step
    // to push out. Held tiles are streamed again by the trim before a step
    // would be dropped for them.
    bool MayHold(std::int64_t bytes, int s) const;

    // --- Writers -------------------------------------------------------------
    // Each records one step before the change it names (the "added" kinds
    // after it), with the caller's undo name stored unchanged. Indices must
    // name existing layers and masks. A writer that returns bool says
    // whether the step holds its payload: false when memory ran out for it
    // (the step is recorded all the same, and its undo would report an
    // incomplete restore), so that a command can withdraw the step, opened
    // tentatively, before it changes anything. The writers that keep only
    // numbers return nothing: nothing of theirs can run out.
    bool RecordDocument(const CMangaDocument& document, const std::string& name);
    void RecordResolution(int oldDpi, int newDpi, const std::string& name);
    void RecordBackground(const CMangaDocument& document, const std::string& name);
    // Nothing is recorded for the all-zero rectangle.
    bool RecordPixels32(const TiledImage32& store, const TRect& r, int layerIndex, const std::string& name);
    bool RecordPixels8(const TiledImage8& store, const TRect& r, int layerIndex, const std::string& name);
    bool RecordPixels1(const TiledImage1& store, const TRect& r, int layerIndex, const std::string& name);
    bool RecordSelection(const TiledImage8& mask, const TRect& r, int maskIndex, int shape, const std::string& name);
    bool RecordLayer(const CMangaLayer& layer, int layerIndex, const std::string& name);
    bool RecordLayerAndSelection(const CMangaLayer& layer, int layerIndex, const CMangaSelection& mask,
                                 const std::string& name);
    bool RecordLayerRange(const CMangaDocument& document, int first, int last, const std::string& name);
    bool RecordLayerList(const CMangaDocument& document, const std::vector<int>& indices, const std::string& name);
    void RecordLayerAdded(int layerIndex, const std::string& name);
    bool RecordLayerDeleted(const CMangaLayer& layer, int layerIndex, const std::string& name);
    // The layer at `moved` goes to `to`.
    bool RecordLayerOrder(const CMangaDocument& document, int to, int moved, const std::string& name);
    bool RecordLayerTree(const CMangaDocument& document, const std::string& name);
    // layerIndex -1 when the document has no layer.
    bool RecordLayerProperties(int layerIndex, const TLayerProps& props, const std::wstring& layerName,
                               const std::string& name);
    bool RecordLayerFlags(const CMangaDocument& document, const std::vector<int>& indices, const std::string& name);
    // The layer's pixels inside r and the whole mask, which the copy moves.
    bool RecordSelectionCopy(const CMangaLayer& layer, int layerIndex, const CMangaSelection& mask, const TRect& r,
                             const std::string& name);
    bool RecordSelectionMove(const CMangaLayer& layer, int layerIndex, const TRect& r, const std::string& name);
    // The layer's content moved by (dx, dy), recorded before the move with
    // the store's placement, which the undo puts back exactly.
    bool RecordLayerOffset(const CMangaLayer& layer, int layerIndex, int dx, int dy, const std::string& name);
    // The listed layers moved together by (dx, dy); the document gives each
    // listed layer's store placement.
    bool RecordLayersOffset(const CMangaDocument& document, const std::vector<int>& indices, int dx, int dy,
                            const std::string& name);
    // Both layers of a merge down; flag is kept as args[2].
    bool RecordMergeDown(const CMangaLayer& upper, int upperIndex, const CMangaLayer& lower, int lowerIndex, bool flag,
                         const std::string& name);
    // 0 turn clockwise, 1 counter-clockwise, 2 half turn, 3 mirror, 4 upside
    // down.
    void RecordDocumentTransform(int transform, const std::string& name);
    // A copy of the object at objectIndex of the layer's objects, before it
    // changes.
    bool RecordVectorObject(const CMangaVectorObject& object, int layerIndex, int objectIndex, const std::string& name);
    // Recorded after the object was added.
    void RecordVectorAdded(int layerIndex, int objectIndex, const std::string& name);
    // The layer's visible, selected objects moved by (dx, dy) (undo and redo
    // move them by the whole pixels of it) or turned by angle radians about
    // (cx, cy).
    bool RecordVectorMove(const CMangaLayer& layer, int layerIndex, double dx, double dy, const std::string& name);
    bool RecordVectorRotate(const CMangaLayer& layer, int layerIndex, double angle, double cx, double cy,
                            const std::string& name);
    // Material items of a layer, recorded for the current item: after it was
    // added (with its pixels), before it is deleted, before its placement or
    // shape changes; and a move of the current item in the list.
    bool RecordMaterialAdded(const CMangaLayer& layer, int layerIndex, const TiledImage32& image,
                             const std::string& name);
    bool RecordMaterialDeleted(const CMangaLayer& layer, int layerIndex, const std::string& name);
    bool RecordMaterialState(const CMangaLayer& layer, int layerIndex, const std::string& name);
    void RecordMaterialOrder(const CMangaLayer& layer, int layerIndex, int oldPosition, int newPosition,
                             const std::string& name);
    // The records between a begin and its end are undone and redone as one
    // step; give both the same name. Groups do not nest.
    void BeginGroup(const std::string& name);
    void EndGroup(const std::string& name);

    // --- Tentative steps -----------------------------------------------------
    // The next step opened is tentative: what opening and committing it
    // discard (the undone steps, the oldest step of a full ring or its whole
    // group, the steps the memory trim drops) is kept, not freed, until the
    // step stands: Settle, the next step opened, an undo, a redo or Clear.
    // Until then WithdrawStep can put the ring back as it was. Memory held
    // past the limit so is held only for the run of the one command.
    void BeginTentative();
    // The tentative step stands: what it discarded is freed.
    void Settle();
    // A tentative step over several records, for a command whose one undo
    // step is a group recorded piece by piece, some pieces by the commands
    // it runs: every record opened until EndTentativeSpan joins the step. A
    // tentative step begun inside it is the span itself, and Settle leaves
    // it open, so a command run inside neither settles the records before
    // its own nor can have them stand alone; WithdrawStep takes back the
    // whole span.
    void BeginTentativeSpan();
    // The span stands: what it discarded is freed.
    void EndTentativeSpan();
    bool TentativeSpanOpen() const { return span_; }
    // A record of the span could not be had whole (opened: it is the newest
    // of the span's records). The command that recorded it stops with
    // nothing changed for it, but the records before it hold what the span
    // changed already, which a withdrawal would lose without putting it
    // back: the span stays open and failed, for its owner to take back with
    // the document (TakeBackStep passes the failed record by).
    void FailSpanRecord(bool opened);
    bool TentativeSpanFailed() const { return span_ && spanFailed_; }
    // A command stopped and put back itself what it changed, or changed
    // nothing; the record it opened (at most one, past the first
    // recordsBefore of the open tentative step) must not stand. The step is
    // withdrawn; inside a span that recorded before the command, the span is
    // marked failed instead (FailSpanRecord), so that a withdrawal does not
    // lose the records of what the span changed already.
    void WithdrawRecordSince(int recordsBefore);
    // Whether TentativeRecordAt(k) is the record a span failed on.
    bool TentativeRecordFailed(int k) const;
    // The undo record of the open tentative step (committed or not), or null
    // when there is none; kind 0 when the memory trim dropped the step. In a
    // span, its newest record.
    THistoryRecord* TentativeRecord();
    // The records the open tentative step holds: 1, more in a span, 0 when
    // none is open. TentativeRecordAt(k) is the k-th newest of them (0 is
    // TentativeRecord), null past the oldest.
    int TentativeRecordCount() const { return tentative_ == ETentative::kOpen ? tentativeRecords_ : 0; }
    THistoryRecord* TentativeRecordAt(int k);
    // Whether the open tentative step was committed (in a span, its newest
    // record): a writer that ran out of memory between opening the step and
    // its commit left a record only partly filled, which nothing may be
    // restored from.
    bool TentativeCommitted() const { return tentative_ == ETentative::kOpen && tentativeCommitted_; }
    // Whether the next step opened will be tentative: a command has begun
    // one and recorded nothing yet.
    bool TentativeArmed() const { return tentative_ == ETentative::kArmed; }
    // Takes the open tentative step out of the ring and puts back every step
    // opening and committing it discarded, with its payloads: count,
    // writeIndex, undoOffset and changeCounter as before it was opened
    // (serial moves on). The document is the caller's to put back first
    // (TakeBackStep does both). False, nothing done, when no tentative step
    // is open.
    bool WithdrawStep();

private:
    enum class ETentative { kNone, kArmed, kOpen };
    ETentative tentative_ = ETentative::kNone;
    // What a tentative step discarded, by slot; kept_[s] when slot s gave
    // its records to keptUndo_[s] and keptRedo_[s].
    bool kept_[kSlotCount] = {};
    THistoryRecord keptUndo_[kSlotCount];
    THistoryRecord keptRedo_[kSlotCount];
    // The counters as they were before the tentative step was opened.
    std::int32_t keptCount_ = 0;
    std::int32_t keptWriteIndex_ = 0;
    std::int32_t keptUndoOffset_ = 0;
    std::int32_t keptChangeCounter_ = 0;
    // The slot the tentative step took (in a span, its newest record's).
    int tentativeSlot_ = 0;
    bool tentativeCommitted_ = false;
    bool span_ = false;
    int tentativeRecords_ = 0;
    // A record of the span failed; the slot of that record, -1 when it was
    // never opened.
    bool spanFailed_ = false;
    int failedSlot_ = -1;
    // How far the tries of an undo or redo step got: the step's direction
    // (-1 none) and first slot, the records put back whole, the records
    // whose redo state was captured, and whether a restore ran.
    struct TStepProgress {
        int direction = -1;
        int slot = -1;
        int done = 0;
        int captured = 0;
        bool touched = false;
    };
    TStepProgress progress_;
    int finishedStepFlags_ = 0;

    int StepSlot(int direction, int k) const;
    // Frees slot s, or keeps its records for WithdrawStep while a tentative
    // step is open (a slot kept once, as the tentative step's own, is freed).
    void DiscardSlot(int s);
    // Discards the undone steps, as a new step does: nothing is left to redo.
    void DropUndone();
    // Keeps the longest run of newest steps whose estimate stays within the
    // limit (at least the newest), clears every other slot, and drops kept
    // steps up to the end of a group whose begin was dropped.
    void TrimToMemoryLimit();
    // How many of the newest steps fit the limit; count when all do.
    int StepsWithinLimit() const;
    // Held steps, oldest first, written into their undo records' streams
    // and their tiles released, until the estimate of all steps fits the
    // limit; true when any was. A step whose stream cannot be written keeps
    // its tiles.
    bool StreamHeldSteps();
    void ClearSlot(int s);
    // TakeRecord with the kind and name set.
    THistoryRecord* Open(std::int32_t kind, const std::string& name);
    // A new stream of the history's method, or null when memory ran out.
    TTileStream* NewStream() const;
};

} // namespace vorn
