#pragma once
// Where a dialog appears. Every dialog that places itself goes through these:
// a dialog class keeps, for the life of the process, whether and where one of
// it was last hidden; the first showing of a run centres it (on the primary
// screen, or on what the caller names), later showings put it back where the
// user left it. Application thread only.
//
// Positions are those of the dialog's client area (QWidget::geometry), never
// of its frame (QWidget::pos): a window that has not been mapped yet does not
// know the size of the frame the window manager will give it, so a frame
// position stored on hiding and set again on showing would move each new
// dialog up and left by the frame's size.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

struct RememberedDialogPosition {
    bool stored = false;
    // The client area's top-left corner in screen coordinates.
    QPoint position;
};

// The top-left corner that centres a window of that size on the rectangle:
// the rectangle's centre (QRect::center) minus half of (width - 1,
// height - 1), each half truncated.
QPoint centredDialogPosition(const QRect& area, const QSize& size);

// The primary screen's rectangle; empty without a screen.
QRect primaryScreenArea();

// Puts the dialog's client area at that screen point, keeping its size.
void moveDialogTo(QWidget* dialog, const QPoint& position);

// For showEvent: the remembered point, or else the dialog centred on
// `area` (the primary screen when empty; nothing moves when that is empty
// too).
void placeDialog(QWidget* dialog, const RememberedDialogPosition& memory, const QRect& area = QRect());

// For hideEvent: remembers where the dialog is now.
void rememberDialogPosition(const QWidget* dialog, RememberedDialogPosition& memory);
