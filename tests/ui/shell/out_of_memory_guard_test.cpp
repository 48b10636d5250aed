// Memory running out while an event is delivered: the delivery ends with one
// report and the program goes on, where the exception used to unwind through
// Qt's event loop and end the program.
#include "ui/shell/out_of_memory_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <new>

namespace out_of_memory_guard_test {

const QEvent::Type kPlain = static_cast<QEvent::Type>(QEvent::User + 11);
const QEvent::Type kHungry = static_cast<QEvent::Type>(QEvent::User + 12);

// Handles plain events; runs out of memory on hungry ones, as a command
// whose allocation fails part way.
class CReceiver : public QObject {
public:
    int handled = 0;

    bool event(QEvent* e) override
    {
        if (e->type() == kHungry)
            throw std::bad_alloc();
        if (e->type() != kPlain)
            return QObject::event(e);
        ++handled;
        return true;
    }
};

bool Deliver(CReceiver& receiver, QEvent::Type type, int& reports, bool reportDeliversHungry = false,
             bool reportThrows = false)
{
    QEvent event(type);
    return DeliverOrReportOutOfMemory([&] { return QCoreApplication::sendEvent(&receiver, &event); },
                                      [&] {
                                          ++reports;
                                          // A message box delivers events of its own.
                                          if (reportDeliversHungry) {
                                              EXPECT_FALSE(Deliver(receiver, kHungry, reports));
                                          }
                                          if (reportThrows)
                                              throw std::bad_alloc();
                                      });
}

TEST(OutOfMemoryGuard, AnEventThatRunsOutOfMemoryIsReportedOnceAndTheProgramGoesOn)
{
    struct Case {
        const char* name;
        QEvent::Type type;
        bool reportDeliversHungry;
        bool reportThrows;
        bool result;
        int reports;
        int handled;
    };
    const Case cases[] = {
        {"handled", kPlain, false, false, true, 0, 1},
        {"out of memory", kHungry, false, false, false, 1, 0},
        {"out of memory again while reporting", kHungry, true, false, false, 1, 0},
        {"out of memory in the report", kHungry, false, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CReceiver receiver;
        int reports = 0;
        bool result = !c.result;
        EXPECT_NO_THROW(result = Deliver(receiver, c.type, reports, c.reportDeliversHungry, c.reportThrows));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(receiver.handled, c.handled);
        // The next event gets through as before, and a later failure is
        // reported again.
        EXPECT_TRUE(Deliver(receiver, kPlain, reports));
        EXPECT_FALSE(Deliver(receiver, kHungry, reports));
        EXPECT_EQ(reports, c.reports + 1);
    }
}

} // namespace out_of_memory_guard_test
