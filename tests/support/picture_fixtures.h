#pragma once
// Picture files made in the test, for the readers of pictures from outside:
// real files of several formats written by Qt's writers and then given a
// header that declares a large size (the shape of the image bombs a reader
// must refuse before it decodes), a hand-written SVG and TGA, a GIF written
// here (Qt has no GIF writer), and JPEG and PNG files cut short.
#include "support/zero_png.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QtEndian>

#include <zlib.h>

#include <cstdint>
#include <random>

namespace test {

// The image in the given format (a Qt writer's name); empty when the writer
// is missing or fails. A quality of 100 makes WebP lossless.
inline QByteArray encodedPicture(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// A picture of seeded noise, so that its compressed data is not trivial.
inline QImage noisePicture(int w, int h, QImage::Format format = QImage::Format_ARGB32, unsigned seed = 7)
{
    std::mt19937 random(seed);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Smooth bands with a little noise: JPEG keeps them recognisable.
            const unsigned noise = random() & 0x0f;
            image.setPixel(x, y, qRgba((x * 3 + noise) & 0xff, (y * 5 + noise) & 0xff, (x + y) & 0xff,
                                       0xc0 + static_cast<int>(noise)));
        }
    return image.convertToFormat(format);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A TIFF (little-endian, as Qt writes it here) whose width and length tags
// say w x h; empty when they are not found.
inline QByteArray tiffDeclaring(int w, int h)
{
    QByteArray tiff = encodedPicture(noisePicture(16, 16), "tiff");
    if (tiff.size() < 8 || !tiff.startsWith("II"))
        return {};
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    if (ifd + 2 > static_cast<quint32>(tiff.size()))
        return {};
    const quint16 entries = qFromLittleEndian<quint16>(tiff.constData() + ifd);
    int patched = 0;
    for (quint16 i = 0; i < entries; ++i) {
        const quint32 at = ifd + 2 + 12u * i;
        if (at + 12 > static_cast<quint32>(tiff.size()))
            return {};
        const quint16 tag = qFromLittleEndian<quint16>(tiff.constData() + at);
        const quint16 type = qFromLittleEndian<quint16>(tiff.constData() + at + 2);
        if (tag != 256 && tag != 257)
            continue;
        const int value = tag == 256 ? w : h;
        if (type == 3)
            qToLittleEndian<quint16>(static_cast<quint16>(value), tiff.data() + at + 8);
        else
            qToLittleEndian<quint32>(static_cast<quint32>(value), tiff.data() + at + 8);
        ++patched;
    }
    return patched == 2 ? tiff : QByteArray();
}

// A lossless WebP whose header says w x h (each at most 16384); empty when
// the writer is missing.
inline QByteArray webpDeclaring(int w, int h)
{
    QByteArray webp = encodedPicture(noisePicture(16, 16), "webp", 100);
    // RIFF header, "VP8L", its size, the signature byte 0x2f, then 14 bits of
    // width - 1, 14 of height - 1, the alpha bit and 3 bits of version.
    if (webp.size() < 25 || webp.mid(12, 4) != "VP8L" || static_cast<unsigned char>(webp[20]) != 0x2f)
        return {};
    quint32 bits = qFromLittleEndian<quint32>(webp.constData() + 21);
    bits = (bits & 0xf0000000u) | static_cast<quint32>(w - 1) | (static_cast<quint32>(h - 1) << 14);
    qToLittleEndian<quint32>(bits, webp.data() + 21);
    return webp;
}

// An uncompressed 32-bit TGA with its footer, declaring w x h and holding a
// few pixels.
inline QByteArray tgaDeclaring(int w, int h)
{
    QByteArray tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    qToLittleEndian<quint16>(static_cast<quint16>(w), tga.data() + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(h), tga.data() + 14);
    tga[16] = 32;
    tga[17] = 8;
    tga += QByteArray(4096, '\x7f');
    tga += QByteArray(8, '\0');
    tga += QByteArray("TRUEVISION-XFILE.", 17);
    tga += '\0';
    return tga;
}

inline QByteArray svgDeclaring(int w, int h)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"red\"/></svg>")
        .arg(w)
        .arg(h)
        .toUtf8();
}

// A real JPEG whose frame header is made to say w x h, cut to its first
// `keep` bytes: a file of a few hundred bytes declaring a huge picture whose
// data ends at once. Empty when there is no frame header to patch.
inline QByteArray cutJpegDeclaring(int w, int h, int keep)
{
    QByteArray jpeg = encodedPicture(noisePicture(64, 64, QImage::Format_RGB32), "jpeg", 90);
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0 || frame + 9 > jpeg.size())
        return {};
    // Marker, length (2), precision (1), height (2), width (2).
    qToBigEndian<quint16>(static_cast<quint16>(h), jpeg.data() + frame + 5);
    qToBigEndian<quint16>(static_cast<quint16>(w), jpeg.data() + frame + 7);
    return jpeg.left(keep);
}

// A PNG of zeros whose header declares w x h (RGBA, or the given depth and
// colour type) but whose pixel data holds only `rows` rows: the header of a
// large picture without the minutes it takes to compress the whole of it.
inline QByteArray pngDeclaring(int w, int h, int rows, int bitDepth = 8, int colourType = 6)
{
    QByteArray png = zeroPng(w, rows, bitDepth, colourType);
    if (png.size() < 33)
        return {};
    // Signature (8), IHDR length (4) and type (4), width (4), height (4) ...,
    // the CRC over type and data at 29.
    qToBigEndian<quint32>(static_cast<quint32>(h), png.data() + 20);
    const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    qToBigEndian<quint32>(static_cast<quint32>(crc), png.data() + 29);
    return png;
}

// A GIF of the picture's colours quantised to 6 x 6 x 6 levels (the
// picture must be opaque), LZW-coded with 9-bit codes and a clear code
// before the table would grow: valid for every decoder, if not small.
inline QByteArray gifOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QByteArray gif("GIF89a");
    const auto le16 = [&gif](int v) {
        gif += static_cast<char>(v & 0xff);
        gif += static_cast<char>((v >> 8) & 0xff);
    };
    le16(image.width());
    le16(image.height());
    gif += '\xf7'; // global table of 256 entries
    gif += '\0';
    gif += '\0';
    for (int i = 0; i < 256; ++i) {
        const int level[3] = {i / 36 % 6, i / 6 % 6, i % 6};
        for (const int l : level)
            gif += static_cast<char>(i < 216 ? l * 51 : 0);
    }
    gif += ',';
    le16(0);
    le16(0);
    le16(image.width());
    le16(image.height());
    gif += '\0';
    gif += '\x08'; // minimum code size
    QByteArray data;
    std::uint32_t pending = 0;
    int pendingBits = 0;
    const auto put = [&](int code) {
        pending |= static_cast<std::uint32_t>(code) << pendingBits;
        for (pendingBits += 9; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            data += static_cast<char>(pending & 0xff);
    };
    int sinceClear = 0;
    put(256);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            put((qRed(c) + 25) / 51 * 36 + (qGreen(c) + 25) / 51 * 6 + (qBlue(c) + 25) / 51);
            if (++sinceClear == 254) {
                put(256);
                sinceClear = 0;
            }
        }
    put(257);
    if (pendingBits > 0)
        data += static_cast<char>(pending & 0xff);
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif += static_cast<char>(block.size());
        gif += block;
    }
    gif += '\0';
    gif += ';';
    return gif;
}

} // namespace test
