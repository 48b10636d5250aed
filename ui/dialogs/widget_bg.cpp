/*
 * Keeps a small picture of the chosen background and copies it to the screen on paint. Mode and
 * colour are the state; updateImage() turns them into pixels, and a change shows only after that
 * call and a repaint, which the show and click handlers both perform.
 */
#include "ui/dialogs/widget_bg.h"

#include "engine/image/line_draw.h"
#include "engine/support/interface_style.h"
#include "ui/dialogs/dialog_bg_color.h"

#include <QPainter>

BackgroundColorChooser defaultBackgroundColorChooser()
{
    return chooseNewCanvasBackground;
}

WidgetBG::WidgetBG(QWidget* parent) : QWidget(parent), chooser_(defaultBackgroundColorChooser())
{
    setCursor(Qt::PointingHandCursor);
}

void WidgetBG::setBackground(int mode, vorn::TBpp32 colour)
{
    mode_ = mode;
    color_ = colour;
    updateImage();
}

void WidgetBG::updateImage()
{
    // Halving rounds down, so a swatch 61 wide gets an image 30 wide. A failed resize or an empty
    // image leaves before anything is drawn.
    if (!image_.Resize(width() / 2, height()) || image_.width <= 0 || image_.height <= 0)
        return;
    if (mode_ == kModeTransparent)
        image_.FillChecker(0xFFFFFFFFu, 0xFFE0E0E0u, 8);
    else if (mode_ == kModeColor)
        image_.Fill(color_);
    const int r = image_.width < 2 ? 1 : image_.width - 1;
    const int b = image_.height < 2 ? 1 : image_.height - 1;
    const vorn::TBpp32 frame = 0xFF202020u;
    // The horizontal lines own the corners, so the vertical ones run from 1 to b - 1.
    vorn::DrawLine32(image_, 0, 0, r, 0, frame, 255);
    vorn::DrawLine32(image_, 0, b, r, b, frame, 255);
    vorn::DrawLine32(image_, 0, 1, 0, b - 1, frame, 255);
    vorn::DrawLine32(image_, r, 1, r, b - 1, frame, 255);
}

void WidgetBG::setColorChooser(BackgroundColorChooser chooser)
{
    // The chooser is never left empty, which lets mousePressEvent() call it untested.
    chooser_ = chooser ? std::move(chooser) : defaultBackgroundColorChooser();
}

QSize WidgetBG::sizeHint() const
{
    const double scale = vorn::UiScale();
    return {static_cast<int>(60 * scale), static_cast<int>(20 * scale)};
}

void WidgetBG::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateImage();
    update();
}

void WidgetBG::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateImage();
}

void WidgetBG::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    image_.DrawAt(&painter, 0, 0);
}

void WidgetBG::mousePressEvent(QMouseEvent*)
{
    vorn::TBpp32 chosen = color_;
    if (!chooser_(this, color_, chosen))
        return;
    mode_ = kModeColor;
    color_ = chosen | 0xFF000000u;
    // Sent once mode and colour are stored but before the image is drawn, so a listener that
    // changes either still gets its values drawn.
    emit colorChosen();
    updateImage();
    update();
}
