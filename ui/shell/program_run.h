#pragma once
// The program's run from its command line to the end of the event loop: one
// copy at a time, one main window. `prepare`, when given, sees the window and
// the arguments before the window is shown.
#include <functional>

class MainWindow;
class QStringList;

int runProgram(int argc, char** argv, const std::function<void(MainWindow&, const QStringList&)>& prepare = {});
