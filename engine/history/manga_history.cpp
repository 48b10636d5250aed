#include "engine/history/manga_history.h"

#include "engine/history/history_payloads.h"

#include <algorithm>

namespace vorn {

void CMangaHistory::ClearSlot(int s)
{
    undo[s].Clear();
    redo[s].Clear();
}

void CMangaHistory::DiscardSlot(int s)
{
    if (tentative_ != ETentative::kOpen || kept_[s]) {
        ClearSlot(s);
        return;
    }
    undo[s].SwapWith(keptUndo_[s]);
    redo[s].SwapWith(keptRedo_[s]);
    kept_[s] = true;
}

void CMangaHistory::Clear()
{
    span_ = false;
    Settle();
    for (int s = 0; s < kSlotCount; ++s)
        ClearSlot(s);
    count = 0;
    writeIndex = 0;
    undoOffset = 0;
    changeCounter = 0;
    progress_ = TStepProgress();
}

void CMangaHistory::DropUndone()
{
    if (undoOffset == 0)
        return;
    // Their other payloads wait for the slot's reuse, but held tiles can be
    // the size of a layer: they go now. A tentative step keeps them whole.
    for (int k = undoOffset; k < 0; ++k) {
        const int s = Slot(std::int64_t{writeIndex} + k);
        if (tentative_ == ETentative::kOpen) {
            DiscardSlot(s);
            continue;
        }
        undo[s].DropHeld();
        redo[s].DropHeld();
    }
    count += undoOffset;
    writeIndex = Slot(std::int64_t{writeIndex} + undoOffset);
    undoOffset = 0;
}

THistoryRecord* CMangaHistory::TakeRecord()
{
    if (tentative_ == ETentative::kOpen && !span_)
        Settle();
    if (tentative_ == ETentative::kArmed) {
        tentative_ = ETentative::kOpen;
        tentativeRecords_ = 0;
        keptCount_ = count;
        keptWriteIndex_ = writeIndex;
        keptUndoOffset_ = undoOffset;
        keptChangeCounter_ = changeCounter;
    }
    if (tentative_ == ETentative::kOpen) {
        tentativeCommitted_ = false;
        ++tentativeRecords_;
    }
    // A try that stopped before it changed the page left it as it was: the
    // step is taken again from its start once this one is undone. (One that
    // did change it was finished before the command began.)
    progress_ = TStepProgress();
    DropUndone();
    // A full ring gives its oldest step's slot. When that step is a group,
    // losing its begin would leave the rest to be undone as a torn group,
    // so the whole group goes, as the memory trim drops it.
    if (count == kSlotCount && undo[writeIndex].kind == kHistoryGroupBegin) {
        --count;
        for (int s = Slot(std::int64_t{writeIndex} + 1); count > 0; s = Slot(s + 1)) {
            const bool end = undo[s].kind == kHistoryGroupEnd;
            DiscardSlot(s);
            --count;
            if (end)
                break;
        }
    }
    DiscardSlot(writeIndex);
    tentativeSlot_ = writeIndex;
    return &undo[writeIndex];
}

void CMangaHistory::BeginTentative()
{
    if (span_)
        return;
    Settle();
    tentative_ = ETentative::kArmed;
}

void CMangaHistory::BeginTentativeSpan()
{
    span_ = false;
    Settle();
    tentative_ = ETentative::kArmed;
    span_ = true;
    spanFailed_ = false;
    failedSlot_ = -1;
}

void CMangaHistory::EndTentativeSpan()
{
    span_ = false;
    spanFailed_ = false;
    failedSlot_ = -1;
    Settle();
}

void CMangaHistory::FailSpanRecord(bool opened)
{
    if (!span_)
        return;
    spanFailed_ = true;
    if (opened && tentative_ == ETentative::kOpen)
        failedSlot_ = tentativeSlot_;
}

void CMangaHistory::WithdrawRecordSince(int recordsBefore)
{
    if (span_ && recordsBefore > 0)
        FailSpanRecord(TentativeRecordCount() > recordsBefore);
    else
        (void)WithdrawStep();
}

bool CMangaHistory::TentativeRecordFailed(int k) const
{
    return spanFailed_ && failedSlot_ >= 0 && k >= 0 && k < TentativeRecordCount()
           && Slot(std::int64_t{tentativeSlot_} - k) == failedSlot_;
}

void CMangaHistory::Settle()
{
    if (tentative_ == ETentative::kNone || span_)
        return;
    for (int s = 0; s < kSlotCount; ++s) {
        if (!kept_[s])
            continue;
        keptUndo_[s].Clear();
        keptRedo_[s].Clear();
        kept_[s] = false;
    }
    tentative_ = ETentative::kNone;
}

THistoryRecord* CMangaHistory::TentativeRecord()
{
    return tentative_ == ETentative::kOpen ? &undo[tentativeSlot_] : nullptr;
}

THistoryRecord* CMangaHistory::TentativeRecordAt(int k)
{
    if (k < 0 || k >= TentativeRecordCount())
        return nullptr;
    return &undo[Slot(std::int64_t{tentativeSlot_} - k)];
}

bool CMangaHistory::WithdrawStep()
{
    if (tentative_ != ETentative::kOpen)
        return false;
    // Only the tentative step's slots were written after their records were
    // kept; every other kept slot is empty in the ring, so clearing each
    // before taking its records back frees the step and nothing else.
    for (int s = 0; s < kSlotCount; ++s) {
        if (!kept_[s])
            continue;
        ClearSlot(s);
        undo[s].SwapWith(keptUndo_[s]);
        redo[s].SwapWith(keptRedo_[s]);
        kept_[s] = false;
    }
    count = keptCount_;
    writeIndex = keptWriteIndex_;
    undoOffset = keptUndoOffset_;
    changeCounter = keptChangeCounter_;
    ++serial;
    progress_ = TStepProgress();
    tentative_ = ETentative::kNone;
    span_ = false;
    spanFailed_ = false;
    failedSlot_ = -1;
    return true;
}

void CMangaHistory::Commit()
{
    count = std::min(count + 1, kSlotCount);
    ++serial;
    if (tentative_ == ETentative::kOpen)
        tentativeCommitted_ = true;
    writeIndex = Slot(std::int64_t{writeIndex} + 1);
    TrimToMemoryLimit();
    ++changeCounter;
}

THistoryRecord* CMangaHistory::AdvanceRedo()
{
    Settle();
    if (undoOffset == 0)
        return nullptr;
    progress_ = TStepProgress();
    const int s = Slot(std::int64_t{writeIndex} + undoOffset);
    ++serial;
    ++changeCounter;
    ++undoOffset;
    return &redo[s];
}

int CMangaHistory::StepSlot(int direction, int k) const
{
    return direction == 0 ? Slot(std::int64_t{writeIndex} + undoOffset - 1 - k)
                          : Slot(std::int64_t{writeIndex} + undoOffset + k);
}

int CMangaHistory::OpenStep(int direction)
{
    Settle();
    if (direction == 0 ? !CanUndo() : !CanRedo())
        return 0;
    const int first = StepSlot(direction, 0);
    if (progress_.direction != direction || progress_.slot != first) {
        progress_ = TStepProgress();
        progress_.direction = direction;
        progress_.slot = first;
    }
    // Undo walks from a group's end mark down to its begin mark, redo the
    // other way.
    const THistoryRecord* records = direction == 0 ? undo : redo;
    const std::int32_t opening = direction == 0 ? kHistoryGroupEnd : kHistoryGroupBegin;
    const std::int32_t closing = direction == 0 ? kHistoryGroupBegin : kHistoryGroupEnd;
    if (records[first].kind != opening)
        return 1;
    const int held = direction == 0 ? count + undoOffset : -undoOffset;
    int n = 1;
    while (n < held && records[StepSlot(direction, n++)].kind != closing) {
    }
    return n;
}

THistoryRecord* CMangaHistory::StepRecord(int direction, int k)
{
    const int s = StepSlot(direction, k);
    return direction == 0 ? &undo[s] : &redo[s];
}

void CMangaHistory::KeepStepProgress(int done, bool touched)
{
    progress_.done = done;
    progress_.captured = std::max(progress_.captured, done);
    if (!touched)
        return;
    progress_.touched = true;
    ++serial;
}

void CMangaHistory::CloseStep(int direction, int records)
{
    progress_ = TStepProgress();
    ++serial;
    undoOffset += direction == 0 ? -records : records;
    changeCounter += direction == 0 ? -records : records;
}

std::int64_t CMangaHistory::SlotMemory(int s) const
{
    const THistoryRecord& u = undo[s];
    const THistoryRecord& r = redo[s];
    std::int64_t shared = 0;
    if (u.held32 && u.held32 == r.held32)
        shared += HeldBytes(u.held32.get());
    if (u.held8 && u.held8 == r.held8)
        shared += HeldBytes(u.held8.get());
    if (u.held1 && u.held1 == r.held1)
        shared += HeldBytes(u.held1.get());
    return u.MemorySize() + r.MemorySize() - shared;
}

bool CMangaHistory::MayHold(std::int64_t bytes, int s) const
{
    if (!holdTiles)
        return false;
    std::int64_t others = 0;
    for (int i = 0; i < count; ++i) {
        const int t = Slot(std::int64_t{writeIndex} - 1 - i);
        if (t != s)
            others += SlotMemory(t);
    }
    return others == 0 || others + bytes <= memoryLimit;
}

int CMangaHistory::StepsWithinLimit() const
{
    std::int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += SlotMemory(Slot(std::int64_t{writeIndex} - 1 - i));
        if (sum > memoryLimit)
            return i;
    }
    return count;
}

