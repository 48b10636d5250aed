#pragma once
// The engine's own record of held keys by virtual-key code, beside the
// system's key state (platform/key_state.h). The main window records presses
// and releases and clears the record where releases may have gone elsewhere
// (activation changes, modal dialogs). GUI thread only.

#include <string>

namespace vorn {

class CKeyHistory;

void SetKeyHeld(int vk);
void SetKeyReleased(int vk);
void ClearHeldKeys();

// True when the system reports the key down, otherwise the recorded flag; a
// key never recorded is entered as not held.
bool IsKeyHeld(int vk);
bool IsKeyHeldWrap(int vk);

// The codes of the keys down after the history's last event, in increasing
// order, each followed by "," ("16,65," for Shift and A); empty when none.
std::string HeldKeysText(const CKeyHistory& history);

} // namespace vorn
