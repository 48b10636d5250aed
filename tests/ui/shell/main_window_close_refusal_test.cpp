// The main window's close event while memory runs out, each allocation of
// its handling refused in turn: the settings it writes on the way may be
// left as they were, but bad_alloc never goes back into Qt's close, which
// takes no exception and would leave the window half closed. What Qt does
// itself once the event is handled (hiding the window) is Qt's own and out
// of the sweep. Likewise a dock's hide event, which Qt sends from inside
// its own hiding: the main window writes the dock's state, and memory
// running out there stays out of Qt. And the layout watch's timer, whose
// tick writes a changed layout: the file keeps the old layout or gets the
// new one whole, and one that was not written is written at a later tick.
// And the option bars' controls, whose change signals store their values
// at once. And Window > Initialize, which lays the docks out anew.
#include "restart_fixture.h"

#include "app/config_file.h"
#include "ui/toolbars/option_bar_controls.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/ini_keys_and_values.h"
#include "tests/support/refused_in_child.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QMetaMethod>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace main_window_close_refusal_test {

class MainWindowCloseRefusal : public restart_fixture::RestartTest {};

enum : int { kClosed, kNotClosed, kThrewIntoQt };

// Config.ini's keys and values, with the layout's bytes whole: as text
// they end at their first zero byte.
QStringList StoredSettings(const QString& path)
{
    QStringList stored = vorn::test::KeysAndValues(path);
    if (const auto settings = vorn::OpenIniForReading(path)) {
        for (const char* key : {"main/geometry", "main/windowState"})
            stored << QLatin1String(key) + QLatin1Char('#') +
                          QString::fromLatin1(settings->value(QLatin1String(key)).toByteArray().toHex());
    }
    return stored;
}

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

TEST_F(MainWindowCloseRefusal, ALayoutTickWhileMemoryRunsOutLeavesTheLayoutForALaterTick)
{
    const QString config = window->paths.configIniPath;
    QObject* watch = window->findChild<QObject*>(QStringLiteral("layoutChangeWatch"));
    ASSERT_NE(watch, nullptr);
    QTimer* settle = watch->findChild<QTimer*>();
    ASSERT_NE(settle, nullptr);
    // Emitted as the timer emits it, through Qt's signal delivery; the
    // method is looked up before any refusal.
    const QMetaMethod timeout = settle->metaObject()->method(settle->metaObject()->indexOfSignal("timeout()"));
    ASSERT_TRUE(timeout.isValid());
    const auto tick = [&] { (void)timeout.invoke(settle, Qt::DirectConnection); };

    // What the first show changed is written first; then the window moves
    // on, and its next tick has a layout to write.
    const auto keptState = [&] { return QSettings(config, QSettings::IniFormat).value("main/windowState").toByteArray(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return keptState() == window->saveState() && !settle->isActive(); }, 5000));
    window->resize(window->width() - 70, window->height() - 50);
    QCoreApplication::processEvents();
    const QStringList before = StoredSettings(config);
    QByteArray bytes;
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }

    // Counted in a child, which then keeps the layout it wrote as written;
    // the count comes back through a file, the layout on disk.
    QTemporaryFile countFile;
    ASSERT_TRUE(countFile.open());
    const std::string countPath = countFile.fileName().toStdString();
    const vorn::test::TChildRun counted = vorn::test::RunRefusingInChild(
        1 << 30, -1, [&] { std::ofstream(countPath) << vorn::test::CountAllocations(tick); }, [](bool) { return 0; });
    ASSERT_EQ(counted.code, 0);
    int used = 0;
    std::ifstream(countPath) >> used;
    const QStringList after = StoredSettings(config);
    ASSERT_NE(before, after) << "the tick wrote no layout: the sweep would check nothing";
    const auto restore = [&] {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    restore();
    ASSERT_GT(used, 0);

    enum : int { kWritten, kLeftForLater, kThrewIntoQt, kHalfWritten, kNeverWritten };
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        vorn::test::TChildRunTally tally;
        for (const int at : vorn::test::RefusalPoints(used, 100)) {
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(at, sweep.refusals, tick, [&](bool thrown) {
                if (thrown)
                    return kThrewIntoQt;
                const QStringList now = StoredSettings(config);
                if (now != before && now != after)
                    return kHalfWritten;
                // A later tick, with memory again, brings the layout to disk.
                tick();
                if (StoredSettings(config) != after)
                    return kNeverWritten;
                return now == after ? kWritten : kLeftForLater;
            });
            tally.Count(run);
            const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
            EXPECT_NE(run.code, kThrewIntoQt) << "bad_alloc left the layout tick: " << where;
            EXPECT_NE(run.code, kHalfWritten) << "the file holds neither layout: " << where;
            EXPECT_NE(run.code, kNeverWritten) << "the layout counts as kept but is not on disk: " << where;
            for (const QString& name : QDir(window->paths.settingsFolder).entryList(QDir::Files | QDir::Hidden))
                if (name.startsWith(QStringLiteral("Config.ini.")))
                    QFile::remove(QDir(window->paths.settingsFolder).filePath(name));
            restore();
        }
        std::printf("layout tick, %s: %d runs, %d threw into Qt, %d half written, %d never written, %d ended the "
                    "program\n",
                    sweep.what, tally.runs, tally[kThrewIntoQt], tally[kHalfWritten], tally[kNeverWritten], tally.ended);
    }
}

