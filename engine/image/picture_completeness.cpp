#include "engine/image/picture_completeness.h"

#include <QIODevice>
#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace vorn {
namespace {

bool BmpComplete(QIODevice& device, qint64 start)
{
    // File header (14 bytes: "BM", size, reserved, offset of the pixels),
    // then the info header, led by its size. The 12-byte kind (OS/2 1.x)
    // gives width, height, planes and bits a pixel in 16 bits each and
    // stores its rows uncompressed; the 16-byte kind (OS/2 2.x, short) and
    // every longer one give them in 32 bits, and from 20 bytes on the
    // compression. No reader takes other sizes for a BMP's own, yet Qt's
    // decodes a picture of one without its rows: a 33-byte file with a
    // header size of 0 read whole as 8704 x 16683.
    if (!device.seek(start))
        return true;
    const QByteArray header = device.read(34);
    if (header.size() < 18)
        return false;
    const quint32 infoSize = qFromLittleEndian<quint32>(header.constData() + 14);
    const bool core = infoSize == 12;
    if ((!core && infoSize < 16) || header.size() < (core ? 26 : 30))
        return false;
    const std::int64_t pixelsAt = qFromLittleEndian<quint32>(header.constData() + 10);
    const std::int64_t width = core ? qFromLittleEndian<quint16>(header.constData() + 18)
                                    : qFromLittleEndian<qint32>(header.constData() + 18);
    const std::int64_t height = core ? qFromLittleEndian<qint16>(header.constData() + 20)
                                     : qFromLittleEndian<qint32>(header.constData() + 22);
    const int bits = qFromLittleEndian<quint16>(header.constData() + (core ? 24 : 28));
    const quint32 compression =
        infoSize >= 20 && header.size() >= 34 ? qFromLittleEndian<quint32>(header.constData() + 30) : 0;
    // Uncompressed, bit fields, alpha bit fields: whole rows of known size.
    if ((compression != 0 && compression != 3 && compression != 6) || width <= 0 || bits <= 0 || bits > 64)
        return true;
    const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::int64_t rows = height < 0 ? -height : height;
    return device.size() - start >= pixelsAt + rowBytes * rows;
}

// Skips a run of GIF data sub-blocks up to their empty terminator.
bool SkipGifSubBlocks(QIODevice& device)
{
    for (;;) {
        char length = 0;
        if (!device.getChar(&length))
            return false;
        if (length == 0)
            return true;
        const qint64 size = static_cast<unsigned char>(length);
        if (device.skip(size) != size)
            return false;
    }
}

bool SkipGifColourTable(QIODevice& device, unsigned char flags)
{
    if (!(flags & 0x80))
        return true;
    const qint64 size = 3 * (qint64{2} << (flags & 7));
    return device.skip(size) == size;
}

bool GifComplete(QIODevice& device, qint64 start)
{
    // Signature (6), screen descriptor (7) with its global colour table,
    // then blocks: extensions (0x21, label, sub-blocks), an image (0x2c,
    // descriptor of 9, its local table, the code size, sub-blocks) or the
    // trailer (0x3b).
    if (!device.seek(start))
        return true;
    const QByteArray screen = device.read(13);
    if (screen.size() < 13)
        return false;
    if (!SkipGifColourTable(device, static_cast<unsigned char>(screen[10])))
        return false;
    for (;;) {
        char block = 0;
        if (!device.getChar(&block))
            return false;
        if (block == 0x21) {
            char label = 0;
            if (!device.getChar(&label) || !SkipGifSubBlocks(device))
                return false;
        } else if (block == 0x2c) {
            const QByteArray descriptor = device.read(9);
            char codeSize = 0;
            return descriptor.size() == 9 &&
                   SkipGifColourTable(device, static_cast<unsigned char>(descriptor[8])) &&
                   device.getChar(&codeSize) && SkipGifSubBlocks(device);
        } else {
            // The trailer, or a block the reader will make of what it can.
            return true;
        }
    }
}

// A file's bytes from `start`, read a window at a time: a walk over
// millions of chunk headers took seconds reading each on its own.
class CByteWindow {
public:
    CByteWindow(QIODevice& device, qint64 start)
        : device_(device), start_(start), size_(device.size() - start)
    {
    }

