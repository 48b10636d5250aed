/*
 * Draws a value bar that keeps its value and its thumb position side by side. setValue goes from
 * the value to the position through the scale, a pointer goes from its x to both, and painting
 * reads the position alone. The callbacks run after the state has changed.
 */
#include "ui/kit/widget_trackbar_simple2.h"

#include "ui/kit/trackbar_model.h"

#include "engine/image/line_draw.h"
#include "engine/support/interface_style.h"
#include "ui/kit/rounded_position.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr vorn::TBpp32 kBackground = 0xffffffffu;
constexpr vorn::TBpp32 kFrame = 0xff606060u;

} // namespace

WidgetTrackbarSimple2::WidgetTrackbarSimple2(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

QSize WidgetTrackbarSimple2::sizeHint() const
{
    return QSize(1, static_cast<int>(16 * vorn::UiScale()));
}

void WidgetTrackbarSimple2::setValue(double value)
{
    // The position is taken from the raised value, so thumb and value() agree. The owner sets
    // minimumValue first, as its default of 999999 would lift smaller values to that.
    value_ = std::max(value, minimumValue);
    position_ = scale.PositionOf(value_);
    update();
}

double WidgetTrackbarSimple2::valueAtX(int x) const
{
    // Avoids dividing by a width of 0. There is no upper limit: on a bar 200 wide, x = 300 asks
    // the scale for the fraction 1.5.
    const int w = std::max(1, width());
    return scale.ValueAt(static_cast<double>(std::max(0, x)) / w);
}

void WidgetTrackbarSimple2::setFromPointer(QMouseEvent* event)
{
    const int x = roundedPosition(event).x();
    value_ = valueAtX(x);
    position_ = static_cast<double>(std::max(0, x)) / std::max(1, width());
    repaint();
}

void WidgetTrackbarSimple2::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    if (image_.width != w || image_.height != h)
        (void)image_.Resize(w, h);
    image_.Fill(kBackground);
    // A position of 1.5 on a width of 200 gives column 300, which is held at the last column, 199.
    vorn::DrawValueBar(image_, std::min(w - 1, static_cast<int>(position_ * w)));
    (void)vorn::DrawRectOutline32(image_, 0, 0, w, h, kFrame, 255);
    QPainter painter(this);
    image_.DrawAt(&painter, 0, 0);
}

void WidgetTrackbarSimple2::resizeEvent(QResizeEvent*)
{
    update();
}

void WidgetTrackbarSimple2::mousePressEvent(QMouseEvent* event)
{
    // Any button drags the bar, as on the other painted bars.
    dragging_ = true;
    setFromPointer(event);
    if (pressCallback)
        pressCallback();
}

void WidgetTrackbarSimple2::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    setFromPointer(event);
    if (moveCallback)
        moveCallback();
}

void WidgetTrackbarSimple2::mouseReleaseEvent(QMouseEvent*)
{
    // The value is where the last press or move put it.
    dragging_ = false;
    repaint();
    if (releaseCallback)
        releaseCallback();
}
