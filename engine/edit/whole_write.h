#pragma once
// Commands whose writes into a layer must land whole or not at all. A store
// that cannot make a tile a write needs leaves that tile's position as it
// read before and says so only through its count of missed tiles
// (TiledImage::MissedTiles); memory running out in a blit's own buffers
// leaves the write partway. Either way the layer would hold part of the
// result while the command went on as if it had worked, and its undo step
// would not match. Such a command is taken back instead: the step it
// recorded is undone and withdrawn, so the document and the undo list are as
// before, and the command ends as any command that runs out of memory does.
#include "engine/document/layer_tile_watch.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include <cstdint>
#include <new>

namespace vorn {

// Runs write(), which records at most one undo step and gives whether its
// writes landed whole. When they did not, or memory ran out inside it, the
// step it recorded (if any) is taken back, leaving nothing to redo of it (a
// redo would bring back the part written before it stopped) and the older
// steps and the steps to redo as they were; false then.
template <class TWrite>
bool WrittenWholeOrTakenBack(const TEditContext& edit, TWrite&& write)
{
    CTentativeStep step(*edit.history);
    bool whole = false;
    try {
        whole = write();
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    if (!whole)
        (void)step.TakeBack(*edit.document, nullptr);
    return whole;
}

// The same for a command with nothing left to do after a failure: it ends
// with a bad_alloc, which the event dispatch reports as memory running out.
template <class TWrite>
void WriteWholeOrTakeBack(const TEditContext& edit, TWrite&& write)
{
    if (!WrittenWholeOrTakenBack(edit, write))
        throw std::bad_alloc();
}

// A command that records the whole document before it changes it: the step
// under undoName, then change(), which gives whether it went whole. A change
// memory ran out for, or one that left a tile of the document's stores
// unmade, goes back with the step, and the command ends with a bad_alloc.
template <class TChange>
void ChangeDocumentWholeOrTakeBack(const TEditContext& edit, const char* undoName, TChange&& change)
{
    WriteWholeOrTakeBack(edit, [&] {
        if (!RecordedOrWithdrawn(*edit.history, [&] { return edit.history->RecordDocument(*edit.document, undoName); }))
            return false;
        const std::uint64_t missed = MissedDocumentTiles(*edit.document);
        return change() && MissedDocumentTiles(*edit.document) == missed;
    });
}

} // namespace vorn
