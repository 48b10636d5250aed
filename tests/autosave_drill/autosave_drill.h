#pragma once
// The switches of the auto-save drill, the program built with this driver
// for the auto-save kill test, which runs it as separate processes.
//
//   --autosave-drill=<document.kvx>:<seed>
//       opens the document after start-up and keeps changing it (fills,
//       clears, new layers, undo and redo, in bursts with pauses) without
//       the minute auto-save waits for, until the process is killed. Prints
//       "painting" once the first change is made.
//   --autosave-recover=<out.kvx>
//       takes every recovery offer at start-up, saves the first recovered
//       document to out.kvx and quits: exit code 0, 3 when nothing was
//       offered, 4 when saving failed.
//
// Either switch replaces the start-up's recovery step.
class MainWindow;
class QStringList;

// Installs what the arguments ask for; false when they name neither switch.
bool installAutoSaveDrill(MainWindow& window, const QStringList& arguments);
