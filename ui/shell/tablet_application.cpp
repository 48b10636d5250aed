#include "ui/shell/tablet_application.h"

#include "ui/kit/document_window.h"
#include "ui/shell/main_window.h"

TabletApplication::TabletApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool TabletApplication::event(QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::TabletEnterProximity && type != QEvent::TabletLeaveProximity)
        return QApplication::event(e);
    if (!mainWindow)
        return true;
    if (mainWindow->options.IgnoreTabletEvent)
        return QApplication::event(e);
    if (type == QEvent::TabletEnterProximity) {
        mainWindow->penSeen = true;
        mainWindow->penInProximity = true;
    } else {
        mainWindow->penInProximity = false;
    }
    if (DocumentWindow* window = mainWindow->currentChild())
        window->onPenProximity(e);
    return true;
}
