#include "engine/history/manga_history.h"

#include <algorithm>

namespace vorn {

void CMangaHistory::ClearSlot(int s)
{
    undo[s].Clear();
    redo[s].Clear();
}

void CMangaHistory::Clear()
{
    for (int s = 0; s < kSlotCount; ++s)
        ClearSlot(s);
    count = 0;
    writeIndex = 0;
    undoOffset = 0;
    changeCounter = 0;
}

THistoryRecord* CMangaHistory::TakeRecord()
{
    if (undoOffset != 0) {
        count += undoOffset;
        writeIndex = Slot(std::int64_t{writeIndex} + undoOffset);
        undoOffset = 0;
    }
    // A full ring gives its oldest step's slot. When that step is a group,
    // losing its begin would leave the rest to be undone as a torn group,
    // so the whole group goes, as the memory trim drops it.
    if (count == kSlotCount && undo[writeIndex].kind == kHistoryGroupBegin) {
        --count;
        for (int s = Slot(std::int64_t{writeIndex} + 1); count > 0; s = Slot(s + 1)) {
            const bool end = undo[s].kind == kHistoryGroupEnd;
            ClearSlot(s);
            --count;
            if (end)
                break;
        }
    }
    ClearSlot(writeIndex);
    return &undo[writeIndex];
}

void CMangaHistory::Commit()
{
    count = std::min(count + 1, kSlotCount);
    ++serial;
    writeIndex = Slot(std::int64_t{writeIndex} + 1);
    TrimToMemoryLimit();
    ++changeCounter;
}

THistoryRecord* CMangaHistory::AdvanceRedo()
{
    if (undoOffset == 0)
        return nullptr;
    const int s = Slot(std::int64_t{writeIndex} + undoOffset);
    ++serial;
    ++changeCounter;
    ++undoOffset;
    return &redo[s];
}

void CMangaHistory::TrimToMemoryLimit()
{
    if (count <= 0)
        return;
    std::int64_t sum = 0;
    int i = 0;
    for (; i < count; ++i) {
        const int s = Slot(std::int64_t{writeIndex} - 1 - i);
        sum += undo[s].MemorySize() + redo[s].MemorySize();
        if (sum > memoryLimit)
            break;
    }
    if (i == count)
        return;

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
        ClearSlot(s);
    }
    // A group whose begin was dropped must not survive in part: drop kept
    // steps up to and including its end (all of them while it is open).
    if (openGroups <= 0)
        return;
    for (int s = Slot(std::int64_t{writeIndex} + kSlotCount - keep); count > 0; s = Slot(s + 1)) {
        --count;
        const bool end = undo[s].kind == kHistoryGroupEnd;
        ClearSlot(s);
        if (end)
            break;
    }
}

} // namespace vorn
