// The window state check before Qt restores stored layout bytes: every
// layout Qt itself saves passes and restores (docks nested, tabbed,
// floating, hidden; tool bars on several lines), while the stored bytes that
// would keep Qt's reader looping for minutes or crash it are refused, and
// cut or altered states either pass or are refused, never harm the window.
#include "app/window_state_check.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QToolBar>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace window_state_check_test {

constexpr int kVersion = 0;

QByteArray numbers(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (const qint32 v : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(static_cast<char>((static_cast<quint32>(v) >> shift) & 0xff));
    return bytes;
}

QByteArray marker(unsigned char m)
{
    return QByteArray(1, static_cast<char>(m));
}

// A window with four docks and three tool bars under object names.
struct Window {
    Window()
    {
        window.setCentralWidget(new QLabel);
        for (const char* name : {"BarA", "BarB", "BarC"}) {
            auto* bar = new QToolBar;
            bar->setObjectName(QLatin1String(name));
            bar->addWidget(new QLabel(QLatin1String(name)));
            window.addToolBar(Qt::TopToolBarArea, bar);
            bars.push_back(bar);
        }
        for (const char* name : {"DockA", "DockB", "DockC", "DockD"}) {
            auto* dock = new QDockWidget;
            dock->setObjectName(QLatin1String(name));
            dock->setWidget(new QLabel(QLatin1String(name)));
            window.addDockWidget(Qt::LeftDockWidgetArea, dock);
            docks.push_back(dock);
        }
        window.setDockNestingEnabled(true);
        window.resize(640, 480);
    }
    QMainWindow window;
    std::vector<QToolBar*> bars;
    std::vector<QDockWidget*> docks;
};

// The states Qt saves for a series of layouts, each change on the last.
std::vector<QByteArray> savedStates(Window& w)
{
    std::vector<QByteArray> states{w.window.saveState(kVersion)};
    const auto keep = [&] { states.push_back(w.window.saveState(kVersion)); };
    w.window.splitDockWidget(w.docks[0], w.docks[1], Qt::Horizontal);
    keep();
    w.window.splitDockWidget(w.docks[1], w.docks[2], Qt::Vertical);
    keep();
    w.window.tabifyDockWidget(w.docks[2], w.docks[3]);
    keep();
    w.window.addDockWidget(Qt::RightDockWidgetArea, w.docks[0]);
    w.docks[1]->hide();
    keep();
    w.docks[3]->setFloating(true);
    keep();
    w.window.insertToolBarBreak(w.bars[1]);
    w.window.addToolBar(Qt::LeftToolBarArea, w.bars[2]);
    w.bars[0]->hide();
    keep();
    return states;
}

TEST(WindowStateCheck, EveryLayoutQtSavesPassesAndRestores)
{
    Window w;
    w.window.show();
    const std::vector<QByteArray> states = savedStates(w);
    Window other;
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(isSoundWindowState(states[i], kVersion));
        EXPECT_FALSE(isSoundWindowState(states[i], kVersion + 1)) << "another version is refused";
        ASSERT_TRUE(restoreSoundWindowState(other.window, states[i], kVersion));
        EXPECT_TRUE(isSoundWindowState(other.window.saveState(kVersion), kVersion));
    }
}

TEST(WindowStateCheck, StatesThatWouldHangOrCrashQtAreRefused)
{
    const QByteArray head = numbers({0xff, kVersion});
    const QByteArray noDocks = marker(0xfd) + numbers({0, 0, 0, 4, 4, 8, 8});
    // One dock level per step: a sequence holding one nested sequence.
    QByteArray deep = marker(0xfd) + numbers({1, 0, 10, 10});
    for (int i = 0; i < 40; ++i)
        deep += marker(0xfc) + marker(2) + numbers({1}) + marker(0xfc) + numbers({0, 0, 0, 0});
    deep += marker(0xfc) + marker(2) + numbers({0}) + numbers({0, 0, 4, 4, 8, 8});
    struct Case {
        const char* name;
        QByteArray state;
    };
    const Case cases[] = {
        // Qt loops over every entry it was promised, long after the bytes end.
        {"tool-bar count beyond the bytes", head + noDocks + marker(0xfc) + numbers({1, 0, 0x7fffffff})},
        {"tool-bar line count beyond the bytes", head + noDocks + marker(0xfc) + numbers({0x7fffffff})},
        {"dock count beyond the bytes", head + marker(0xfd) + numbers({1, 0, 10, 10}) + marker(0xfc) + marker(2) +
                                            numbers({0x7fffffff})},
        // Qt indexes its four areas with the stored number.
        {"dock area out of range", head + marker(0xfd) + numbers({1, 1000000, 10, 10}) + marker(0xfc) + marker(2) +
                                       numbers({0, 0, 0, 4, 4, 8, 8})},
        {"tool-bar area out of range", head + noDocks + marker(0xfc) + numbers({1, 9, 0})},
        // Qt recurses once per level.
        {"docks nested beyond any layout", head + deep},
        {"odd text length", head + noDocks + marker(0xfc) + numbers({1, 0, 1, 3}) + QByteArray(3, 'x') +
                                marker(1) + numbers({0, 0, 0, 0})},
        {"text beyond the bytes", head + noDocks + marker(0xfc) + numbers({1, 0, 1, 0x7ffffffe})},
        {"floating tab group", head + noDocks + marker(0xf9) + numbers({0, 0, 10, 10})},
        {"bytes after the state", head + noDocks + marker(0xfc) + numbers({0}) + marker(0)},
        {"cut in the dock areas", head + noDocks.left(10)},
        {"other marker", numbers({0xfe, kVersion}) + noDocks},
        {"empty", QByteArray()},
    };
    Window w;
    const QByteArray before = w.window.saveState(kVersion);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(isSoundWindowState(c.state, kVersion));
        EXPECT_FALSE(restoreSoundWindowState(w.window, c.state, kVersion));
        EXPECT_EQ(w.window.saveState(kVersion), before) << "the window is as it was";
    }
    EXPECT_TRUE(isSoundWindowState(head + noDocks + marker(0xfc) + numbers({0}), kVersion));
}

// Saved states cut short or with bytes changed at random: whatever passes
// the check, Qt restores without harm (a fault here is a crash or a
// sanitizer report).
TEST(WindowStateCheck, AlteredStatesPassOnlyWhatQtCanTake)
{
    Window w;
    w.window.show();
    const std::vector<QByteArray> states = savedStates(w);
    Window target;
    QRandomGenerator random(20261215);
    int passed = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray state = states[random.bounded(static_cast<int>(states.size()))];
        if (i % 4 == 0) {
            state.truncate(random.bounded(state.size()));
        } else {
            for (int k = random.bounded(1, 4); k > 0; --k)
                state[random.bounded(state.size())] = static_cast<char>(random.bounded(256));
        }
        if (isSoundWindowState(state, kVersion)) {
            ++passed;
            (void)target.window.restoreState(state, kVersion);
        }
    }
    EXPECT_GT(passed, 0) << "changes of sizes and flags keep a state sound";
}

} // namespace window_state_check_test
