#include "engine/image/picture_file.h"

#include "engine/image/picture_completeness.h"
#include "engine/image/picture_decode_warnings.h"
#include "engine/support/file_bytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vorn {
namespace {

struct TPictureFormatNames {
    EPictureFormat format;
    // The reader's name, then the names Qt may give the format when it
    // recognises the content.
    const char* reader;
    const char* alias;
    const char* suffixes[2];
    const char* types[3];
    // Bytes a decoded pixel takes where the reader does not say its pixel
    // format before decoding (Qt's GIF reader decodes to 32-bit words).
    int bytesPerPixel;
};

constexpr TPictureFormatNames kPictureFormatNames[] = {
    {EPictureFormat::Png, "png", "png", {"png", nullptr}, {"image/png", nullptr, nullptr}, 8},
    {EPictureFormat::Jpeg, "jpeg", "jpg", {"jpg", "jpeg"}, {"image/jpeg", "image/jpg", nullptr}, 4},
    {EPictureFormat::Bmp, "bmp", "dib", {"bmp", nullptr}, {"image/bmp", "image/x-bmp", "image/x-ms-bmp"}, 4},
    {EPictureFormat::Gif, "gif", "gif", {"gif", nullptr}, {"image/gif", nullptr, nullptr}, 4},
};

const TPictureFormatNames& NamesOf(EPictureFormat format)
{
    return kPictureFormatNames[static_cast<int>(format)];
}

template <std::size_t N>
bool NamedIn(const char* const (&names)[N], const QString& name)
{
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* n) { return n && name == QLatin1String(n); });
}

// The format of a name Qt's readers give.
std::optional<EPictureFormat> PictureFormatOfReaderName(const QByteArray& name)
{
    for (const TPictureFormatNames& names : kPictureFormatNames)
        if (name == names.reader || name == names.alias)
            return names.format;
    return std::nullopt;
}

std::int64_t DecodedBytes(int width, int height, QImage::Format format, int bytesPerPixel)
{
    const int depth = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    const std::int64_t rowBytes = depth > 0 ? (static_cast<std::int64_t>(width) * depth + 31) / 32 * 4
                                            : static_cast<std::int64_t>(width) * bytesPerPixel;
    return rowBytes * height;
}

