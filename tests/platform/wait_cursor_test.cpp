/*
 * Checks that wait-cursor sections, held by a handle or by a scope object, leave Qt's stack of
 * override cursors as they found it. Nested sections share one pushed cursor, which goes when the
 * outer one ends, and a handle counts once however often it is restored. The cursor stack belongs
 * to the application, so each test leaves it empty for the next.
 */
#include "platform/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <thread>

namespace vorn {
namespace wait_cursor_test {

int OverrideDepth()
{
    // Counts the application's override cursors by taking them off and back.
    int depth = 0;
    std::vector<Qt::CursorShape> shapes;
    // The shape is copied before the pop, because the pointer refers to the entry that the pop
    // removes.
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        shapes.push_back(cursor->shape());
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    // The shapes were taken from the top down, so they go back in reverse to keep the order.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        QGuiApplication::setOverrideCursor(QCursor(*it));
    return depth;
}

TEST(WaitCursor_Section, EachHandleRestoresExactlyOnce)
{
    ASSERT_EQ(OverrideDepth(), 0);
    const TCursorHandle outer = BeginWaitCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A nested section shows the same cursor: it is not pushed again.
    const TCursorHandle inner = BeginWaitCursor();
    EXPECT_EQ(OverrideDepth(), 1);
    RestoreCursor(inner);
    RestoreCursor(inner);  // a second restore of the same handle
    // A copy stands for the same section, so restoring it is one more repeat and must not end the
    // outer section.
    const TCursorHandle copy = inner;
    RestoreCursor(copy);
    RestoreCursor(TCursorHandle{});
    EXPECT_EQ(OverrideDepth(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    RestoreCursor(outer);
    EXPECT_EQ(OverrideDepth(), 0);
    RestoreCursor(outer);
    EXPECT_EQ(OverrideDepth(), 0);
}

TEST(WaitCursor_Section, AnotherOverrideIsNotPoppedByAStaleHandle)
{
    const TCursorHandle section = BeginWaitCursor();
    RestoreCursor(section);
    // The handle is spent by now; a restore that popped regardless would take off this cross
    // cursor.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    RestoreCursor(section);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
}

TEST(WaitCursor_Section, DoesNothingOffTheGuiThread)
{
    // Starts nonzero so that the 0 checked below must come from the worker's call.
    TCursorHandle fromWorker{123};
    std::thread worker([&fromWorker] { fromWorker = BeginWaitCursor(); });
    worker.join();
    EXPECT_EQ(fromWorker.token, 0u);
    EXPECT_EQ(OverrideDepth(), 0);

    // A handle taken on the GUI thread is not restored from a worker either.
    const TCursorHandle section = BeginWaitCursor();
    std::thread restorer([section] { RestoreCursor(section); });
    restorer.join();
    EXPECT_EQ(OverrideDepth(), 1);
    // The worker's attempt must not use up the handle: it still ends the section here.
    RestoreCursor(section);
    EXPECT_EQ(OverrideDepth(), 0);
}

TEST(WaitCursor_Section, AScopeRestoresOnEveryWayOut)
{
    {
        const CWaitCursorScope outer;
        EXPECT_EQ(OverrideDepth(), 1);
        try {
            const CWaitCursorScope inner;
            EXPECT_EQ(OverrideDepth(), 1);
            // Unwinding destroys the inner scope before the handler runs, while the outer one
            // keeps the cursor up.
            throw 1;
        } catch (int) {
        }
        EXPECT_EQ(OverrideDepth(), 1);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(OverrideDepth(), 0);
}

}  // namespace wait_cursor_test
} // namespace vorn
