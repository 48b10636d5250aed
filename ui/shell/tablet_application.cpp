/*
 * Qt delivers tablet proximity events to the application object instead of a widget, so event()
 * records the pen state on the main window and then passes the event to the current document
 * window.
 */
#include "ui/shell/tablet_application.h"

#include "ui/canvas/open_messages.h"
#include "ui/kit/document_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/out_of_memory_guard.h"

#include <QMessageBox>

TabletApplication::TabletApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool TabletApplication::event(QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::TabletEnterProximity && type != QEvent::TabletLeaveProximity)
        return QApplication::event(e);
    // Proximity events that arrive before the main window is set are consumed here.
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
    // There may be no current window; the pen flags above are up to date even then.
    if (DocumentWindow* window = mainWindow->currentChild())
        window->onPenProximity(e);
    return true;
}

bool TabletApplication::notify(QObject* receiver, QEvent* e)
{
    return DeliverOrReportOutOfMemory([&] { return QApplication::notify(receiver, e); },
                                      [this] { QMessageBox::warning(mainWindow, QString(), openOutOfMemoryText()); });
}
