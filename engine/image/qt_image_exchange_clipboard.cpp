#include "engine/image/qt_image_exchange_clipboard.h"

#include "engine/image/picture_file.h"
#include "engine/image/qt_image_exchange.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QVector>

namespace vorn {

namespace {

// Null without a GUI application (QGuiApplication::clipboard needs one).
QClipboard* SystemClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

const QMimeData* ClipboardData()
{
    QClipboard* clipboard = SystemClipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

bool PlaceImage(const QImage& qimage)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard || qimage.isNull())
        return false;
    clipboard->setImage(qimage, QClipboard::Clipboard);
    return true;
}

// Another program's picture arrives as encoded bytes under a picture type,
// decoded only here: a type this program reads, content of that format, a
// size within the limits, and read whole (a damaged picture, with no one to
// tell, is not pasted). Bytes under other types (SVG, TIFF, WebP ...) are
// never decoded, and when a program offers picture bytes the platform's own
// decoded form of them, which takes any format, is not used either. A
// picture this program placed is already a whole image.
QImage ClipboardPicture(const QMimeData& data)
{
    bool offersBytes = false;
    for (const QString& type : data.formats()) {
        if (!type.startsWith(QLatin1String("image/")))
            continue;
        offersBytes = true;
        const std::optional<EPictureFormat> format = PictureFormatOfMimeType(type);
        if (!format)
            continue;
        const QByteArray bytes = data.data(type);
        if (bytes.isEmpty())
            continue;
        TPicture picture = ReadPictureBytes(bytes, kMaxImageSide, kPictureFiles, format);
        if (picture.result == EPictureRead::TooLarge)
            return QImage();
        if (picture.result == EPictureRead::Ok)
            return std::move(picture.image);
    }
    return offersBytes ? QImage() : qvariant_cast<QImage>(data.imageData());
}

QVector<QRgb> GreyTable()
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = 0xff000000u + static_cast<QRgb>(i) * 0x010101u;
    return table;
}

} // namespace

void ClipboardClear()
{
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->clear(QClipboard::Clipboard);
}

bool ClipboardSetImage32(const TiledImage32& image)
{
    QImage qimage = ClipboardPicture(32, image.width, image.height);
    if (qimage.isNull())
        return false;
    TiledImageToQImage(image, qimage, 0);
    return PlaceImage(qimage);
}

bool ClipboardSetImage8(const TiledImage8& mask)
{
    QImage qimage = ClipboardPicture(8, mask.width, mask.height);
    if (qimage.isNull())
        return false;
    MaskToQImageIndexed(mask, qimage, 0);
    return PlaceImage(qimage);
}

bool ClipboardSetImage1(const TiledImage1& bitmap)
{
    QImage qimage = ClipboardPicture(1, bitmap.width, bitmap.height);
    if (qimage.isNull())
        return false;
    BitmapToQImage(bitmap, qimage, 0);
    return PlaceImage(qimage);
}

QImage ClipboardPicture(int depth, int width, int height)
{
    switch (depth) {
    case 32:
        return QImage(width, height, QImage::Format_ARGB32);
    case 8: {
        QImage qimage(width, height, QImage::Format_Indexed8);
        if (!qimage.isNull()) {
            qimage.setColorCount(256);
            qimage.setColorTable(GreyTable());
        }
        return qimage;
    }
    case 1: {
        QImage qimage(width, height, QImage::Format_Mono);
        if (!qimage.isNull())
            qimage.setColorTable({0xff000000u, 0xffffffffu});
        return qimage;
    }
    default:
        return QImage();
    }
}

bool ClipboardSetPicture(const QImage& picture)
{
    const QImage::Format format = picture.format();
    return (format == QImage::Format_ARGB32 || format == QImage::Format_Indexed8 || format == QImage::Format_Mono) &&
           PlaceImage(picture);
}

bool ClipboardHasImage()
{
    const QMimeData* data = ClipboardData();
    return data && data->hasImage();
}

bool ClipboardHasText()
{
    const QMimeData* data = ClipboardData();
    return data && data->hasText();
}

bool ClipboardGetImage(CImage32& image32, CImage8& mask8, CImage1& image1, int& outDepth)
{
    const QMimeData* data = ClipboardData();
    if (!data || !data->hasImage())
        return false;
    QImage qimage = ClipboardPicture(*data);
    if (qimage.isNull())
        return false;
    switch (qimage.depth()) {
    case 32:
        if (!QImageToImage(qimage, image32))
            return false;
        outDepth = 32;
        return true;
    case 1:
        // Our own 1-bit images go out as index 1 - b.
        qimage.invertPixels();
        if (!QImageToBitmap(qimage, image1))
            return false;
        outDepth = 1;
        return true;
    default:
        if (!ColoursToMask(qimage, mask8))
            return false;
        outDepth = 8;
        return true;
    }
}

} // namespace vorn
