/*
 * Checks the key state that is built up from Qt events. A table test covers the mapping from Qt
 * keys to virtual-key codes; the others send events to a plain object while a filter on the
 * application records them in a service, which is then asked by code. The fixture installs the
 * filter before each test and removes it afterwards, so no event reaches the service of another
 * test.
 */
#include "platform/key_state.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace vorn {
namespace key_state_test {

TEST(KeyState_Table, QtKeysMapToVirtualKeyCodes)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int vk;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // The modifiers can change the code: Key_0 is 48 alone and 96 with the keypad modifier, and
    // Key_Plus has a code only on the keypad. Shift leaves M at 77, and a key with no code gives
    // 0.
    for (const Case& c : {Case{Qt::Key_Shift, none, 16}, Case{Qt::Key_Control, none, 17}, Case{Qt::Key_Alt, none, 18},
                          Case{Qt::Key_Escape, none, 27}, Case{Qt::Key_Space, none, 32}, Case{Qt::Key_A, none, 65},
                          Case{Qt::Key_M, Qt::ShiftModifier, 77}, Case{Qt::Key_Z, none, 90},
                          Case{Qt::Key_F1, none, 112}, Case{Qt::Key_F12, none, 123}, Case{Qt::Key_Left, none, 37},
                          Case{Qt::Key_Up, none, 38}, Case{Qt::Key_Right, none, 39}, Case{Qt::Key_Down, none, 40},
                          Case{Qt::Key_Muhenkan, none, 29}, Case{Qt::Key_0, none, 48}, Case{Qt::Key_9, none, 57},
                          Case{Qt::Key_Backspace, none, 8}, Case{Qt::Key_Tab, none, 9}, Case{Qt::Key_Clear, none, 12},
                          Case{Qt::Key_Return, none, 13}, Case{Qt::Key_Enter, keypad, 13},
                          Case{Qt::Key_PageUp, none, 33}, Case{Qt::Key_PageDown, none, 34},
                          Case{Qt::Key_Insert, none, 45}, Case{Qt::Key_Delete, none, 46},
                          Case{Qt::Key_0, keypad, 96}, Case{Qt::Key_7, keypad, 103}, Case{Qt::Key_Plus, keypad, 107},
                          Case{Qt::Key_Minus, keypad, 109}, Case{Qt::Key_F13, none, 0}, Case{Qt::Key_Meta, none, 0},
                          Case{Qt::Key_Plus, none, 0}, Case{Qt::Key_unknown, none, 0}})
        EXPECT_EQ(QtKeyToVk(c.qtKey, c.modifiers), c.vk) << std::hex << c.qtKey;
}

// Delivers events the way the application does, through its event filters.
class KeyStateFilterTest : public testing::Test {
protected:
    void SetUp() override { QCoreApplication::instance()->installEventFilter(&filter); }
    void TearDown() override { QCoreApplication::instance()->removeEventFilter(&filter); }

    // The event is built in the call and lives until it ends. sendEvent delivers at once, so the
    // service is up to date when this returns.
    void Send(QEvent&& event) { QCoreApplication::sendEvent(&target, &event); }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Send(QKeyEvent(type, key, modifiers));
    }

    CKeyStateService service;
    // Declared after the service because it is built from it, and members are built in order of
    // declaration.
    CKeyStateFilter filter{service};
    QObject target;
};

TEST_F(KeyStateFilterTest, PressesAndReleasesAreRecordedByVirtualKey)
{
    Key(QEvent::KeyPress, Qt::Key_A);
    Key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(service.IsDown(65));
    EXPECT_TRUE(service.IsDown(32));
    Key(QEvent::KeyRelease, Qt::Key_A);
    EXPECT_FALSE(service.IsDown(65));
    EXPECT_TRUE(service.IsDown(32));

    // A key without a code changes nothing.
    Key(QEvent::KeyPress, Qt::Key_F20);
    // 0 is also what the mapping returns for a key with no code, so such a press must not mark it
    // as held. The codes -1 and 256 check that asking outside the range 0 to 255 reads as not
    // held.
    EXPECT_FALSE(service.IsDown(0));
    EXPECT_FALSE(service.IsDown(-1));
    EXPECT_FALSE(service.IsDown(256));
}

TEST_F(KeyStateFilterTest, ModifiersFollowTheirKeysAndTheEventsThatCarryThem)
{
    // A modifier's own press need not list itself among the event's modifiers.
    Key(QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_TRUE(service.IsDown(16));
    Key(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier);
    EXPECT_TRUE(service.IsDown(16));
    EXPECT_TRUE(service.IsDown(17));
    // The release still lists Shift among its modifiers, so the key itself has to win over the
    // flags: 16 goes up, while 17, listed as well, stays down.
    Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(service.IsDown(16));
    EXPECT_TRUE(service.IsDown(17));

    // Ctrl released while another window had the keyboard: the next key or
    // pointer press tells the truth.
    Key(QEvent::KeyPress, Qt::Key_B, Qt::AltModifier);
    EXPECT_FALSE(service.IsDown(17));
    EXPECT_TRUE(service.IsDown(18));
    EXPECT_TRUE(service.IsDown(66));
    // The press carries Shift but not Alt, so 16 goes down and 18 up. B is no modifier, so the
    // flags say nothing about it and 66 stays held.
    Send(QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier));
    EXPECT_TRUE(service.IsDown(16));
    EXPECT_FALSE(service.IsDown(18));
    EXPECT_TRUE(service.IsDown(66));
}

TEST_F(KeyStateFilterTest, LosingTheActiveWindowForgetsEveryKey)
{
    Key(QEvent::KeyPress, Qt::Key_Space);
    Key(QEvent::KeyPress, Qt::Key_Control);
    // Focus moving inside the window keeps held keys held.
    Send(QFocusEvent(QEvent::FocusOut, Qt::MouseFocusReason));
    Send(QFocusEvent(QEvent::FocusOut, Qt::TabFocusReason));
    EXPECT_TRUE(service.IsDown(32));
    EXPECT_TRUE(service.IsDown(17));

    // Releases made while another window is active do not arrive here, so a key kept as held could
    // stay down for good.
    Send(QFocusEvent(QEvent::FocusOut, Qt::ActiveWindowFocusReason));
    for (int vk = 0; vk < CKeyStateService::kKeyCount; ++vk)
        ASSERT_FALSE(service.IsDown(vk)) << vk;

    // So does the whole application going to the background.
    Key(QEvent::KeyPress, Qt::Key_Z);
    Send(QApplicationStateChangeEvent(Qt::ApplicationInactive));
    EXPECT_FALSE(service.IsDown(90));
}

}  // namespace key_state_test
} // namespace vorn
