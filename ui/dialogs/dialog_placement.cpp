#include "ui/dialogs/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint centredDialogPosition(const QRect& screen, const QSize& size)
{
    const int cx = screen.x() + screen.width() / 2;
    const int cy = screen.y() + screen.height() / 2;
    return {cx - (size.width() - 1) / 2, cy - (size.height() - 1) / 2};
}

void placeDialog(QWidget* dialog, const RememberedDialogPosition& memory)
{
    if (!dialog)
        return;
    if (memory.stored) {
        dialog->move(memory.position);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        dialog->move(centredDialogPosition(screen->geometry(), dialog->size()));
}

void rememberDialogPosition(const QWidget* dialog, RememberedDialogPosition& memory)
{
    if (!dialog)
        return;
    memory.position = dialog->pos();
    memory.stored = true;
}
