#pragma once
#include <QString>
#include <qwindowdefs.h>

class QObject;
class QWidget;

// Small helpers that the main window, the panels and the dialogs share.

// "50 %": the value in base 10 and " %".
QString percentText(int value);

// An opacity 0..255 as a rounded percentage: 128 gives "50 %".
QString alphaPercentText(int value);

// Drops the context-help button from a dialog's title bar, keeping every other
// window flag. Null does nothing.
void removeContextHelpButton(QWidget* widget);

// The user-interface scale factor; the interface is not scaled, so 1.0.
double uiPixelRatio(QWidget* widget, int unused);

// The file of the largest "<name>@<n>x.<suffix>" variant beside `path` for
// n = 2, 3, ... up to the ratio rounded up, stopping at the first n that is
// missing; `path` itself when there is none.
QString pixelRatioImagePath(const QString& path, double ratio);

// Puts the image at `path` (at least size x size pixels: smaller images are
// scaled up to fit, keeping their aspect) as icon on a QToolButton or QAction
// target, with the tip as tool and status tip and the text as text where they
// are not empty; a QToolButton or QToolBar container gets the icon size.
// Nothing happens for null objects or a missing image.
void setScaledIcon(QObject* target, QObject* container, const QString& path, const QString& tip,
                   const QString& text, int size);

// Keeps the system's pen gestures away from a window. Linux has no such window
// property, so this does nothing.
void setTabletPenServiceProperty(WId window);
