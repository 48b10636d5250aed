/*
 * Turns Qt's paint, resize and mouse events into calls on the public model and reports back
 * through callbacks. A pointer event rounds its position, changes the model, repaints at once and
 * only then tells the owner. Moves and releases also emit valueChanged ahead of their callback; a
 * press does not.
 */
#include "ui/kit/widget_trackbar_simple.h"

#include "engine/support/interface_style.h"
#include "ui/kit/rounded_position.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

void call(const WidgetTrackbarSimple::Callback& callback)
{
    // Calling an empty std::function throws std::bad_function_call, so a callback the owner left
    // unset is skipped.
    if (callback)
        callback();
}

} // namespace

WidgetTrackbarSimple::WidgetTrackbarSimple(QWidget* parent) : QWidget(parent)
{
    model.SetRange(0, 255, 255);
    model.AddThumb(255);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

QSize WidgetTrackbarSimple::sizeHint() const
{
    return QSize(1, static_cast<int>(16 * vorn::UiScale()));
}

void WidgetTrackbarSimple::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    model.Paint(&painter);
}

void WidgetTrackbarSimple::resizeEvent(QResizeEvent*)
{
    model.SetRect(0, 0, width(), height());
}

void WidgetTrackbarSimple::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerPress(p.x(), p.y());
    repaint();
    call(pressCallback);
}

void WidgetTrackbarSimple::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerMove(p.x(), p.y());
    repaint();
    emit valueChanged();
    call(moveCallback);
}

void WidgetTrackbarSimple::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerRelease(p.x(), p.y());
    repaint();
    emit valueChanged();
    call(releaseCallback);
}