// Where the reader says its pixel format ahead, the image it decodes into is
// made here and cleared (Qt's PNG, JPEG and BMP readers fill an image of the
// right size and format they are given): the rows a reader that stops early
// never reaches are then empty, not whatever the memory held.
QImage PreparedPicture(int width, int height, QImage::Format format)
{
    if (format == QImage::Format_Invalid)
        return QImage();
    QImage image(width, height, format);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

// Qt's GIF reader gives the size of the first frame, yet decodes it into an
// image of the logical screen where that is larger: a frame of 4 x 2 pixels
// on a screen of 9476 x 19458 took 737 MB. The screen is held to the limits
// too, read from the header's bytes 6 to 9.
QSize GifScreenSize(const QByteArray& head)
{
    if (head.size() < 10)
        return QSize();
    const auto le16 = [&head](int at) {
        return static_cast<unsigned char>(head[at]) | (static_cast<unsigned char>(head[at + 1]) << 8);
    };
    return QSize(le16(6), le16(8));
}

// The leading bytes the readers are shown to tell the format: far more than
// any of them looks at.
constexpr qint64 kFormatProbeBytes = 64 * 1024;

TPicture Refused(TPicture picture, EPictureRead result, QImageReader::ImageReaderError error)
{
    picture.result = result;
    picture.readError = error;
    picture.image = QImage();
    return picture;
}

// The first `length` bytes of a device from `start`, as a device of their
// own, for a reader that must not see the rest.
class CDeviceHead final : public QIODevice {
public:
    CDeviceHead(QIODevice& device, qint64 start, qint64 length)
        : device_(device), start_(start), length_(length)
    {
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return length_; }

protected:
    // Opened unbuffered, so pos() is where the reader asks to read.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, length_ - pos());
        if (count <= 0)
            return 0;
        return device_.seek(start_ + pos()) ? device_.read(data, count) : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& device_;
    qint64 start_;
    qint64 length_;
};

// The picture of a format found in the content, decoded from `start`;
// `picture` holds the limits.
TPicture Decode(QIODevice& device, qint64 start, EPictureFormat found, TPicture picture);

TPicture ReadFrom(QIODevice& device, std::optional<EPictureFormat> named, TPictureFormats formats, int maxSide)
{
    TPicture picture;
    picture.maxSide = maxSide;
    const qint64 start = device.pos();
    // Every installed reader may look at the first bytes; only the one of
    // the format found decodes, and only when that format is listed. They
    // look at a copy without a name: given a file, Qt takes the reader its
    // suffix names without asking whether the content is of that format,
    // and the GIF reader then decoded bytes that are no GIF.
    QBuffer head;
    head.setData(device.peek(kFormatProbeBytes));
    if (!head.open(QIODevice::ReadOnly))
        return Refused(picture, EPictureRead::Unreadable, QImageReader::DeviceError);
    const QByteArray content = QImageReader::imageFormat(&head).toLower();
    if (content.isEmpty())
        return Refused(picture, EPictureRead::Unreadable, QImageReader::UnsupportedFormatError);
    const std::optional<EPictureFormat> found = PictureFormatOfReaderName(content);
    if (!found || !formats.Has(*found) || (named && *named != *found))
        return Refused(picture, EPictureRead::WrongFormat, QImageReader::UnsupportedFormatError);
    const qint64 shown = PictureBytesToRead(device, start, *found);
    if (!device.seek(start))
        return Refused(picture, EPictureRead::Unreadable, QImageReader::DeviceError);
    if (shown == device.size() - start)
        return Decode(device, start, *found, picture);
    CDeviceHead sound(device, start, shown);
    if (!sound.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Refused(picture, EPictureRead::Unreadable, QImageReader::DeviceError);
    picture = Decode(sound, 0, *found, picture);
    if (picture.result == EPictureRead::Ok)
        picture.result = EPictureRead::Damaged;
    return picture;
}

TPicture Decode(QIODevice& device, qint64 start, EPictureFormat found, TPicture picture)
{
    const TPictureFormatNames& names = NamesOf(found);
    const QSize screen = found == EPictureFormat::Gif ? GifScreenSize(device.peek(10)) : QSize();
    const CDecodeWarnings warnings;
    QImageReader reader(&device, names.reader);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // Only the header is read here.
    QSize declared = reader.size();
    if (!declared.isValid())
        return Refused(picture, EPictureRead::Unreadable, reader.error());
    declared = declared.expandedTo(screen);
    picture.width = declared.width();
    picture.height = declared.height();
    const QImage::Format format = reader.imageFormat();
    picture.bytes = DecodedBytes(picture.width, picture.height, format, names.bytesPerPixel);
    if (picture.SideTooLarge() || picture.bytes > picture.maxBytes)
        return Refused(picture, EPictureRead::TooLarge, QImageReader::UnknownError);
    // A picture of fewer than 8 bits a pixel decodes small, yet costs its
    // whole 32-bit copy once opened: its pixels are held to the ratio too.
    const std::int64_t pixels = static_cast<std::int64_t>(picture.width) * picture.height;
    if (std::max(picture.bytes, Image32Bytes(picture.width, picture.height)) > kSmallPictureBytes &&
        std::max(picture.bytes, pixels) / kMaxDecodedBytesPerByte > device.size() - start)
        return Refused(picture, EPictureRead::Unreadable, QImageReader::InvalidDataError);

    QImage image = PreparedPicture(picture.width, picture.height, format);
    if (format != QImage::Format_Invalid && image.isNull())
        return Refused(picture, EPictureRead::Unreadable, QImageReader::UnknownError);
    const uchar* const prepared = image.isNull() ? nullptr : image.constBits();
    const bool read = reader.read(&image);
    if (image.isNull())
        return Refused(picture, EPictureRead::Unreadable, reader.error());
    // A reader whose pixels disagree with its header is not believed either.
    if (image.width() > picture.maxSide || image.height() > picture.maxSide ||
        static_cast<std::int64_t>(image.sizeInBytes()) > picture.maxBytes)
        return Refused(picture, EPictureRead::TooLarge, QImageReader::UnknownError);
    // What a failed read leaves is known only in the image prepared for it.
    if (!read && (image.constBits() != prepared || image.size() != declared))
        return Refused(picture, EPictureRead::Unreadable, reader.error());
    const bool whole = read && !warnings.Damaged() && PictureDataComplete(device, start, found);
    picture.result = whole ? EPictureRead::Ok : EPictureRead::Damaged;
    picture.readError = read ? QImageReader::UnknownError : reader.error();
    picture.image = std::move(image);
    return picture;
}

// A file whose name says its format (none: a name the program reads no
// picture under).
TPicture ReadPictureFile(const QString& path, std::optional<EPictureFormat> named, TPictureFormats formats,
                         int maxSide)
{
    TPicture picture;
    picture.maxSide = maxSide;
    CPlainFile file;
    if (!OpenPlainFile(file, path)) {
        picture.readError = QFileInfo::exists(path) ? QImageReader::DeviceError : QImageReader::FileNotFoundError;
        return picture;
    }
    if (!named || !formats.Has(*named))
        return Refused(picture, EPictureRead::WrongFormat, QImageReader::UnsupportedFormatError);
    picture = ReadFrom(file, named, formats, maxSide);
    // The file ends where it ended when it was opened, so the checks of
    // its length pass; a decoder that found it cut short under it may still
    // have called its picture whole.
    if (file.CutShort() && picture.result == EPictureRead::Ok)
        picture.result = EPictureRead::Damaged;
    return picture;
}

bool IsArgbWords(QImage::Format format)
{
    // RGB32 words are 0xffRRGGBB: the same words, opaque.
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
}

} // namespace

std::optional<EPictureFormat> PictureFormatOfSuffix(const QString& suffix)
{
    const QString lower = suffix.toLower();
    for (const TPictureFormatNames& names : kPictureFormatNames)
        if (NamedIn(names.suffixes, lower))
            return names.format;
    return std::nullopt;
}

std::optional<EPictureFormat> PictureFormatOfMimeType(const QString& type)
{
    const QString lower = type.toLower();
    for (const TPictureFormatNames& names : kPictureFormatNames)
        if (NamedIn(names.types, lower))
            return names.format;
    return std::nullopt;
}

TPicture ReadPicture(const QString& path, int maxSide, TPictureFormats formats)
{
    return ReadPictureFile(path, PictureFormatOfSuffix(QFileInfo(path).suffix()), formats, maxSide);
}

TPicture ReadPictureBytes(const QByteArray& bytes, int maxSide, TPictureFormats formats,
                          std::optional<EPictureFormat> declared)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return ReadFrom(buffer, declared, formats, maxSide);
}

