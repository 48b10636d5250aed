#include "engine/image/picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

TPicture ReadFrom(QImageReader& reader, int maxSide)
{
    TPicture picture;
    picture.maxSide = maxSide;
    // Only the header is read here.
    const QSize declared = reader.size();
    if (!declared.isValid()) {
        picture.readError = reader.error();
        return picture;
    }
    picture.width = declared.width();
    picture.height = declared.height();
    if (picture.width > maxSide || picture.height > maxSide) {
        picture.result = EPictureRead::TooLarge;
        return picture;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        picture.readError = reader.error();
        return picture;
    }
    // A reader whose pixels disagree with its header is not believed either.
    if (image.width() > maxSide || image.height() > maxSide) {
        picture.result = EPictureRead::TooLarge;
        return picture;
    }
    picture.image = std::move(image);
    picture.result = EPictureRead::Ok;
    return picture;
}

bool IsArgbWords(QImage::Format format)
{
    // RGB32 words are 0xffRRGGBB: the same words, opaque.
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
}

} // namespace

TPicture ReadPicture(const QString& path, int maxSide)
{
    QImageReader reader(path);
    return ReadFrom(reader, maxSide);
}

TPicture ReadPictureBytes(const QByteArray& bytes, int maxSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return ReadFrom(reader, maxSide);
}

bool CPictureRows::Read(int y, TBpp32* out)
{
    const int w = picture_.width();
    if (y < 0 || y >= picture_.height() || !out)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(w) * sizeof(TBpp32);
    if (IsArgbWords(picture_.format())) {
        std::memcpy(out, picture_.constScanLine(y), bytes);
        return true;
    }
    if (bandTop_ < 0 || y < bandTop_ || y >= bandTop_ + band_.height()) {
        bandTop_ = y - y % kBandRows;
        const int rows = std::min(kBandRows, picture_.height() - bandTop_);
        band_ = picture_.copy(0, bandTop_, w, rows).convertToFormat(QImage::Format_ARGB32);
        if (band_.isNull()) {
            bandTop_ = -1;
            return false;
        }
    }
    std::memcpy(out, band_.constScanLine(y - bandTop_), bytes);
    return true;
}

bool PictureToImage(const QImage& picture, CImage32& image)
{
    if (picture.isNull() || !image.Resize(picture.width(), picture.height()))
        return false;
    CPictureRows rows(picture);
    for (int y = 0; y < image.height; ++y)
        if (!rows.Read(y, image.PixelPtr(0, y)))
            return false;
    return true;
}

EPictureRead ReadPictureImage(const QString& path, CImage32& image, int maxSide)
{
    const TPicture picture = ReadPicture(path, maxSide);
    if (picture.result != EPictureRead::Ok)
        return picture.result;
    return PictureToImage(picture.image, image) ? EPictureRead::Ok : EPictureRead::Unreadable;
}

} // namespace vorn
