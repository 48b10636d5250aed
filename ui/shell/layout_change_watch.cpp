#include "ui/shell/layout_change_watch.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QToolBar>

#include <utility>

LayoutChangeWatch::LayoutChangeWatch(QMainWindow& window, std::function<void()> changed)
    : window(window), changed(std::move(changed))
{
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, [this] {
        watchPanels();
        this->changed();
    });
    window.installEventFilter(this);
    watchPanels();
}

void LayoutChangeWatch::watchPanels()
{
    // Installing a filter twice keeps one.
    for (QDockWidget* dock : window.findChildren<QDockWidget*>())
        dock->installEventFilter(this);
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        bar->installEventFilter(this);
}

bool LayoutChangeWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        settle.start();
        break;
    case QEvent::ChildAdded:
        // The child is still being built: it is looked at once things settle.
        if (watched == &window)
            settle.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
