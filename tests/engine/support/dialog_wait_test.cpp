#include "engine/support/dialog_wait.h"

#include "engine/support/held_keys.h"
#include "platform/key_state.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace vorn {
namespace dialog_wait_test {

int OverrideDepth()
{
    // Pops every override to count them, then puts them back.
    int depth = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (int i = 0; i < depth; ++i)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return depth;
}

TEST(DialogWait_Cursor, EndRestoresOnceAndARepeatedBeginLeavesNoCursorBehind)
{
    ASSERT_EQ(OverrideDepth(), 0);
    BeginDialogWait();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EndDialogWait();
    EXPECT_EQ(OverrideDepth(), 0);

    // Waits do not nest: the second begin replaces the first.
    BeginDialogWait();
    BeginDialogWait();
    EXPECT_EQ(OverrideDepth(), 1);
    EndDialogWait();
    EXPECT_EQ(OverrideDepth(), 0);

    // A second end must not take away somebody else's cursor.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    BeginDialogWait();
    EndDialogWait();
    EndDialogWait();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(DialogWait_Modifier, ShiftOrCtrlAtTheStartIsRecorded)
{
    struct Case {
        int vk;  // 0: no key
        bool recorded;
    };
    constexpr int kAlt = 18, kSpace = 32;
    for (const Case c : {Case{0, false}, Case{kVkShift, true}, Case{kVkControl, true},
                         Case{kAlt, false}, Case{kSpace, false}}) {
        KeyStateService().Clear();
        ClearHeldKeys();
        if (c.vk != 0)
            KeyStateService().SetDown(c.vk, true);
        BeginDialogWait();
        // Releasing the key during the wait does not change the record.
        KeyStateService().Clear();
        EXPECT_EQ(ModifierAtWaitStart(), c.recorded) << c.vk;
        EndDialogWait();
        EXPECT_EQ(ModifierAtWaitStart(), c.recorded) << c.vk;
    }
    ClearHeldKeys();
}

TEST(DialogWait_Helpers, NullProgressCallbackAndNoOp)
{
    EXPECT_EQ(NoProgressCallback(), nullptr);
    // Operations hand it to the report functions, which then report nothing
    // and let the work go on.
    EXPECT_EQ(ReportProgress(NoProgressCallback(), 1, 2), 1);
    NoOp();
}

}  // namespace dialog_wait_test
} // namespace vorn
