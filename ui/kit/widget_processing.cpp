/*
 * Shows the progress of long operations and keeps the application painting while they run. Reports
 * arrive at processingProgress: while a CancellableProcessingScope is registered they go to its
 * modal window, otherwise to the indicator, if one is set. Either display first appears on a
 * report that comes more than a second after the start. The result is 0 once the user has
 * cancelled and 1 otherwise; nothing is interrupted, so the operation must check it and stop
 * itself.
 */
#include "ui/kit/widget_processing.h"

#include "engine/support/clock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>

struct CancellableProcessingScope::State {
    QString label;
    std::int64_t startMs = 0;
    QPointer<QProgressDialog> window;
    bool cancelled = false;
};

namespace {

WidgetProcessing* g_indicator = nullptr;
CancellableProcessingScope::State* g_cancellable = nullptr;
constexpr std::int64_t kShowAfterMs = 1000;

// Shows the report on a bar of either kind.
template <class TBar>
void showReport(TBar* bar, const vorn::TNumberVariant& report)
{
    // A pair of 3 and 8 shows 3 of 8. kInt wraps at 100, so 250 stands at 50 and 300 at 0.
    switch (report.kind) {
    case vorn::TNumberVariant::kNumber:
        bar->setRange(0, 100);
        bar->setValue(static_cast<int>(report.number));
        break;
    case vorn::TNumberVariant::kPair:
        bar->setRange(0, report.b);
        bar->setValue(report.a);
        break;
    case vorn::TNumberVariant::kInt:
        bar->setRange(0, 100);
        bar->setValue(report.c % 100);
        break;
    default:
        break;
    }
}

// The progress of a cancellable operation: its modal window once it is due.
int cancellableProgress(CancellableProcessingScope::State& state, const vorn::TNumberVariant& report)
{
    if (!state.window && !state.cancelled && vorn::ElapsedMs() > state.startMs + kShowAfterMs) {
        QWidget* parent = g_indicator ? g_indicator->window() : QApplication::activeWindow();
        auto* window = new QProgressDialog(parent);
        window->setWindowTitle(state.label);
        window->setLabelText(state.label);
        window->setWindowModality(Qt::ApplicationModal);
        // A report that reaches the maximum must neither close nor reset the window, as more
        // reports may follow.
        window->setAutoClose(false);
        window->setAutoReset(false);
        window->setMinimumDuration(0);
        QObject::connect(window, &QProgressDialog::canceled, window, [&state] { state.cancelled = true; });
        state.window = window;
        window->show();
    }
    if (state.window && !state.cancelled)
        showReport(state.window.data(), report);
    // Only the modal window can take the user's input while it shows.
    QCoreApplication::processEvents(state.window && state.window->isVisible() ? QEventLoop::AllEvents
                                                                             : QEventLoop::ExcludeUserInputEvents);
    return state.cancelled ? 0 : 1;
}

} // namespace

WidgetProcessing::WidgetProcessing(QWidget* parent) : QWidget(parent)
{
    progressBar = new QProgressBar;
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(progressBar);
    // setLayout makes the bar a child of this widget, which then destroys it.
    setLayout(layout);
    startMs = vorn::ElapsedMs();
}

WidgetProcessing::~WidgetProcessing()
{
    if (g_indicator == this)
        g_indicator = nullptr;
}

WidgetProcessing* processingIndicator()
{
    return g_indicator;
}

void setProcessingIndicator(WidgetProcessing* indicator)
{
    g_indicator = indicator;
}

void beginProcessing()
{
    if (g_indicator) {
        // Restarts the delay: begun at 5000, a report at 6000 leaves the bar hidden and one at
        // 6001 shows it.
        g_indicator->startMs = vorn::ElapsedMs();
        g_indicator->active = true;
    }
}

void endProcessing()
{
    if (g_indicator) {
        g_indicator->hide();
        g_indicator->active = false;
    }
}

CancellableProcessingScope::CancellableProcessingScope(const QString& label) : state_(std::make_unique<State>())
{
    state_->label = label;
    state_->startMs = vorn::ElapsedMs();
    // One scope at a time: an inner one would replace this pointer, and its end would clear it for
    // the outer one too.
    g_cancellable = state_.get();
}

CancellableProcessingScope::~CancellableProcessingScope()
{
    g_cancellable = nullptr;
    // The window's cancel handler refers to the state, so the window goes first, while state_
    // still exists. The QPointer is null, which delete accepts, if no window was made or its
    // parent already destroyed it.
    delete state_->window.data();
}

bool CancellableProcessingScope::cancelled() const
{
    return state_->cancelled;
}

QProgressDialog* cancellableProcessingWindow()
{
    return g_cancellable ? g_cancellable->window.data() : nullptr;
}

int processingProgress(vorn::TNumberVariant report)
{
    if (g_cancellable)
        return cancellableProgress(*g_cancellable, report);
    if (WidgetProcessing* indicator = g_indicator) {
        if (!indicator->isVisible() && vorn::ElapsedMs() > indicator->startMs + kShowAfterMs)
            indicator->show();
        QProgressBar* bar = indicator->progressBar;
        bar->setFormat(report.kind == vorn::TNumberVariant::kPair  ? QStringLiteral("%v/%m")
                       : report.kind == vorn::TNumberVariant::kInt ? QStringLiteral("%v")
                                                                   : QStringLiteral("%p%"));
        showReport(bar, report);
    }
    // Paint and timer handlers run inside this call and can meet the operation half done; user
    // input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return 1;
}
