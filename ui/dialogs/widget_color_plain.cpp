/*
 * Repaints the picker at each pointer event so that the marker follows, and leaves the chosen
 * colour in the model.
 */
#include "ui/dialogs/widget_color_plain.h"

#include <QPainter>

WidgetColorGradPlain::WidgetColorGradPlain(QWidget* parent) : WidgetColorGradBase(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WidgetColorGradPlain::paintEvent(QPaintEvent* event)
{
    // The base class paints first; the picture goes on top.
    WidgetColorGradBase::paintEvent(event);
    QPainter painter(this);
    model.View().DrawAt(&painter, model.SquareRect().x, model.SquareRect().y);
}

void WidgetColorGradPlain::onPointerPressed()
{
    repaint();
}

void WidgetColorGradPlain::onPointerMoved()
{
    repaint();
}

void WidgetColorGradPlain::onPointerReleased()
{
    repaint();
}