TPicture ReadPictureAs(const QString& path, EPictureFormat format, int maxSide)
{
    return ReadPictureFile(path, format, TPictureFormats{TPictureFormats::Bit(format)}, maxSide);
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

void HoldToImage32(TPicture& picture)
{
    const std::int64_t bytes = Image32Bytes(picture.width, picture.height);
    if (!picture.HasImage() || bytes <= picture.maxBytes)
        return;
    picture.bytes = bytes;
    picture = Refused(std::move(picture), EPictureRead::TooLarge, QImageReader::UnknownError);
}

bool PictureToImage(const QImage& picture, CImage32& image)
{
    if (picture.isNull() || Image32Bytes(picture.width(), picture.height()) > kMaxPictureBytes ||
        !image.Resize(picture.width(), picture.height()))
        return false;
    CPictureRows rows(picture);
    for (int y = 0; y < image.height; ++y)
        if (!rows.Read(y, image.PixelPtr(0, y)))
            return false;
    return true;
}

EPictureRead ReadPictureImage(const QString& path, CImage32& image, int maxSide, TPictureFormats formats)
{
    TPicture picture = ReadPicture(path, maxSide, formats);
    HoldToImage32(picture);
    if (!picture.HasImage())
        return picture.result;
    return PictureToImage(picture.image, image) ? picture.result : EPictureRead::Unreadable;
}

} // namespace vorn