    qint64 Size() const { return size_; }

    // `count` bytes from `at`, or null where the file holds fewer.
    const unsigned char* At(qint64 at, int count)
    {
        if (at < 0 || count > kWindowBytes || at + count > size_)
            return nullptr;
        if (at < windowAt_ || at + count > windowAt_ + window_.size()) {
            if (!device_.seek(start_ + at))
                return nullptr;
            window_ = device_.read(kWindowBytes);
            windowAt_ = at;
            if (window_.size() < count)
                return nullptr;
        }
        return reinterpret_cast<const unsigned char*>(window_.constData()) + (at - windowAt_);
    }

    // The first `value` at or after `at`, or -1.
    qint64 Find(qint64 at, unsigned char value)
    {
        for (; at < size_; at = windowAt_ + window_.size()) {
            const unsigned char* from = At(at, 1);
            if (!from)
                return -1;
            const qint64 left = windowAt_ + window_.size() - at;
            if (const void* found = std::memchr(from, value, static_cast<std::size_t>(left)))
                return at + (static_cast<const unsigned char*>(found) - from);
        }
        return -1;
    }

private:
    static constexpr int kWindowBytes = 64 * 1024;
    QIODevice& device_;
    qint64 start_;
    qint64 size_;
    QByteArray window_;
    qint64 windowAt_ = 0;
};

qint64 PngBytesToRead(CByteWindow& bytes)
{
    // The signature, then chunks: length (4, big endian, at most 2^31 - 1),
    // type (4), data, CRC (4).
    qint64 at = 8;
    while (const unsigned char* header = bytes.At(at, 8)) {
        const qint64 length = qFromBigEndian<quint32>(header);
        const QLatin1String type(reinterpret_cast<const char*>(header) + 4, 4);
        if (type == QLatin1String("IEND"))
            break;
        if (type != QLatin1String("IDAT") && (length > 0x7fffffff || length + 4 > bytes.Size() - at - 8))
            return at;
        at += 12 + length;
    }
    return bytes.Size();
}

// Where the marker at or after `at` begins (its first 0xff), as libjpeg
// finds it: 0xff 0x00 is a stuffed data byte, 0xff 0xd0..0xd7 a restart
// inside the data, and a run of 0xff fill before a marker. -1 when none.
qint64 NextJpegMarker(CByteWindow& bytes, qint64 at)
{
    for (;;) {
        at = bytes.Find(at, 0xff);
        const unsigned char* pair = at < 0 ? nullptr : bytes.At(at, 2);
        if (!pair)
            return -1;
        if (pair[1] != 0x00 && pair[1] != 0xff && (pair[1] < 0xd0 || pair[1] > 0xd7))
            return at;
        ++at;
    }
}

qint64 JpegBytesToRead(CByteWindow& bytes)
{
    int scans = 0;
    qint64 at = NextJpegMarker(bytes, 2);
    while (at >= 0) {
        const unsigned char* marker = bytes.At(at, 4);
        if (!marker || marker[1] == 0xd9)
            break;
        const qint64 length = (marker[2] << 8) | marker[3];
        if (marker[1] == 0xda && ++scans > kMaxJpegScans)
            return at;
        // A scan's coded data runs on to the next marker, as may bytes a
        // writer left between segments.
        at = NextJpegMarker(bytes, at + 2 + length);
    }
    return bytes.Size();
}

} // namespace

qint64 PictureBytesToRead(QIODevice& device, qint64 start, EPictureFormat format)
{
    CByteWindow bytes(device, start);
    switch (format) {
    case EPictureFormat::Png:
        return PngBytesToRead(bytes);
    case EPictureFormat::Jpeg:
        return JpegBytesToRead(bytes);
    case EPictureFormat::Bmp:
    case EPictureFormat::Gif:
        break;
    }
    return bytes.Size();
}

bool PictureDataComplete(QIODevice& device, qint64 start, EPictureFormat format)
{
    switch (format) {
    case EPictureFormat::Bmp:
        return BmpComplete(device, start);
    case EPictureFormat::Gif:
        return GifComplete(device, start);
    case EPictureFormat::Png:
    case EPictureFormat::Jpeg:
        break;
    }
    return true;
}

} // namespace vorn
