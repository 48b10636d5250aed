#pragma once
// The progress of opening a document, which the user can cancel. The reader
// runs on the application thread and reports through openProgress: it
// updates the busy indicator, shows a modal progress window with a Cancel
// button once the open has run for a moment, lets the event loop run (with
// the window shown, input reaches only it) and answers 0 once Cancel was
// pressed, which stops the reader. Outside an OpenProgressScope it behaves
// as processingProgress. One open at a time.
#include "engine/support/progress.h"

#include <QString>

#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

class OpenProgressScope {
public:
    // parent: the window the progress window stands over (may be null);
    // label: what is being opened.
    OpenProgressScope(QWidget* parent, const QString& label);
    ~OpenProgressScope();
    OpenProgressScope(const OpenProgressScope&) = delete;
    OpenProgressScope& operator=(const OpenProgressScope&) = delete;

    bool cancelled() const { return cancelled_; }
    // How long an open runs before the progress window shows (500 ms).
    static void setShowDelayMs(int ms);

private:
    friend int openProgress(vorn::TNumberVariant report);
    void report(const vorn::TNumberVariant& value);

    std::unique_ptr<QProgressDialog> dialog_;
    QWidget* parent_;
    QString label_;
    std::int64_t startMs_;
    // The open this one runs inside of (an event handled while reading),
    // taken up again when this one ends.
    OpenProgressScope* outer_;
    bool cancelled_ = false;
};

// The progress callback of an open: see above.
int openProgress(vorn::TNumberVariant report);
