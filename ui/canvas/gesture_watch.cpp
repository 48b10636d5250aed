#include "ui/canvas/gesture_watch.h"

#include "ui/canvas/widget_child.h"

#include <QCoreApplication>

GestureWatch::GestureWatch(QObject* owner) : QObject(owner)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool GestureWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        break;
    default:
        // Only pointer events are looked at: a canvas window being
        // destroyed still sends focus and hide events on the way.
        return false;
    }
    // A canvas window's own handlers read what reaches it. Its parts (the
    // scroll bars) are watched: what they take never reaches it. The
    // window system's windows hand what they get on to a widget.
    if (watched->isWidgetType() && !qobject_cast<WidgetChild*>(watched))
        WidgetChild::endGestureShownOverElsewhere(*event);
    return false;
}
