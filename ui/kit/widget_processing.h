#pragma once
// The busy indicator of long operations: a progress bar below the document
// area that appears only when an operation has run for more than a second.
// Long engine operations run on the application thread and report through
// processingProgress, which refreshes the bar and lets the event loop paint
// and run timers, never take user input, while the operation goes on.
// An operation the user may stop shows a modal progress window with a
// Cancel button instead (CancellableProcessingScope).
#include "engine/support/progress.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QProgressBar;
class QProgressDialog;

class WidgetProcessing : public QWidget {
    Q_OBJECT
public:
    explicit WidgetProcessing(QWidget* parent = nullptr);
    ~WidgetProcessing() override;

    QProgressBar* progressBar = nullptr; // owned through the layout
    // vorn::ElapsedMs at the last beginProcessing (at construction before).
    std::int64_t startMs = 0;
    // Set by beginProcessing, cleared by endProcessing.
    bool active = false;
};

// The one indicator of the process, set by the central widget that holds it;
// null while there is none, and then the three functions below do nothing
// but let events run.
WidgetProcessing* processingIndicator();
void setProcessingIndicator(WidgetProcessing* indicator);

// Restarts the one-second delay; does not show the indicator. Calls do not
// nest: each operation is framed by one begin and one end.
void beginProcessing();
// Hides the indicator.
void endProcessing();
// One long operation framed by beginProcessing and endProcessing, also when
// it returns early.
class ProcessingScope {
public:
    ProcessingScope() { beginProcessing(); }
    ~ProcessingScope() { endProcessing(); }
    ProcessingScope(const ProcessingScope&) = delete;
    ProcessingScope& operator=(const ProcessingScope&) = delete;
};

// One long operation the user may stop (a filter program), framed like
// ProcessingScope. While it lives, processingProgress shows, once the
// operation has run for more than 1000 ms, an application-modal progress
// window with a Cancel button titled and labelled with the given text; while
// that window shows, the event loop takes user input too, which its
// modality keeps from every other window. From the press of Cancel (or the
// window's closing) on, processingProgress answers 0. Scopes do not nest
// and do not nest inside a ProcessingScope.
class CancellableProcessingScope {
public:
    explicit CancellableProcessingScope(const QString& label);
    ~CancellableProcessingScope();
    CancellableProcessingScope(const CancellableProcessingScope&) = delete;
    CancellableProcessingScope& operator=(const CancellableProcessingScope&) = delete;

    // Cancel was pressed.
    bool cancelled() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The progress window of the running cancellable operation; null while
// none shows.
QProgressDialog* cancellableProcessingWindow();

// The progress callback of long operations: shows the indicator once the
// operation has run for more than 1000 ms; kind 0 shows a percentage, kind 1
// "a/b", kind 2 a count modulo 100; then processes pending events except
// user input. 1, except inside a CancellableProcessingScope whose Cancel
// was pressed: 0.
int processingProgress(vorn::TNumberVariant report);
