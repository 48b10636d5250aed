#include "engine/image/picture_completeness.h"

#include <QIODevice>
#include <QtEndian>

#include <cstdint>

namespace vorn {
namespace {

bool BmpComplete(QIODevice& device, qint64 start)
{
    // File header (14 bytes: "BM", size, reserved, offset of the pixels),
    // then the info header: its size, and for the 40-byte kind and later
    // width, height, planes, bits a pixel, compression.
    if (!device.seek(start))
        return true;
    const QByteArray header = device.read(34);
    if (header.size() < 34 || qFromLittleEndian<quint32>(header.constData() + 14) < 40)
        return true;
    const std::int64_t pixelsAt = qFromLittleEndian<quint32>(header.constData() + 10);
    const std::int64_t width = qFromLittleEndian<qint32>(header.constData() + 18);
    const std::int64_t height = qFromLittleEndian<qint32>(header.constData() + 22);
    const int bits = qFromLittleEndian<quint16>(header.constData() + 28);
    const quint32 compression = qFromLittleEndian<quint32>(header.constData() + 30);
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

} // namespace

qint64 PngBytesToRead(QIODevice& device, qint64 start)
{
    const qint64 whole = device.size() - start;
    // The headers are read a window at a time: a file of millions of empty
    // chunks took seconds a header at a time.
    constexpr qint64 kWindowBytes = 64 * 1024;
    QByteArray window;
    qint64 windowAt = 0;
    // The signature, then chunks: length (4, big endian, at most 2^31 - 1),
    // type (4), data, CRC (4).
    qint64 at = 8;
    while (at + 8 <= whole) {
        if (at < windowAt || at + 8 > windowAt + window.size()) {
            if (!device.seek(start + at))
                break;
            window = device.read(kWindowBytes);
            windowAt = at;
            if (window.size() < 8)
                break;
        }
        const char* header = window.constData() + (at - windowAt);
        const qint64 length = qFromBigEndian<quint32>(header);
        const QLatin1String type(header + 4, 4);
        if (type == QLatin1String("IEND"))
            break;
        if (type != QLatin1String("IDAT") && (length > 0x7fffffff || length + 4 > whole - at - 8))
            return at;
        at += 12 + length;
    }
    return whole;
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
