// The main window's close event while memory runs out, each allocation of
// its handling refused in turn: the settings it writes on the way may be
// left as they were, but bad_alloc never goes back into Qt's close, which
// takes no exception and would leave the window half closed. What Qt does
// itself once the event is handled (hiding the window) is Qt's own and out
// of the sweep. Likewise a dock's hide event, which Qt sends from inside
// its own hiding: the main window writes the dock's state, and memory
// running out there stays out of Qt.
#include "restart_fixture.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/refused_in_child.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHideEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace main_window_close_refusal_test {

class MainWindowCloseRefusal : public restart_fixture::RestartTest {};

enum : int { kClosed, kNotClosed, kThrewIntoQt };

TEST_F(MainWindowCloseRefusal, MemoryRunningOutStaysInsideTheClose)
{
    // Counted on a close of its own, with a new window started after it.
    const auto close = [&] {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    };
    const int used = vorn::test::CountAllocations([&] { EXPECT_TRUE(close()); });
    window.reset();
    startWindow();
    ASSERT_GT(used, 0);

    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        int runs = 0;
        int threw = 0;
        int ended = 0;
        for (const int at : vorn::test::RefusalPoints(used, 100)) {
            bool closed = false;
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                at, sweep.refusals, [&] { closed = close(); },
                [&](bool thrown) { return thrown ? kThrewIntoQt : closed ? kClosed : kNotClosed; });
            ++runs;
            // Ended: memory running out inside the settings class's
            // constructor, or inside Qt's own code, neither of which takes
            // it; not judged here.
            ended += run.ended ? 1 : 0;
            threw += run.code == kThrewIntoQt ? 1 : 0;
            EXPECT_NE(run.code, kThrewIntoQt)
                << "bad_alloc left the close: " << sweep.what << " " << at << " of " << used;
        }
        std::printf("main window close, %s: %d runs, %d threw into Qt, %d ended the program\n", sweep.what, runs,
                    threw, ended);
    }
}

TEST_F(MainWindowCloseRefusal, ADockHiddenWhileMemoryRunsOutThrowsNothingIntoQt)
{
    QDockWidget* dock = nullptr;
    for (QDockWidget* each : window->findChildren<QDockWidget*>())
        if (each->isVisible() && !dock)
            dock = each;
    ASSERT_NE(dock, nullptr);
    // Straight to the window's filter, as Qt's hiding calls it: what the
    // dock itself does on the event is Qt's own.
    const auto hide = [&] {
        QHideEvent event;
        static_cast<QObject*>(window.get())->eventFilter(dock, &event);
    };
    int used = 0;
    {
        // Counted in a child, where the dock's state then counts as hidden.
        vorn::test::TChildRun counted = vorn::test::RunRefusingInChild(
            1 << 30, -1, [&] { used = vorn::test::CountAllocations(hide); }, [&](bool) { return std::min(used, 200); });
        ASSERT_GT(counted.code, 0);
        used = counted.code;
    }
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        int runs = 0;
        int threw = 0;
        int ended = 0;
        for (const int at : vorn::test::RefusalPoints(used, 100)) {
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                at, sweep.refusals, hide, [&](bool thrown) { return thrown ? kThrewIntoQt : kClosed; });
            ++runs;
            ended += run.ended ? 1 : 0;
            threw += run.code == kThrewIntoQt ? 1 : 0;
            EXPECT_NE(run.code, kThrewIntoQt)
                << "bad_alloc left the hide event: " << sweep.what << " " << at << " of " << used;
        }
        std::printf("dock hidden, %s: %d runs, %d threw into Qt, %d ended the program\n", sweep.what, runs, threw,
                    ended);
    }
}

}  // namespace main_window_close_refusal_test
