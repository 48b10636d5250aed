#pragma once
// Watches the pointer input of the whole program for a canvas gesture whose
// end reached a widget other than its canvas window: the pen lifted over a
// dock and its release handed there or lost, then the pen hovering over the
// layer list, a tap on a tool bar, a mouse release or press on a panel. Such
// an event ends the gesture where the canvas last saw it, as the same event
// in a canvas window would, before the widget acts on it, so a click on a
// panel or a command is taken instead of being refused while the stroke
// would still be under way. It only watches: every event goes on as it came.
// Application thread only; made by the main window, which owns it.
#include <QObject>

class GestureWatch : public QObject {
public:
    // Installed on the application until it is destroyed.
    explicit GestureWatch(QObject* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
