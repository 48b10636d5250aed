#pragma once
// Helpers that dialogs and editing operations use round long operations: the
// dialog wait cursor with the modifier state captured when it went up, a
// function that does nothing and the progress callback of operations that
// report no progress.
//
// The wait state is one process-wide pair (cursor, modifier flag) without a
// lock: GUI thread only. The waits do not nest: a second BeginDialogWait
// takes the place of the first, and one EndDialogWait ends it.
#include "engine/support/progress.h"

namespace vorn {

// Shows the wait cursor and records whether Shift or Ctrl is held now.
void BeginDialogWait();
// Takes the wait cursor of BeginDialogWait away again; without a pending
// wait it does nothing.
void EndDialogWait();
// Shift or Ctrl was held at the last BeginDialogWait.
bool ModifierAtWaitStart();

// The dialog wait for the life of a scope.
class CDialogWaitScope {
public:
    CDialogWaitScope() { BeginDialogWait(); }
    ~CDialogWaitScope() { EndDialogWait(); }
    CDialogWaitScope(const CDialogWaitScope&) = delete;
    CDialogWaitScope& operator=(const CDialogWaitScope&) = delete;
};

void NoOp();

// The null callback: the operation reports nothing.
constexpr TProgressCallback NoProgressCallback()
{
    return nullptr;
}

} // namespace vorn
