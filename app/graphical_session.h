#pragma once
// Qt ends a start that cannot reach its window system with an abort (and a
// core dump). The start-up asks this first and ends with one plain line
// instead. Only Qt's X11 platform, the default here, is checked: the one
// display it would use must answer. A platform chosen by QT_QPA_PLATFORM or
// "-platform" (offscreen, minimal, a fallback list) is left to Qt.
#include <QString>
#include <QStringList>

// The line to print when no window can be shown; empty when the start can
// go on. `arguments` is the command line as given, program name first.
QString missingGraphicalSessionMessage(const QStringList& arguments);
