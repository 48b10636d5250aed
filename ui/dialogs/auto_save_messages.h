#pragma once
// What the user sees of the step-wise auto-save: the status line of a tick,
// the warning when auto-save turns itself off, and the recovery question at
// start. The main window calls these with its controller; the canvas
// window's own part is its CAutoSaveSession (engine/file/autosave_controller.h).
// Application thread only.
#include "engine/file/autosave_controller.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// "Auto Saving... <layer ms>/<run ms> [ms]" while a run writes layers,
// "Auto Save Done" once its files are published, else an empty text (no
// status change).
QString AutoSaveStatusText(const vorn::TAutoSaveTick& tick);

// The warning for a writer that turned off: the memory text when memory ran
// short, otherwise which file could not be written and why. Empty when the
// tick did not fail.
QString AutoSaveFailureText(const vorn::TAutoSaveTick& tick);

// "Recover Auto Saved Image?", an empty line and the recorded path.
QString AutoSaveRecoveryQuestion(const vorn::TAutoSaveRecoverable& item);

struct AutoSaveRecoveryHooks {
    // Asks the question; true for Yes. Default: a question box over parent.
    std::function<bool(const QString& question)> ask;
    // Opens the container into a new canvas window (not remembered as a
    // recent file), which adopts the folder, takes the recorded path as its
    // document name and counts as changed; false when the open failed, the
    // opener having told the user.
    std::function<bool(const vorn::TAutoSaveRecoverable& item)> open;
    // Tells the user something. Default: a warning box over parent.
    std::function<void(const QString& message)> tell;
};

// What the user is told of auto-saved images whose information file cannot
// be read: the text and, after an empty line, their containers, one a line.
QString AutoSaveUnreadableText(const QStringList& containers);

// The start-up recovery: every window folder an earlier run left is offered,
// oldest first. No removes the folder; a failed open leaves its files for
// the next start. Folders whose information file cannot be read are not
// offered; one message, before the questions, names their containers. The
// number of documents recovered.
int RecoverAutoSavedDocuments(vorn::CAutoSaveController& controller, QWidget* parent,
                              const AutoSaveRecoveryHooks& hooks);
