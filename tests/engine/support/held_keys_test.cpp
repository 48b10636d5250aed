#include "engine/support/held_keys.h"

#include "platform/key_state.h"

#include <gtest/gtest.h>

namespace vorn {
namespace held_keys_test {

TEST(HeldKeys_Record, RecordedFlagsAndTheSystemStateBothCount)
{
    KeyStateService().Clear();
    ClearHeldKeys();
    constexpr int kSpace = 32, kA = 65;
    EXPECT_FALSE(IsKeyHeld(kA));  // never seen: not held
    EXPECT_FALSE(IsKeyHeld(kA));

    SetKeyHeld(kA);
    EXPECT_TRUE(IsKeyHeld(kA));
    EXPECT_TRUE(IsKeyHeldWrap(kA));
    EXPECT_FALSE(IsKeyHeld(kSpace));
    SetKeyReleased(kA);
    EXPECT_FALSE(IsKeyHeld(kA));
    SetKeyHeld(kA);
    ClearHeldKeys();
    EXPECT_FALSE(IsKeyHeld(kA));

    // The system's state wins over a recorded release, as it does at the press
    // of a key whose release the program recorded earlier.
    SetKeyReleased(kSpace);
    KeyStateService().SetDown(kSpace, true);
    EXPECT_TRUE(IsKeyHeld(kSpace));
    KeyStateService().SetDown(kSpace, false);
    EXPECT_FALSE(IsKeyHeld(kSpace));
    EXPECT_FALSE(IsKeyHeld(-1));
    EXPECT_FALSE(IsKeyHeld(1000));
    ClearHeldKeys();
}

}  // namespace held_keys_test
} // namespace vorn
