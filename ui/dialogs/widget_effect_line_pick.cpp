/*
 * Converts pointer positions into fractions of the widget's size and writes them straight into two
 * variables owned by the caller. Press, drag and release each store the pick and repaint, and the
 * derived class's drawPick() then renders it; only a release runs the callback.
 */
#include "ui/dialogs/widget_effect_line_pick.h"

#include "engine/support/interface_style.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

WidgetEffectLinePick::WidgetEffectLinePick(double& pickX, double& pickY, std::function<void()> released,
                                           QWidget* parent)
    : QWidget(parent), pickX(pickX), pickY(pickY), released(std::move(released))
{
    // Moves therefore arrive without a button too, and `pressed` tells a drag from hovering.
    setAttribute(Qt::WA_MouseTracking);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::DefaultType));
}

QSize WidgetEffectLinePick::sizeHint() const
{
    const int side = static_cast<int>(150 * vorn::UiScale());
    return QSize(side, side);
}

void WidgetEffectLinePick::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    (void)surface.Resize(width(), height());
}

void WidgetEffectLinePick::pickFromEvent(const QMouseEvent& event)
{
    const QPoint p = event.pos();
    // A drag can leave the widget, hence the clamp: at width 150, x = 75 gives 0.5, x = 200 gives
    // 1.0 and x = -20 gives 0.0. The lower bound of 1 prevents division by zero.
    pickX = std::clamp(static_cast<double>(p.x()) / std::max(1, width()), 0.0, 1.0);
    pickY = std::clamp(static_cast<double>(p.y()) / std::max(1, height()), 0.0, 1.0);
}

void WidgetEffectLinePick::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    pickFromEvent(*event);
    repaint();
}

void WidgetEffectLinePick::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed)
        return;
    pickFromEvent(*event);
    repaint();
}

void WidgetEffectLinePick::mouseReleaseEvent(QMouseEvent* event)
{
    pressed = false;
    pickFromEvent(*event);
    repaint();
    // Runs last, so the callback reads the final pick; it may be empty.
    if (released)
        released();
}

void WidgetEffectLinePick::paintEvent(QPaintEvent*)
{
    if (!surface.Image())
        return;
    drawPick(surface);
    QPainter painter(this);
    painter.drawImage(0, 0, *surface.Image());
}
