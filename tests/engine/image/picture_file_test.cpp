// Pictures from outside: a declared size past the limit is refused from the
// header, before any pixel is decoded (the memory high-water mark stays
// where it was); every pixel format a reader gives comes out as the words
// Qt's own whole-image conversion gives, band boundaries included; files
// without a picture to read and missing files are unreadable, never a crash
// (files cut in their pixel data are read as damaged: picture_damage_test).
#include "engine/image/picture_file.h"

#include "support/peak_memory.h"
#include "support/zero_png.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace picture_file_test {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A picture of every pixel kind with a seeded pattern, alpha included where
// the kind has it.
QImage patterned(QImage::Format format, int w, int h)
{
    std::mt19937 random(static_cast<unsigned>(format) * 7919u + static_cast<unsigned>(w));
    QImage argb(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            argb.setPixel(x, y, static_cast<QRgb>(random()));
    if (format == QImage::Format_Indexed8) {
        QImage indexed(w, h, QImage::Format_Indexed8);
        QVector<QRgb> table;
        for (int i = 0; i < 200; ++i)
            table.append(0xff000000u | static_cast<QRgb>(random()));
        indexed.setColorTable(table);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                indexed.setPixel(x, y, static_cast<uint>(random() % 200));
        return indexed;
    }
    return argb.convertToFormat(format);
}

TEST(PictureFile_Limit, ADeclaredSizePastTheLimitIsRefusedBeforeDecoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* what;
        int width, height, bitDepth, colourType, maxSide;
        EPictureRead expected;
    };
    const Case cases[] = {
        {"one-bit bomb of 50000 x 50000", 50000, 50000, 1, 0, kMaxImageSide, EPictureRead::TooLarge},
        {"wide by one pixel", kMaxImageSide + 1, 4, 8, 6, kMaxImageSide, EPictureRead::TooLarge},
        {"tall by one pixel", 4, kMaxImageSide + 1, 8, 2, kMaxImageSide, EPictureRead::TooLarge},
        {"a caller's own smaller limit", 101, 3, 8, 0, 100, EPictureRead::TooLarge},
        {"at that limit", 100, 3, 8, 0, 100, EPictureRead::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray png = ::test::zeroPng(c.width, c.height, c.bitDepth, c.colourType);
        ASSERT_FALSE(png.isEmpty());
        const QString path = writeFile(dir, QStringLiteral("bomb.png"), png);
        const long before = ::test::resetPeakResidentKb();
        const TPicture fromFile = ReadPicture(path, c.maxSide);
        const TPicture fromBytes = ReadPictureBytes(png, c.maxSide);
        if (before > 0 && c.expected == EPictureRead::TooLarge) {
            EXPECT_LT(::test::peakResidentKb() - before, 16 * 1024) << "the pixels were decoded";
        }
        for (const TPicture* picture : {&fromFile, &fromBytes}) {
            EXPECT_EQ(picture->result, c.expected);
            EXPECT_EQ(picture->width, c.width);
            EXPECT_EQ(picture->height, c.height);
            EXPECT_EQ(picture->maxSide, c.maxSide);
            EXPECT_EQ(picture->image.isNull(), c.expected != EPictureRead::Ok);
        }
        CImage32 untouched(3, 2);
        untouched.Fill(5);
        if (c.expected == EPictureRead::TooLarge) {
            EXPECT_EQ(ReadPictureImage(path, untouched, c.maxSide), EPictureRead::TooLarge);
            EXPECT_EQ(untouched.width, 3);
            EXPECT_TRUE(untouched.IsUniform(5));
        }
    }
}

// The header of an uncompressed BMP of that size and depth, with no pixels.
QByteArray bmpHeaderOnly(int width, int height, int bitCount = 32)
{
    QByteArray bmp(54, '\0');
    uchar* b = reinterpret_cast<uchar*>(bmp.data());
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(54, b + 2);
    qToLittleEndian<quint32>(54, b + 10);
    qToLittleEndian<quint32>(40, b + 14);
    qToLittleEndian<qint32>(width, b + 18);
    qToLittleEndian<qint32>(height, b + 22);
    qToLittleEndian<quint16>(1, b + 26);
    qToLittleEndian<quint16>(static_cast<quint16>(bitCount), b + 28);
    return bmp;
}

// A GIF of that screen whose one frame, of the given size (the screen's by
// default), holds no pixel codes.
QByteArray gifOfEmptyFrame(int width, int height, int frameWidth = 0, int frameHeight = 0)
{
    QByteArray gif("GIF89a");
    const auto le16 = [&gif](int v) {
        gif.append(static_cast<char>(v & 0xff));
        gif.append(static_cast<char>((v >> 8) & 0xff));
    };
    le16(width);
    le16(height);
    gif.append("\x80\x00\x00", 3);
    gif.append("\x00\x00\x00\xff\xff\xff", 6);
    gif.append(',');
    for (const int v : {0, 0, frameWidth > 0 ? frameWidth : width, frameHeight > 0 ? frameHeight : height})
        le16(v);
    gif.append("\x00\x02\x02\x4c\x01\x00;", 7);
    return gif;
}

// A picture past 64 MiB decoded, or as a whole 32-bit copy, whose bytes
// could not hold it in any encoding is not decoded: 54 bytes of BMP header
// used to make a 576 MB image and spend seconds filling and converting it,
// and a 1-bit header, decoded small, still cost that in its 32-bit copy
// when the picture was opened. Smaller pictures cut
// short still read as damaged, and a whole picture of the densest encoding
// (zero rows through deflate, about a thousand to one) still reads. A GIF
// is held to its screen, which Qt's reader decodes into, not only to the
// first frame's size it names.
TEST(PictureFile_Limit, APictureFarLargerThanItsBytesCouldHoldIsNotDecoded)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int width, height;
        EPictureRead expected;
    };
    const Case cases[] = {
        {"BMP header of 12000 x 12000 alone", bmpHeaderOnly(12000, 12000), 12000, 12000, EPictureRead::Unreadable},
        {"1-bit BMP header of 12000 x 12000 alone", bmpHeaderOnly(12000, 12000, 1), 12000, 12000,
         EPictureRead::Unreadable},
        {"zero 1-bit PNG of 12000 x 12000", ::test::zeroPng(12000, 12000, 1, 0), 12000, 12000, EPictureRead::Ok},
        {"GIF frame of 9000 x 9000 without pixel codes", gifOfEmptyFrame(9000, 9000), 9000, 9000,
         EPictureRead::Unreadable},
        {"GIF frame of 4 x 2 on a screen of 737 MB", gifOfEmptyFrame(9476, 19458, 4, 2), 9476, 19458,
         EPictureRead::TooLarge},
        {"GIF frame of 4 x 2 on a screen of 324 MB", gifOfEmptyFrame(9000, 9000, 4, 2), 9000, 9000,
         EPictureRead::Unreadable},
        {"BMP header of 2000 x 2000 alone", bmpHeaderOnly(2000, 2000), 2000, 2000, EPictureRead::Damaged},
        {"zero PNG of 4200 x 4200 RGBA", ::test::zeroPng(4200, 4200, 8, 6), 4200, 4200, EPictureRead::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        const long before = ::test::resetPeakResidentKb();
        const TPicture picture = ReadPictureBytes(c.bytes);
        EXPECT_EQ(picture.result, c.expected);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.image.isNull(), !picture.HasImage());
        if (c.expected == EPictureRead::Unreadable) {
            EXPECT_EQ(picture.readError, QImageReader::InvalidDataError);
        }
        if (before > 0 && !picture.HasImage()) {
            EXPECT_LT(::test::peakResidentKb() - before, 16 * 1024) << "the pixels were decoded";
        }
    }

    // The same screen behind a mark that is no GIF's, in a file named .gif:
    // the name does not make it a GIF (Qt's reader of the suffix used to be
    // taken without a look at the content, and filled the screen).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray notGif = gifOfEmptyFrame(9476, 19458, 4, 2);
    notGif[1] = '/';
    const QString path = writeFile(dir, QStringLiteral("screen.gif"), notGif);
    const long before = ::test::resetPeakResidentKb();
    const TPicture picture = ReadPicture(path);
    EXPECT_EQ(picture.result, EPictureRead::Unreadable);
    EXPECT_TRUE(picture.image.isNull());
    if (before > 0) {
        EXPECT_LT(::test::peakResidentKb() - before, 16 * 1024) << "the pixels were decoded";
    }
}