bool CMangaHistory::StreamHeldSteps()
{
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += SlotMemory(Slot(std::int64_t{writeIndex} - 1 - i));
    // Oldest first: the newest steps, the likeliest to be undone, stay
    // quick to undo; and only as many as the limit needs, so a run of
    // small held records is not all compressed in one commit.
    bool any = false;
    for (int i = count - 1; i >= 0 && total > memoryLimit; --i) {
        const int s = Slot(std::int64_t{writeIndex} - 1 - i);
        if (!undo[s].HoldsTiles())
            continue;
        const std::int64_t held = SlotMemory(s);
        if (!StreamOfHeld(undo[s], compression))
            continue;
        undo[s].DropHeld();
        redo[s].DropHeld();
        total += SlotMemory(s) - held;
        any = true;
    }
    return any;
}

void CMangaHistory::TrimToMemoryLimit()
{
    if (count <= 0)
        return;
    int i = StepsWithinLimit();
    if (i == count)
        return;
    // Held tiles go back to streams before any step is dropped for them.
    if (std::max(i, 1) < count && StreamHeldSteps()) {
        i = StepsWithinLimit();
        if (i == count)
            return;
    }

    const int keep = std::max(i, 1);
    count = keep;
    // Every slot but the kept newest, oldest first, whether it holds a
    // held, a discarded or no step.
    int openGroups = 0;
    for (int k = 0; k < kSlotCount - keep; ++k) {
        const int s = Slot(std::int64_t{writeIndex} + k);
        if (undo[s].kind == kHistoryGroupBegin)
            ++openGroups;
        else if (undo[s].kind == kHistoryGroupEnd)
            --openGroups;
        DiscardSlot(s);
    }
    // A group whose begin was dropped must not survive in part: drop kept
    // steps up to and including its end (all of them while it is open).
    if (openGroups <= 0)
        return;
    for (int s = Slot(std::int64_t{writeIndex} + kSlotCount - keep); count > 0; s = Slot(s + 1)) {
        --count;
        const bool end = undo[s].kind == kHistoryGroupEnd;
        DiscardSlot(s);
        if (end)
            break;
    }
}

} // namespace vorn
