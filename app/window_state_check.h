#pragma once
// The main window's state bytes (QMainWindow::saveState) as the settings
// files keep them, checked before Qt is given them. Qt's reader trusts the
// counts and nesting it finds: a tool-bar count of two thousand million in
// a few bytes keeps it looping for minutes, and sequences nested thousands
// deep exhaust the stack. These bytes come from a file a user may edit or
// copy, so they are walked first, with every count held to what the bytes
// left could hold and the nesting to what the program's docks can make.
#include <QByteArray>

class QMainWindow;

// True when the bytes are a window state of Qt 5's layout for `version`:
// the version marker and number, then dock areas (four at most, each a
// tree of sequences, tabs and docks no deeper than any layout of the
// program) and tool-bar lines, and nothing after them. Floating tab groups,
// which the program's docks never form, are not taken. An empty state is
// not sound (Qt ignores it anyway).
bool isSoundWindowState(const QByteArray& state, int version);

// Restores the state into the window when it is sound; false (the window as
// it was) otherwise, or when Qt refuses it.
bool restoreSoundWindowState(QMainWindow& window, const QByteArray& state, int version);