// A control's change signal emitted as Qt emits it when the painter
// changes the value: the slot stores the value in Config.ini at once. The
// file then holds the old value or the new one, the main window's settings
// object reads what the file holds, and memory running out stays in the
// slot.
TEST_F(MainWindowCloseRefusal, ABarValueStoredWhileMemoryRunsOutThrowsNothingIntoQt)
{
    OptionBarControls& bars = *window->optionBars;
    const struct {
        const char* key;
        QVariant value;
        std::function<void()> emitChange;
    } kCases[] = {
        {"tool/textAA", false, [&] { emit bars.textAACheck->toggled(false); }},
        {"tool/divideUnitX", 0, [&] { emit bars.divideUnitXCombo->currentIndexChanged(0); }},
        {"tool/divideX", 17, [&] { emit bars.divideXSpin->valueChanged(17); }},
        {"tool/dotPixel", 3, [&] { emit bars.dotPixelCombo->currentIndexChanged(2); }},
    };
    const QString config = window->paths.configIniPath;
    QByteArray bytes;
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    const auto restore = [&] {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    QTemporaryFile countFile;
    ASSERT_TRUE(countFile.open());
    const std::string countPath = countFile.fileName().toStdString();
    enum : int { kStored, kNotStored, kThrew, kOtherValue, kReadsOtherwise };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        const QString key = QLatin1String(c.key);
        const auto onDisk = [&] {
            const auto stored = vorn::OpenIniForReading(config);
            return stored->value(key);
        };
        const QVariant old = onDisk();
        ASSERT_NE(old.toString(), c.value.toString()) << "a real change";
        // Counted in a child: the parent's file and settings object stay as
        // they are.
        const vorn::test::TChildRun counted = vorn::test::RunRefusingInChild(
            1 << 30, -1, [&] { std::ofstream(countPath) << vorn::test::CountAllocations(c.emitChange); },
            [&](bool) { return onDisk().toString() == c.value.toString() ? 0 : 1; });
        ASSERT_EQ(counted.code, 0) << "the change is stored";
        int used = 0;
        std::ifstream(countPath) >> used;
        restore();
        ASSERT_GT(used, 0);
        for (const auto& sweep : vorn::test::kRefusalSweeps) {
            vorn::test::TChildRunTally tally;
            for (const int at : vorn::test::RefusalPoints(used, 100)) {
                const vorn::test::TChildRun run =
                    vorn::test::RunRefusingInChild(at, sweep.refusals, c.emitChange, [&](bool thrown) {
                        if (thrown)
                            return kThrew;
                        const QVariant now = onDisk();
                        if (now.toString() != old.toString() && now.toString() != c.value.toString())
                            return kOtherValue;
                        if (window->configSettings()->value(key).toString() != now.toString())
                            return kReadsOtherwise;
                        return now.toString() == old.toString() ? kNotStored : kStored;
                    });
                tally.Count(run);
                const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
                EXPECT_NE(run.code, kThrew) << "bad_alloc left the slot: " << where;
                EXPECT_NE(run.code, kOtherValue) << "the file holds neither value: " << where;
                EXPECT_NE(run.code, kReadsOtherwise) << "the settings object reads otherwise than the file: " << where;
                for (const QString& name : QDir(window->paths.settingsFolder).entryList(QDir::Files | QDir::Hidden))
                    if (name.startsWith(QStringLiteral("Config.ini.")))
                        QFile::remove(QDir(window->paths.settingsFolder).filePath(name));
                restore();
            }
            std::printf("%s stored, %s: %d runs, %d threw into Qt, %d other values, %d read otherwise, %d ended "
                        "the program\n",
                        c.key, sweep.what, tally.runs, tally[kThrew], tally[kOtherValue], tally[kReadsOtherwise], tally.ended);
        }
    }
}

// Window > Initialize once its question is answered reads the first
// start's layout from Initialize.ini, then lays the docks out. Memory
// running out while it reads leaves the painter's layout as it was, not
// every dock shown with the stored layout unread. (Qt's own restore of the
// layout, once read, is Qt's and not judged.)
TEST_F(MainWindowCloseRefusal, WindowInitializeThatRunsOutWhileReadingLeavesTheDocksAsTheyWere)
{
    ASSERT_TRUE(QFileInfo::exists(window->paths.initializeIniPath));
    QDockWidget* closed = nullptr;
    for (QDockWidget* each : window->findChildren<QDockWidget*>())
        if (!each->isHidden() && !closed)
            closed = each;
    ASSERT_NE(closed, nullptr);
    // The painter closed a dock of the first layout since.
    closed->hide();
    const QByteArray before = window->saveState();
    QByteArray geometry;
    QByteArray state;
    const int reading = vorn::test::CountAllocations(
        [&] { readInitialLayout(window->paths.initializeIniPath, geometry, state); });
    ASSERT_FALSE(state.isEmpty());
    ASSERT_GT(reading, 0);

    enum : int { kAsBefore, kChanged };
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        vorn::test::TChildRunTally tally;
        // Every point inside the read, whatever came before it.
        for (int at = 0; at < reading; ++at) {
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                at, sweep.refusals, [&] { window->resetLayoutToDefaults(); },
                [&](bool) { return window->saveState() == before ? kAsBefore : kChanged; });
            tally.Count(run);
            EXPECT_NE(run.code, kChanged) << "the layout changed with the first one unread: "
                                          << vorn::test::RefusalPoint(sweep.what, at, reading);
        }
        std::printf("window initialize, %s: %d runs, %d as before, %d changed, %d ended the program\n", sweep.what,
                    tally.runs, tally[kAsBefore], tally[kChanged], tally.ended);
    }
}

}  // namespace main_window_close_refusal_test
