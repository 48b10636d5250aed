/*
 * Turns Qt's paint, resize and mouse events into calls on the colour picker model. Each mouse
 * handler hands the position to the model first and calls the matching hook second, so a subclass
 * reads a model that already knows the new position. A resize rebuilds the model before the
 * subclass loads its colour into it again.
 */
#include "ui/kit/colour_picker_base.h"

#include "ui/kit/panel_context.h"

#include "engine/support/interface_style.h"

#include <QMouseEvent>

#include <cmath>

vorn::TBpp32 windowColour(const QWidget& widget)
{
    return widget.palette().color(QPalette::Window).rgb() | 0xff000000u;
}

WidgetColorGradBase::WidgetColorGradBase(QWidget* parent) : QWidget(parent)
{
    // Without tracking Qt sends move events only while a button is down, and onPointerMoved would
    // miss the hovering pointer.
    setAttribute(Qt::WA_MouseTracking);
    model.Reset();
}

QSize WidgetColorGradBase::sizeHint() const
{
    return QSize(static_cast<int>(128 * vorn::UiScale()), static_cast<int>(100 * vorn::UiScale()));
}

void WidgetColorGradBase::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    model.ComposeView(windowColour(*this));
    // The picker shows its colours as the canvas shows the document's.
    applyViewColorProfile(activeDocumentWindow(), model.View());
}

void WidgetColorGradBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    model.Rebuild(width(), height());
    if (model.IsInitialised())
        syncFromSource();
}

void WidgetColorGradBase::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // lround rounds to the nearest pixel, so 10.6 becomes 11 where a plain cast would give 10.
    model.OnPointerPress(static_cast<int>(std::lround(event->localPos().x())),
                         static_cast<int>(std::lround(event->localPos().y())), 1);
    onPointerPressed();
}

void WidgetColorGradBase::mouseReleaseEvent(QMouseEvent* event)
{
    model.OnPointerRelease(static_cast<int>(std::lround(event->localPos().x())),
                           static_cast<int>(std::lround(event->localPos().y())), 1);
    onPointerReleased();
}

void WidgetColorGradBase::mouseMoveEvent(QMouseEvent* event)
{
    model.OnPointerMove(static_cast<int>(std::lround(event->localPos().x())),
                        static_cast<int>(std::lround(event->localPos().y())), 1);
    onPointerMoved();
}
