#include "engine/support/dialog_wait.h"

#include "engine/support/held_keys.h"
#include "platform/key_state.h"
#include "platform/wait_cursor.h"

namespace vorn {

namespace {

TCursorHandle waitCursor;
bool modifierAtWaitStart = false;

} // namespace

void BeginDialogWait()
{
    // An unended earlier wait is ended first: the cursor overrides stack, so
    // forgetting its handle would leave the wait cursor up for good.
    RestoreCursor(waitCursor);
    waitCursor = BeginWaitCursor();
    modifierAtWaitStart = IsKeyHeld(kVkShift) || IsKeyHeld(kVkControl);
}

void EndDialogWait()
{
    RestoreCursor(waitCursor);
    waitCursor = {};
}

bool ModifierAtWaitStart()
{
    return modifierAtWaitStart;
}

void NoOp()
{
}

} // namespace vorn
