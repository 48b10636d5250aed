#pragma once
// The application object: a QApplication that also turns the tablet's
// proximity events into the main window's pen state and hands them to the
// active canvas window, which decides whether the pen's eraser end is near.
#include <QApplication>

class MainWindow;

class TabletApplication : public QApplication {
public:
    TabletApplication(int& argc, char** argv);

    // Set once the main window is built; not owned.
    MainWindow* mainWindow = nullptr;

    bool event(QEvent* event) override;
    // Delivers every event; a command that runs out of memory on the way
    // ends with the out-of-memory message instead of ending the program.
    bool notify(QObject* receiver, QEvent* event) override;
};
