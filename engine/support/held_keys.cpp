/*
 * Counts a key as held when either the system or the engine's own record says so; clearing the
 * record therefore does not hide a key the system still reports down.
 */
#include "engine/support/held_keys.h"

#include "engine/support/key_history.h"
#include "platform/key_state.h"

#include <map>

namespace vorn {

namespace {

std::map<int, bool>& HeldKeys()
{
    // Never deleted, so the record stays usable while static objects are destroyed at exit.
    static auto* const keys = new std::map<int, bool>;
    return *keys;
}

} // namespace

void SetKeyHeld(int vk)
{
    HeldKeys()[vk] = true;
}

void SetKeyReleased(int vk)
{
    HeldKeys()[vk] = false;
}

void ClearHeldKeys()
{
    HeldKeys().clear();
}

bool IsKeyHeld(int vk)
{
    if (KeyStateService().IsDown(vk))
        return true;
    // operator[] inserts a missing key, so even this query can change the map.
    return HeldKeys()[vk];
}

bool IsKeyHeldWrap(int vk)
{
    return IsKeyHeld(vk);
}

std::string HeldKeysText(const CKeyHistory& history)
{
    std::string text;
    const std::uint8_t* table = history.CurrentTable();
    for (int k = 0; k < CKeyHistory::kKeys; ++k) {
        if (table[k]) {
            text += std::to_string(k);
            text += ',';
        }
    }
    return text;
}

} // namespace vorn
