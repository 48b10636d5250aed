#include "ui/kit/widget_processing.h"

#include "engine/support/clock.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>

namespace {

WidgetProcessing* g_indicator = nullptr;
constexpr std::int64_t kShowAfterMs = 1000;

} // namespace

WidgetProcessing::WidgetProcessing(QWidget* parent) : QWidget(parent)
{
    progressBar = new QProgressBar;
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(progressBar);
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

int processingProgress(vorn::TNumberVariant report)
{
    if (WidgetProcessing* indicator = g_indicator) {
        if (!indicator->isVisible() && vorn::ElapsedMs() > indicator->startMs + kShowAfterMs)
            indicator->show();
        QProgressBar* bar = indicator->progressBar;
        switch (report.kind) {
        case vorn::TNumberVariant::kNumber:
            bar->setFormat(QStringLiteral("%p%"));
            bar->setRange(0, 100);
            bar->setValue(static_cast<int>(report.number));
            break;
        case vorn::TNumberVariant::kPair:
            bar->setFormat(QStringLiteral("%v/%m"));
            bar->setRange(0, report.b);
            bar->setValue(report.a);
            break;
        case vorn::TNumberVariant::kInt:
            bar->setFormat(QStringLiteral("%v"));
            bar->setRange(0, 100);
            bar->setValue(report.c % 100);
            break;
        default:
            break;
        }
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return 1;
}
