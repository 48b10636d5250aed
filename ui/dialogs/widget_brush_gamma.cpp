/*
 * Turns the pointer's x position into a gamma value and draws the matching curve into an image
 * that paintEvent() copies out. Press, drag and release all go through applyPointerX(), which sets
 * gamma, redraws the curve and repaints, in that order. A double-click bypasses it and sets gamma
 * to 1.0 directly.
 */
#include "ui/dialogs/widget_brush_gamma.h"

#include "ui/dialogs/pressure_curve_view.h"

#include "engine/support/clock.h"
#include "ui/kit/rounded_position.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The release that ends a double-click must not undo its reset.
constexpr qint64 kDoubleClickGuardMs = 500;

} // namespace

WidgetBrushGamma::WidgetBrushGamma(QWidget* parent) : QWidget(parent), view(8, 8)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetBrushGamma::sizeHint() const
{
    return QSize(140, 140);
}

void WidgetBrushGamma::setGammaFromX(int x)
{
    // Measured against the image's width, which resizeView() keeps equal to the widget's.
    gamma = vorn::PressureGammaFromX(x, view.width);
}

void WidgetBrushGamma::renderCurve()
{
    // Changes only the image; whoever sets gamma from outside calls this and then repaints.
    vorn::DrawPressureCurve(view, gamma);
}

void WidgetBrushGamma::applyPointerX(int x)
{
    setGammaFromX(x);
    renderCurve();
    repaint();
}

void WidgetBrushGamma::resizeView()
{
    (void)view.Resize(width(), height());
    renderCurve();
}

void WidgetBrushGamma::resizeEvent(QResizeEvent*)
{
    resizeView();
}

void WidgetBrushGamma::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    view.DrawAt(&painter, 0, 0);
}

void WidgetBrushGamma::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        applyPointerX(roundedPosition(event).x());
}

void WidgetBrushGamma::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking also delivers moves with no button down, and an exact match ignores drags
    // with a second button held.
    if (event->buttons() == Qt::LeftButton)
        applyPointerX(roundedPosition(event).x());
}

void WidgetBrushGamma::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends one more release after the double-click. With a double-click at 10000 ms, a release
    // at 10120 is dropped and gamma stays 1.0; one at 10600 sets gamma from the pointer again.
    if (lastDoubleClickMs >= 0 && vorn::ElapsedMs() - lastDoubleClickMs < kDoubleClickGuardMs)
        return;
    applyPointerX(roundedPosition(event).x());
}

void WidgetBrushGamma::mouseDoubleClickEvent(QMouseEvent*)
{
    gamma = 1.0;
    renderCurve();
    repaint();
    lastDoubleClickMs = vorn::ElapsedMs();
}
