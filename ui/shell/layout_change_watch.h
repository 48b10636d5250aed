#pragma once
// Tells the main window when its layout may differ from the one it kept:
// the window moved, was resized, maximised or restored, or a dock or tool bar
// moved, was resized, floated, docked, shown or hidden. A layout pass moves
// many docks and a resize drag sends many events, so the window hears of them
// once, when they have settled, and writes its layout then.
#include <QObject>
#include <QTimer>

#include <functional>

class QMainWindow;

class LayoutChangeWatch : public QObject {
public:
    static constexpr int kSettleMs = 200;

    // `changed` runs kSettleMs after the last of a run of such events. The
    // watch is a child of the window named "layoutChangeWatch", its timer a
    // child of the watch; its owner deletes it before the window goes.
    LayoutChangeWatch(QMainWindow& window, std::function<void()> changed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches every dock and tool bar the window holds now; a dock made
    // later is taken up when the window reports it as a new child.
    void watchPanels();

    QMainWindow& window;
    std::function<void()> changed;
    QTimer settle;
};