// A 1-bit picture within the limit as decoded may still pass it many times
// over as one whole 32-bit image: 20000 x 20000 takes 50 MB decoded and
// 1.6 GB as words. The readers that make such an image refuse it as too
// large, counting the 32-bit bytes, before they allocate them; the picture
// itself still reads (a document streams it into tiles).
TEST(PictureFile_Limit, AWholeThirtyTwoBitCopyIsHeldToTheLimitWhateverTheDecodedDepth)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* what;
        int side;
        EPictureRead expected;
    };
    const Case cases[] = {
        {"1-bit, 32-bit copy past the limit", 20000, EPictureRead::TooLarge},
        {"1-bit, 32-bit copy well within", 300, EPictureRead::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFile(dir, QStringLiteral("mono.png"), ::test::zeroPng(c.side, c.side, 1, 0));
        const TPicture decoded = ReadPicture(path);
        ASSERT_EQ(decoded.result, EPictureRead::Ok);
        EXPECT_EQ(decoded.image.format(), QImage::Format_Mono);

        TPicture held = decoded;
        HoldToImage32(held);
        EXPECT_EQ(held.result, c.expected);
        EXPECT_EQ(held.image.isNull(), c.expected != EPictureRead::Ok);
        const std::int64_t wordBytes = std::int64_t{c.side} * c.side * 4;
        EXPECT_EQ(held.bytes, c.expected == EPictureRead::Ok ? decoded.bytes : wordBytes);

        const long before = ::test::resetPeakResidentKb();
        CImage32 image(3, 2);
        image.Fill(5);
        EXPECT_EQ(PictureToImage(decoded.image, image), c.expected == EPictureRead::Ok);
        CImage32 read(3, 2);
        read.Fill(5);
        EXPECT_EQ(ReadPictureImage(path, read), c.expected);
        for (const CImage32* result : {&image, &read}) {
            if (c.expected == EPictureRead::Ok) {
                EXPECT_EQ(result->width, c.side);
                EXPECT_TRUE(result->IsUniform(0xff000000u));
            } else {
                EXPECT_EQ(result->width, 3);
                EXPECT_TRUE(result->IsUniform(5));
            }
        }
        if (before > 0 && c.expected == EPictureRead::TooLarge) {
            EXPECT_LT(::test::peakResidentKb() - before, wordBytes / 1024 / 8) << "the 32-bit copy was made";
        }
    }
}

