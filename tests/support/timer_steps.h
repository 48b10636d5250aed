#pragma once
// Waiting for an object's timers to have run, instead of sleeping for what
// their intervals should take: a loaded machine delivers timers late, never
// early, so "nothing happened after three steps" holds however slow it runs.
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QTimerEvent>

namespace test_support {

// Lets `count` more timer events reach `object` (only those of `timerId`
// when it is not 0); false when they did not come within the timeout.
inline bool waitForTimerSteps(QObject& object, int count, int timerId = 0, int timeoutMs = 10000)
{
    struct Counter : QObject {
        int id = 0;
        int seen = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Timer && (id == 0 || static_cast<QTimerEvent*>(event)->timerId() == id))
                ++seen;
            return false;
        }
    } counter;
    counter.id = timerId;
    object.installEventFilter(&counter);
    const bool came = QTest::qWaitFor([&] { return counter.seen >= count; }, timeoutMs);
    object.removeEventFilter(&counter);
    return came;
}

} // namespace test_support
