/*
 * Covers a drop target with a tinted, dashed hint by polling it. The timer keeps running while the
 * overlay is hidden, since followTarget is also what brings it back. The target is read on ticks
 * and paints, so it must outlive the overlay or be set to null first.
 */
#include "ui/kit/widget_dnd_info_overlay.h"

#include "ui/kit/widget_file_droppable_base.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kPollMs = 200;

} // namespace

WidgetDnDInfoOverlay::WidgetDnDInfoOverlay(WidgetFileDroppableBase* target_, QWidget* parent)
    : QWidget(parent), target(target_)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QWidget {background-color: transparent;}"));
    hide();
    startTimer(kPollMs, Qt::CoarseTimer);
}

void WidgetDnDInfoOverlay::followTarget()
{
    const bool show = target && target->showDropHint && target->isVisible();
    if (show && parentWidget()) {
        // Cover the target wherever the layout has put it by now.
        const QPoint topLeft = target->mapTo(parentWidget()->window(), QPoint(0, 0));
        // Target and overlay need not be parent and child, so the position goes through the
        // window, which both must share.
        const QPoint inParent = parentWidget()->mapFrom(parentWidget()->window(), topLeft);
        setGeometry(QRect(inParent, target->size()));
        raise();
    }
    if (show != isVisible())
        setVisible(show);
}

void WidgetDnDInfoOverlay::timerEvent(QTimerEvent* event)
{
    QWidget::timerEvent(event);
    followTarget();
}

void WidgetDnDInfoOverlay::paintEvent(QPaintEvent*)
{
    if (!target)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x33, 0x99, 0xff, 48));
    painter.setPen(QPen(QColor(0x33, 0x99, 0xff), 2, Qt::DashLine));
    // At a width of 100 the edges run at 1 and 98, which keeps the two-pixel pen inside the
    // widget.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, target->dropHintText());
}
