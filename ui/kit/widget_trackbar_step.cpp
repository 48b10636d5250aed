/*
 * Two painted bars that pass rounded pointer positions to a model, repaint and call the owner. The
 * step bar resizes its model with the widget and leaves the rest to it. The level bar has a fixed
 * rectangle and one rule of its own: on a press or move that drags an outer thumb of three, the
 * middle one is centred again before the repaint and the callback.
 */
#include "ui/kit/widget_trackbar_step.h"

#include "engine/support/interface_style.h"
#include "ui/kit/rounded_position.h"

#include <QMouseEvent>
#include <QPainter>

// --- Step bar -----------------------------------------------------------------------------

WidgetTrackbarStep::WidgetTrackbarStep(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

QSize WidgetTrackbarStep::sizeHint() const
{
    return QSize(1, static_cast<int>(16 * vorn::UiScale()));
}

void WidgetTrackbarStep::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    model.Paint(&painter);
}

void WidgetTrackbarStep::resizeEvent(QResizeEvent*)
{
    model.SetRect(0, 0, width(), height());
}

void WidgetTrackbarStep::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerPress(p.x(), p.y());
    repaint();
    if (pressCallback)
        pressCallback();
}

void WidgetTrackbarStep::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerMove(p.x(), p.y());
    repaint();
    if (moveCallback)
        moveCallback();
}

void WidgetTrackbarStep::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerRelease(p.x(), p.y());
    repaint();
    if (releaseCallback)
        releaseCallback();
}

// --- Level bar ----------------------------------------------------------------------------

WidgetLevelTrackbar::WidgetLevelTrackbar(int mode, QWidget* parent) : QWidget(parent), thumbMode(mode)
{
    // There is no resize handler here, so the model's rectangle set below must match sizeHint; the
    // fixed policy keeps layouts from choosing another size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    model.SetRect(0, 0, 200, static_cast<int>(20 * vorn::UiScale()));
    model.SetRange(0, 255, 255);
    if (thumbMode == 2) {
        model.AddThumb(0);
        model.AddThumb(255);
    } else if (thumbMode == 3) {
        // keepMiddleCentred takes index 1 for the middle thumb, so 128 has to be added second.
        model.AddThumb(0);
        model.AddThumb(128);
        model.AddThumb(255);
    }
}

QSize WidgetLevelTrackbar::sizeHint() const
{
    return QSize(200, static_cast<int>(20 * vorn::UiScale()));
}

void WidgetLevelTrackbar::keepMiddleCentred()
{
    // A drag of the middle thumb itself is left alone; otherwise it could not be moved off the
    // midpoint.
    if (thumbMode == 3 && model.dragging && model.activeThumb != 1)
        model.CenterThumb(1);
}

void WidgetLevelTrackbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    model.Paint(&painter);
}

void WidgetLevelTrackbar::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerPress(p.x(), p.y());
    keepMiddleCentred();
    repaint();
    if (pressCallback)
        pressCallback();
}

void WidgetLevelTrackbar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerMove(p.x(), p.y());
    // Moves without a drag do not reach the owner. The callback comes before the repaint, so what
    // it changes in the model shows in the same paint.
    if (model.dragging) {
        keepMiddleCentred();
        if (moveCallback)
            moveCallback();
    }
    repaint();
}

void WidgetLevelTrackbar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    model.OnPointerRelease(p.x(), p.y());
    repaint();
    if (releaseCallback)
        releaseCallback();
}
