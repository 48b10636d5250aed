#pragma once
// The engine's own record of held keys by virtual-key code, beside the
// system's key state (platform/key_state.h). The main window records presses
// and releases and clears the record where releases may have gone elsewhere
// (activation changes, modal dialogs). GUI thread only.

namespace vorn {

void SetKeyHeld(int vk);
void SetKeyReleased(int vk);
void ClearHeldKeys();

// True when the system reports the key down, otherwise the recorded flag; a
// key never recorded is entered as not held.
bool IsKeyHeld(int vk);
bool IsKeyHeldWrap(int vk);

} // namespace vorn
