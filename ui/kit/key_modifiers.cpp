/*
 * Each test asks for all three modifier keys, so Shift held with Ctrl satisfies none of them;
 * other held keys do not count.
 */
#include "ui/kit/key_modifiers.h"

#include "engine/support/held_keys.h"

namespace vorn {

namespace {

constexpr int kShift = 16;
constexpr int kCtrl = 17;
constexpr int kAlt = 18;

} // namespace

bool IsShiftOnly()
{
    return IsKeyHeld(kShift) && !IsKeyHeld(kCtrl) && !IsKeyHeld(kAlt);
}

bool IsCtrlOnly()
{
    return IsKeyHeld(kCtrl) && !IsKeyHeld(kShift) && !IsKeyHeld(kAlt);
}

bool IsNoModifier()
{
    return !IsKeyHeld(kShift) && !IsKeyHeld(kCtrl) && !IsKeyHeld(kAlt);
}

} // namespace vorn
