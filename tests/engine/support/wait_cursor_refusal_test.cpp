// Wait cursor sections begun and ended while memory runs out, each
// allocation refused in turn: afterwards the application's override cursors
// are exactly those it had before (another part's cursor beneath included),
// every handle that was given restores once, and nothing ends the program.
#include "platform/wait_cursor.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/refused_in_child.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace wait_cursor_refusal_test {

using vorn::BeginWaitCursor;
using vorn::RestoreCursor;
using vorn::TCursorHandle;

// The override cursors' shapes, topmost first, read by taking them off and
// putting them back; outside any refusal.
std::vector<Qt::CursorShape> OverrideShapes()
{
    std::vector<Qt::CursorShape> shapes;
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        shapes.push_back(cursor->shape());
        QGuiApplication::restoreOverrideCursor();
    }
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        QGuiApplication::setOverrideCursor(QCursor(*it));
    return shapes;
}

// Allocations call() makes in a child of this process: what the wait cursor
// makes at its first use is counted, and this process, from which every
// run of the sweep starts, makes none of it.
int CountInChild(const std::function<void()>& call)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(std::min(vorn::test::CountAllocations(call), 255));
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Nested sections as the program has them: a scope around a handle pair,
// one of them left by an exception.
void NestedSections(std::vector<TCursorHandle>& given)
{
    const vorn::CWaitCursorScope outer;
    const TCursorHandle first = BeginWaitCursor();
    given.push_back(first);
    try {
        const vorn::CWaitCursorScope inner;
        const TCursorHandle second = BeginWaitCursor();
        given.push_back(second);
        RestoreCursor(second);
        throw 1;
    } catch (int) {
    }
    RestoreCursor(first);
    const TCursorHandle third = BeginWaitCursor();
    given.push_back(third);
    RestoreCursor(third);
}

enum : int { kKept, kLeftPushed, kOverPopped, kBroken };

TEST(WaitCursor_Refusal, TheOverrideCursorsComeBackAsTheyWere)
{
    // Another part's cursor lies beneath: a restore of a push that never
    // happened would take it off.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    const std::vector<Qt::CursorShape> before = OverrideShapes();
    ASSERT_EQ(before.size(), 1u);
    std::vector<TCursorHandle> given;
    given.reserve(8);
    // What Qt makes once for the whole program, and the allocations of its
    // own push and pop of a cursor.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QGuiApplication::restoreOverrideCursor();
    const int qtPush = vorn::test::CountAllocations([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
    const int qtPop = vorn::test::CountAllocations([] { QGuiApplication::restoreOverrideCursor(); });
    const int used = CountInChild([&] { NestedSections(given); });
    ASSERT_GT(used, qtPush);
    // Memory running out inside Qt's own push leaves its list of override
    // cursors with a top that cannot be read or taken off: a fault of Qt's,
    // out of this sweep. The outermost section makes those allocations
    // right after its own.
    const int firstSection = CountInChild([] { RestoreCursor(BeginWaitCursor()); });
    const int qtFrom = firstSection - qtPush - qtPop;
    ASSERT_GE(qtFrom, 0);
    ASSERT_EQ(OverrideShapes(), before);

    int faults = 0;
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        int runs = 0;
        int ended = 0;
        for (const int at : vorn::test::RefusalPoints(used, 200)) {
            if (at >= qtFrom && at < qtFrom + qtPush)
                continue;
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                at, sweep.refusals, [&] { NestedSections(given); },
                [&](bool) {
                    // A handle given is restored, twice even, with memory
                    // back; then the stack is as before, and a new section
                    // still shows the wait cursor and takes it off.
                    for (const TCursorHandle handle : given) {
                        RestoreCursor(handle);
                        RestoreCursor(handle);
                    }
                    const std::vector<Qt::CursorShape> now = OverrideShapes();
                    if (now.size() > before.size())
                        return kLeftPushed;
                    if (now != before)
                        return kOverPopped;
                    const TCursorHandle again = BeginWaitCursor();
                    const QCursor* shown = QGuiApplication::overrideCursor();
                    const bool waits = shown && shown->shape() == Qt::WaitCursor;
                    RestoreCursor(again);
                    return waits && OverrideShapes() == before ? kKept : kBroken;
                });
            ++runs;
            ended += run.ended ? 1 : 0;
            faults += run.ended || run.code != kKept ? 1 : 0;
            const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
            EXPECT_FALSE(run.ended) << "the program ended: " << where;
            EXPECT_NE(run.code, kLeftPushed) << "a wait cursor was left on: " << where;
            EXPECT_NE(run.code, kOverPopped) << "another part's cursor was taken off: " << where;
            EXPECT_NE(run.code, kBroken) << "the wait cursor no longer shows or goes: " << where;
        }
        std::printf("wait cursor, %s: %d runs, %d ended the program\n", sweep.what, runs, ended);
    }
    std::printf("wait cursor: %d faults; Qt's own push at allocation %d of %d skipped\n", faults, qtFrom, used);
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace wait_cursor_refusal_test
