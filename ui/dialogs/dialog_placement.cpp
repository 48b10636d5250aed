#include "ui/dialogs/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint centredDialogPosition(const QRect& area, const QSize& size)
{
    return area.center() - QPoint((size.width() - 1) / 2, (size.height() - 1) / 2);
}

QRect primaryScreenArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void moveDialogTo(QWidget* dialog, const QPoint& position)
{
    // setGeometry names the client area whether or not the window manager
    // has framed the window yet; move() would name the frame once it has.
    if (dialog)
        dialog->setGeometry(QRect(position, dialog->size()));
}

void placeDialog(QWidget* dialog, const RememberedDialogPosition& memory, const QRect& area)
{
    if (!dialog)
        return;
    if (memory.stored) {
        moveDialogTo(dialog, memory.position);
        return;
    }
    const QRect centre = area.isEmpty() ? primaryScreenArea() : area;
    if (!centre.isEmpty())
        moveDialogTo(dialog, centredDialogPosition(centre, dialog->size()));
}

void rememberDialogPosition(const QWidget* dialog, RememberedDialogPosition& memory)
{
    if (!dialog)
        return;
    memory.position = dialog->geometry().topLeft();
    memory.stored = true;
}
