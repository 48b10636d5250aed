#pragma once
// Where a dialog appears: each dialog class keeps, for the life of the
// process, whether and where it was last hidden. The first showing of a run
// centres the dialog on the primary screen; later showings put it back where
// the user left it. Application thread only.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

struct RememberedDialogPosition {
    bool stored = false;
    QPoint position;
};

// The top-left corner that centres a window of that size on the screen
// rectangle: the screen's centre minus half of (width - 1, height - 1), each
// half truncated.
QPoint centredDialogPosition(const QRect& screen, const QSize& size);

// Moves the dialog to the remembered point, or centres it on the primary
// screen when nothing is remembered yet. For showEvent.
void placeDialog(QWidget* dialog, const RememberedDialogPosition& memory);

// Remembers the dialog's present position. For hideEvent.
void rememberDialogPosition(const QWidget* dialog, RememberedDialogPosition& memory);