TEST(PictureFile_Rows, EveryPixelKindGivesQtsOwnConversion)
{
    const QImage::Format formats[] = {
        QImage::Format_Mono,          QImage::Format_MonoLSB, QImage::Format_Indexed8,
        QImage::Format_Grayscale8,    QImage::Format_RGB32,   QImage::Format_ARGB32,
        QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888, QImage::Format_RGBA64,
        QImage::Format_RGB16,
    };
    // 150 rows: three bands, the last one short.
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        const QImage picture = patterned(format, 37, 150);
        ASSERT_EQ(picture.format(), format);
        const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
        CImage32 image;
        ASSERT_TRUE(PictureToImage(picture, image));
        ASSERT_EQ(image.width, 37);
        ASSERT_EQ(image.height, 150);
        int wrong = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 37; ++x)
                wrong += image.GetPixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(wrong, 0);

        // Rows asked for out of order, across bands and back.
        CPictureRows rows(picture);
        std::vector<TBpp32> row(37);
        for (const int y : {149, 0, 64, 63, 128, 1, 127}) {
            ASSERT_TRUE(rows.Read(y, row.data())) << y;
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(row[static_cast<size_t>(x)], expected.pixel(x, y)) << x << "," << y;
        }
        EXPECT_FALSE(rows.Read(150, row.data()));
        EXPECT_FALSE(rows.Read(-1, row.data()));
    }
}

TEST(PictureFile_Files, EveryReadableFormatRoundTripsAndDamagedFilesDoNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        const char* format;
        QImage::Format pixels;
    };
    const Case cases[] = {
        {"rgba.png", "PNG", QImage::Format_ARGB32}, {"palette.png", "PNG", QImage::Format_Indexed8},
        {"grey.png", "PNG", QImage::Format_Grayscale8}, {"mono.png", "PNG", QImage::Format_Mono},
        {"deep.png", "PNG", QImage::Format_RGBA64},  {"rgb.bmp", "BMP", QImage::Format_RGB32},
        {"palette.gif", "GIF", QImage::Format_Indexed8}, {"photo.jpg", "JPEG", QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!QImageWriter::supportedImageFormats().contains(QByteArray(c.format).toLower()))
            continue; // GIF has a reader only
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(patterned(c.pixels, 23, 70).save(path, c.format));
        const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
        CImage32 image;
        ASSERT_EQ(ReadPictureImage(path, image), EPictureRead::Ok);
        ASSERT_EQ(image.width, expected.width());
        ASSERT_EQ(image.height, expected.height());
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                ASSERT_EQ(image.GetPixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }

    const QByteArray good = ::test::zeroPng(40, 40, 8, 6);
    QByteArray zeroWidth = ::test::zeroPng(1, 40, 8, 6);
    zeroWidth[16 + 3] = 0; // IHDR width 1 -> 0
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"empty", QByteArray()},
        {"signature only", good.left(8)},
        {"zero width", zeroWidth},
        {"noise", QByteArray(300, '\x5a')},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        CImage32 untouched(3, 2);
        untouched.Fill(5);
        const QString path = writeFile(dir, QStringLiteral("damaged.png"), d.bytes);
        EXPECT_EQ(ReadPictureImage(path, untouched), EPictureRead::Unreadable);
        EXPECT_EQ(ReadPictureBytes(d.bytes).result, EPictureRead::Unreadable);
        EXPECT_TRUE(untouched.IsUniform(5));
        EXPECT_EQ(untouched.width, 3);
    }
    EXPECT_EQ(ReadPicture(dir.filePath(QStringLiteral("missing.png"))).result, EPictureRead::Unreadable);
}

} // namespace picture_file_test
} // namespace vorn
