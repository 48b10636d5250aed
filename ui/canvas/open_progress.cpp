/*
 * Tracks the running open through a global pointer to the innermost scope, which the progress
 * callback reads to find its window and cancel flag. Scopes nest by remembering the outer one, so
 * they must end in reverse order of their start. The pointer has no lock and belongs to one
 * thread.
 */
#include "ui/canvas/open_progress.h"

#include "engine/support/clock.h"
#include "ui/kit/widget_processing.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

OpenProgressScope* g_openScope = nullptr;
int g_showDelayMs = 500;

} // namespace

OpenProgressScope::OpenProgressScope(QWidget* parent, const QString& label)
    : parent_(parent), label_(label), startMs_(vorn::ElapsedMs()), outer_(g_openScope)
{
    g_openScope = this;
    beginProcessing();
}

OpenProgressScope::~OpenProgressScope()
{
    endProcessing();
    g_openScope = outer_;
}

void OpenProgressScope::setShowDelayMs(int ms)
{
    g_showDelayMs = ms;
}

void OpenProgressScope::report(const vorn::TNumberVariant& value)
{
    // The delay is tested only when a report arrives: an open started at 2000 ms with a delay of
    // 500 gets its window at the first report from 2500 on.
    if (!dialog_ && vorn::ElapsedMs() >= startMs_ + g_showDelayMs) {
        dialog_ = std::make_unique<QProgressDialog>(parent_);
        dialog_->setLabelText(label_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        // Otherwise the window would reset and hide itself on reaching its maximum, though the
        // reader may still report.
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        // Shown at once: the delay is ours.
        dialog_->setMinimumDuration(0);
        QObject::connect(dialog_.get(), &QProgressDialog::canceled, [this] { cancelled_ = true; });
        dialog_->show();
    }
    if (dialog_) {
        if (value.kind == vorn::TNumberVariant::kPair) {
            dialog_->setRange(0, value.b);
            dialog_->setValue(value.a);
        } else if (value.kind == vorn::TNumberVariant::kNumber) {
            dialog_->setRange(0, 100);
            dialog_->setValue(static_cast<int>(value.number));
        }
    }
}

int openProgress(vorn::TNumberVariant report)
{
    OpenProgressScope* scope = g_openScope;
    if (!scope)
        return processingProgress(report);
    scope->report(report);
    (void)processingProgress(report);
    // The modal window takes the input; the rest of the program only
    // repaints and runs its timers.
    if (scope->dialog_)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Read after the events have run, so a press handled just now already stops the reader.
    return scope->cancelled_ ? 0 : 1;
}
