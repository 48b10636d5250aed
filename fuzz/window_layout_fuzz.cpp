// libFuzzer entry for the window layout kept in the settings files and for
// the widgets' own settings files. The first byte chooses the road: 0 the
// rest is Config.ini, 1 Initialize.ini, each read by the application layer
// and its window geometry and state handed to a main window as at start and
// at Window > Initialize; 2 the rest is the window state itself, 3 the
// geometry itself (the layout's byte format without the INI around it);
// anything else the new-canvas dialog's size history. Each file is written
// under a new name, so no cached copy of an earlier input is read.
//
// The window is built once, with the program's docks and tool bars under
// their object names (which the state refers to) in their areas; every input
// is restored over the last through the program's own check, as a later
// Window > Initialize would be, and the layout the window then saves must
// pass that check and be restored again: the check never refuses what Qt
// writes.
#include "app/config_file.h"
#include "app/window_state_check.h"
#include "fuzz_support.h"
#include "ui/dialogs/new_canvas_history.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QStatusBar>
#include <QToolBar>

#include <cstdint>

namespace {

// The main window's layout version.
constexpr int kLayoutVersion = 0;

struct DockRow {
    const char* objectName;
    Qt::DockWidgetArea area;
};

constexpr DockRow kDocks[] = {
    {"DockColor", Qt::LeftDockWidgetArea},       {"DockPalette", Qt::LeftDockWidgetArea},
    {"DockBrushPreview", Qt::LeftDockWidgetArea}, {"DockBrushControl", Qt::LeftDockWidgetArea},
    {"DockBrush", Qt::LeftDockWidgetArea},       {"DockNavi", Qt::RightDockWidgetArea},
    {"DockLayer", Qt::RightDockWidgetArea},      {"DockReference", Qt::RightDockWidgetArea},
    {"DockBrushSize", Qt::RightDockWidgetArea},  {"DockMaterial", Qt::RightDockWidgetArea},
};

constexpr const char* kOptionBars[] = {"BrushBar", "DotBar",    "FillBar",      "BucketBar",
                                       "WandBar",  "GradBar",   "MoveBar",      "DivideBar",
                                       "SelectBar", "SelectPenBar", "TextBar", "NullBar"};

struct ProgramWindow : QMainWindow {
    ProgramWindow()
    {
        setCentralWidget(new QLabel);
        statusBar();
        auto* tools = new QToolBar;
        tools->setObjectName(QStringLiteral("ToolBar"));
        addToolBar(Qt::LeftToolBarArea, tools);
        auto* undo = new QToolBar;
        undo->setObjectName(QStringLiteral("UndoBar"));
        addToolBar(Qt::TopToolBarArea, undo);
        for (const char* name : kOptionBars) {
            auto* bar = new QToolBar;
            bar->setObjectName(QLatin1String(name));
            bar->addWidget(new QLabel(QLatin1String(name)));
            addToolBar(Qt::TopToolBarArea, bar);
        }
        for (const DockRow& row : kDocks) {
            auto* dock = new QDockWidget;
            dock->setObjectName(QLatin1String(row.objectName));
            dock->setWidget(new QLabel(QLatin1String(row.objectName)));
            dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
            addDockWidget(row.area, dock);
        }
        setDockNestingEnabled(true);
        resize(800, 600);
    }
};

// Never taken down, as the application is not.
QMainWindow& window()
{
    static ProgramWindow* const made = new ProgramWindow;
    return *made;
}

void Restore(const QByteArray& geometry, const QByteArray& state)
{
    QMainWindow& w = window();
    (void)w.restoreGeometry(geometry);
    (void)restoreSoundWindowState(w, state, kLayoutVersion);
    // What the window saves of it is taken back whole.
    const QByteArray saved = w.saveState(kLayoutVersion);
    if (!isSoundWindowState(saved, kLayoutVersion) || !w.restoreState(saved, kLayoutVersion))
        __builtin_trap();
    (void)w.restoreGeometry(w.saveGeometry());
}

void ReadFile(int road, const QString& path)
{
    switch (road) {
    case 0: {
        const ConfigFile config(path);
        Restore(config.geometry(), config.windowState());
        break;
    }
    case 1: {
        QByteArray geometry;
        QByteArray state;
        readInitialLayout(path, geometry, state);
        Restore(geometry, state);
        break;
    }
    default:
        for (const NewCanvasHistoryEntry& entry : readNewCanvasHistory(path))
            (void)newCanvasHistoryText(entry);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The windows the layouts make are taken down with the application at
    // the process's end, and each asks for the current OpenGL context: Qt
    // keeps that in storage made at its first use, which must come before
    // the application so that it is still there then.
    (void)QOpenGLContext::currentContext();
    vorn::fuzz::StartGuiApplication<QApplication>();
    (void)window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t road = 0;
    if (!vorn::fuzz::TakeRoad(data, size, road) || size > (1u << 20))
        return 0;
    road %= 5;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (road == 2) {
        Restore(QByteArray(), bytes);
        return 0;
    }
    if (road == 3) {
        Restore(bytes, QByteArray());
        return 0;
    }
    static unsigned counter = 0;
    const QString path = vorn::fuzz::WriteInput(QStringLiteral("layout%1.ini").arg(++counter), data, size);
    if (path.isEmpty())
        return 0;
    ReadFile(road, path);
    QFile::remove(path);
    return 0;
}
