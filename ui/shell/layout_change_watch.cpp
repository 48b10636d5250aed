#include "ui/shell/layout_change_watch.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QToolBar>

#include <new>
#include <utility>

LayoutChangeWatch::LayoutChangeWatch(QMainWindow& window, std::function<void()> changed)
    : QObject(&window), window(window), changed(std::move(changed)), settle(this)
{
    setObjectName(QStringLiteral("layoutChangeWatch"));
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, [this] {
        // Qt's timer delivery takes no exception: memory running out while
        // the panels are looked at or the layout is written stays here, and
        // the next change that settles, or the close, writes the layout.
        try {
            watchPanels();
            this->changed();
        } catch (const std::bad_alloc&) {
        }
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
