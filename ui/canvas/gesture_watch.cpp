#include "ui/canvas/gesture_watch.h"

#include "ui/canvas/widget_child.h"

#include <QCoreApplication>

GestureWatch::GestureWatch(QObject* owner) : QObject(owner)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool GestureWatch::eventFilter(QObject* watched, QEvent* event)
{
    // A canvas window's own handlers read what reaches it. Its parts (the
    // scroll bars) are watched: what they take never reaches it.
    if (watched->isWidgetType() && !qobject_cast<WidgetChild*>(watched))
        WidgetChild::endGestureShownOverElsewhere(*event);
    return false;
}
