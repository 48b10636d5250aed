/*
 * Feeds key presses and releases to a key history and checks what can be read from it: the exact
 * set of held keys, the ring of recorded events, and the answers of a query object bound to that
 * history. The fixture clears the history and binds the query before each test, so a key pressed
 * in the history shows in the query without another call. The last test goes through free
 * functions that take no history object, and clears their held-key record at both ends.
 */
#include "engine/support/held_keys.h"
#include "engine/support/key_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace key_history_test {

enum { kShift = 16, kCtrl = 17, kAlt = 18, kNonConvert = 29, kSpace = 32, kA = 65, kZ = 90 };

class KeyHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        history.Clear();
        query.SetHistory(&history);
    }
    // Declared before the query, which is given its address, so it is destroyed after the query.
    CKeyHistory history;
    CModifierQuery query;
};

TEST_F(KeyHistoryTest, PressesAndReleasesTrackTheExactSet)
{
    EXPECT_TRUE(history.NoKeyHeld());
    EXPECT_TRUE(history.AreExactlyHeld({}));
    EXPECT_EQ(HeldKeysText(history), "");

    EXPECT_TRUE(history.KeyDown(kShift));
    EXPECT_TRUE(history.KeyDown(kCtrl));
    EXPECT_TRUE(query.OnlyCtrlShift());
    EXPECT_FALSE(query.OnlyShift());
    EXPECT_EQ(HeldKeysText(history), "16,17,");

    EXPECT_TRUE(history.KeyUp(kShift));
    EXPECT_TRUE(query.OnlyCtrl());
    EXPECT_TRUE(history.IsOnlyKeyHeld(kCtrl));
    EXPECT_FALSE(history.AreExactlyHeld({kCtrl, kCtrl})); // a repeated key never matches
    EXPECT_EQ(HeldKeysText(history), "17,");
}

TEST_F(KeyHistoryTest, RepeatedPressAndStrayReleaseRecordNothing)
{
    ASSERT_TRUE(history.KeyDown(kA));
    // A recorded event moves head, so an unchanged head shows that the repeat, the stray release
    // and the out-of-range keys -1 and 256 added nothing.
    const int head = history.head;
    EXPECT_FALSE(history.KeyDown(kA));
    EXPECT_FALSE(history.KeyUp(kZ));
    EXPECT_FALSE(history.KeyDown(-1));
    EXPECT_FALSE(history.KeyDown(256));
    EXPECT_EQ(history.head, head);
    int key = 0, down = 0, time = 0;
    history.EventAt(0, key, down, time);
    EXPECT_EQ(key, kA);
    EXPECT_EQ(down, 1);
}

TEST_F(KeyHistoryTest, LastTapNeedsPressThenReleaseOfTheSameKey)
{
    int ms = -1;
    ASSERT_TRUE(history.KeyDown(kNonConvert));
    ASSERT_TRUE(history.KeyUp(kNonConvert));
    EXPECT_TRUE(history.LastTapDuration(kNonConvert, ms));
    EXPECT_GE(ms, 0);
    EXPECT_FALSE(history.LastTapDuration(kShift, ms));

    // Shift goes down between the press and the release, so the two newest events are not a pair
    // for this key and no tap is reported.
    ASSERT_TRUE(history.KeyDown(kNonConvert));
    ASSERT_TRUE(history.KeyDown(kShift));
    ASSERT_TRUE(history.KeyUp(kNonConvert));
    EXPECT_FALSE(history.LastTapDuration(kNonConvert, ms));
}

TEST_F(KeyHistoryTest, RingWrapsAndKeepsTheCurrentTable)
{
    // 70 taps make 140 events, which go round the 64 slots twice and leave head at 12.
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(history.KeyDown(kA + (i % 3)));
        ASSERT_TRUE(history.KeyUp(kA + (i % 3)));
    }
    EXPECT_EQ(history.head, (140 % 64));
    EXPECT_TRUE(history.NoKeyHeld());
    ASSERT_TRUE(history.KeyDown(kSpace));
    EXPECT_TRUE(query.OnlySpace());
    // Distance 0 means the newest event: the press of Space went into slot 12, where head stood
    // before it.
    EXPECT_EQ(history.EventIndex(0), 140 % 64);
}

TEST_F(KeyHistoryTest, ModifierQueriesTable)
{
    struct Case {
        std::vector<int> held;
        bool spaceCombination, noneOrShiftCtrl, otherCombination, spaceCtrlAlt, ctrlAlt;
    };
    // The empty set makes both noneOrShiftCtrl and otherCombination true. Space with Shift or Alt
    // is a space combination, but Space with Ctrl and Alt is not and has its own query.
    const Case cases[] = {
        {{}, false, true, true, false, false},
        {{kShift}, false, true, false, false, false},
        {{kCtrl}, false, true, false, false, false},
        {{kShift, kCtrl}, false, true, false, false, false},
        {{kNonConvert}, true, false, true, false, false},
        {{kSpace, kShift}, true, false, true, false, false},
        {{kSpace, kAlt}, true, false, true, false, false},
        {{kSpace, kCtrl, kAlt}, false, false, true, true, false},
        {{kCtrl, kAlt}, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        history.Clear();
        for (int k : c.held)
            ASSERT_TRUE(history.KeyDown(k));
        SCOPED_TRACE(HeldKeysText(history));
        EXPECT_EQ(query.SpaceCombination(), c.spaceCombination);
        EXPECT_EQ(query.NoneOrShiftCtrl(), c.noneOrShiftCtrl);
        EXPECT_EQ(query.ShiftCtrlState(), c.noneOrShiftCtrl);
        EXPECT_EQ(query.OtherCombination(), c.otherCombination);
        EXPECT_EQ(query.OnlySpaceCtrlAlt(), c.spaceCtrlAlt);
        EXPECT_EQ(query.OnlyCtrlAlt(), c.ctrlAlt);
    }
    // A query that was not given a history answers false.
    CModifierQuery unbound;
    EXPECT_FALSE(unbound.OnlyShift());
}

TEST(KeyHistory_System, ShortcutKeysComeFromTheHeldKeyRecord)
{
    ClearHeldKeys();
    EXPECT_TRUE(NoShortcutKeyHeld());
    EXPECT_FALSE(IsEscapeHeld());
    // Each key is released before the next is pressed, so each must change the answer alone.
    for (int vk : {65, 48, 8, 29, 34, 121, 27}) {
        SetKeyHeld(vk);
        EXPECT_FALSE(NoShortcutKeyHeld()) << vk;
        SetKeyReleased(vk);
    }
    SetKeyHeld(122); // F11 is not a shortcut key
    EXPECT_TRUE(NoShortcutKeyHeld());
    SetKeyHeld(27);
    EXPECT_TRUE(IsEscapeHeld());
    ClearHeldKeys();
}

}  // namespace key_history_test
} // namespace vorn
