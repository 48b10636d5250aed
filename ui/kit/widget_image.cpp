/*
 * Holds a ready QImage and paints it unscaled at the top left. The width and height are taken from
 * that image when it is made and answer sizeHint, so with the fixed policy a layout gives the
 * widget the image's own size.
 */
#include "ui/kit/widget_image.h"

#include "engine/image/image32.h"
#include "engine/image/qt_image_exchange.h"

#include <QPainter>
#include <QPixmap>

WidgetImage::WidgetImage(const vorn::CImage32& source, QWidget* parent) : QWidget(parent)
{
    setImage(source);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WidgetImage::setImage(const vorn::CImage32& source)
{
    QImage made(source.width, source.height, QImage::Format_ARGB32);
    // No resolution: the image is shown, never printed.
    vorn::ImageToQImage(source, made, 0.0);
    image = made;
    // A layout learns of a different size only when the caller also calls updateGeometry.
    imageWidth = image.width();
    imageHeight = image.height();
}

QSize WidgetImage::sizeHint() const
{
    return QSize(imageWidth, imageHeight);
}

void WidgetImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

WidgetResource::WidgetResource(const QString& path, QWidget* parent) : QWidget(parent)
{
    image = QPixmap(path).toImage();
    imageWidth = image.width();
    imageHeight = image.height();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetResource::sizeHint() const
{
    return QSize(imageWidth, imageHeight);
}

void WidgetResource::paintEvent(QPaintEvent*)
{
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}
