/*
 * Checks the conversions between the engine's images and QImage at 32, 8 and 1 bit, and the
 * reading and writing of picture files built on them. Small pixel formulas fill a source, and the
 * same formulas or Qt's own accessors give the expected result. Outgoing masks and bitmaps are
 * inverted; an incoming mask is inverted back, while bitmap indices are taken as they stand.
 * Conversions that cannot be done must leave their target as it was, which the tests check with
 * prefilled images. The file tests work in temporary folders and hold a failed save to the same
 * rule.
 */
#include "engine/image/qt_image_exchange.h"

#include "engine/image/picture_file.h"
#include "engine/image/image_view.h"
#include "engine/support/pixel_values.h"
#include "platform/process_signals.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorn {
namespace qt_image_exchange_test {

// Gives each channel its own pattern: Word(3, 2) is 0x853c3c01. Only alpha is masked, so x must
// stay below 13 and y below 9, or a product would spill into the next channel.
TBpp32 Word(int x, int y)
{
    return static_cast<TBpp32>((x * 37 + y * 11) & 0xff) << 24 | static_cast<TBpp32>(x * 20) << 16
         | static_cast<TBpp32>(y * 30) << 8 | static_cast<TBpp32>(x ^ y);
}

// Wraps at 256, and neighbouring rows are 53 apart, so a shifted row or column gives other values:
// MaskValue(1, 1) is 60.
TBpp8 MaskValue(int x, int y)
{
    return static_cast<TBpp8>((x * 7 + y * 53) & 0xff);
}

// Column 12 is always set. In the 13-pixel rows used below it is the last one, right beside the
// unused bits of the second byte.
int Bit(int x, int y)
{
    return ((x * 3 + y) % 5 == 0 || x == 12) ? 1 : 0;
}

TEST(QtImageExchange_Resolution, DotsPerMetreRoundedOrLeft)
{
    struct Case {
        double dpi;
        int expected;
    };
    // An inch is 0.0254 m: 600 / 0.0254 = 23622.05 rounds down, 72 gives 2834.65 and rounds up to
    // 2835. Zero and negative values keep what the image already had.
    for (const Case& c : {Case{600, 23622}, Case{72, 2835}, Case{350, 13780}, Case{0, 1234}, Case{-5, 1234}}) {
        QImage q(1, 1, QImage::Format_ARGB32);
        q.setDotsPerMeterX(1234);
        q.setDotsPerMeterY(1234);
        SetQImageResolution(q, c.dpi);
        EXPECT_EQ(q.dotsPerMeterX(), c.expected) << c.dpi;
        EXPECT_EQ(q.dotsPerMeterY(), c.expected) << c.dpi;
    }
}

TEST(QtImageExchange_Image32, RoundTripAndSizeMismatch)
{
    CImage32 image(9, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            image.SetPixel(x, y, Word(x, y));

    QImage q(9, 5, QImage::Format_ARGB32);
    ImageToQImage(image, q, 600);
    EXPECT_EQ(q.dotsPerMeterX(), 23622);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(q.pixel(x, y), Word(x, y));

    // Another format gets the words as setPixel stores them.
    QImage rgb(9, 5, QImage::Format_RGB32);
    // RGB32 has no alpha of its own and reads as opaque, so Word(3, 2) comes back as 0xff3c3c01. A
    // dpi of 0 leaves the resolution alone.
    ImageToQImage(image, rgb, 0);
    EXPECT_EQ(rgb.pixel(3, 2), Word(3, 2) | 0xff000000u);

    // Starts at another size, so the conversion has to resize it. The view and the plain image
    // must both take the same words.
    CImageView back(2, 2);
    ASSERT_TRUE(QImageToImage(q, back));
    ASSERT_EQ(back.width, 9);
    ASSERT_EQ(back.height, 5);
    CImage32 plain;
    ASSERT_TRUE(QImageToImage(q, plain));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            ASSERT_EQ(back.GetPixel(x, y), Word(x, y));
            ASSERT_EQ(plain.GetPixel(x, y), Word(x, y));
        }

    // One column too narrow: neither pixels nor resolution may be written, so both are given
    // recognisable values first.
    QImage narrower(8, 5, QImage::Format_ARGB32);
    narrower.fill(0x11223344u);
    narrower.setDotsPerMeterX(100);
    ImageToQImage(image, narrower, 600);
    EXPECT_EQ(narrower.pixel(0, 0), 0x11223344u);
    EXPECT_EQ(narrower.dotsPerMeterX(), 100);
}

TEST(QtImageExchange_Image32, EveryFormatComesInWithoutGarbage)
{
    // The red and green table must have no effect here; the index itself becomes the grey, so 0xc8
    // gives 0xffc8c8c8 although the table has just two entries.
    QImage indexed(3, 1, QImage::Format_Indexed8);
    indexed.setColorTable({0xffff0000u, 0xff00ff00u});
    std::memcpy(indexed.scanLine(0), "\x00\x01\xc8", 3);
    QImage grey(3, 1, QImage::Format_Grayscale8);
    std::memcpy(grey.scanLine(0), "\x00\x01\xc8", 3);
    QImage premultiplied(3, 1, QImage::Format_ARGB32_Premultiplied);
    // setPixel premultiplies on the way in, so the stored word differs from the one given and the
    // conversion has to divide the alpha out again.
    premultiplied.setPixel(0, 0, 0x80ff0000u);
    premultiplied.setPixel(1, 0, 0x00000000u);
    premultiplied.setPixel(2, 0, 0xff0000ffu);
    QImage mono(3, 1, QImage::Format_Mono);
    mono.setColorTable({});
    // 0xa0 begins with the bits 1, 0, 1, leftmost pixel first. Without a table, 1 is white and 0
    // is black.
    mono.scanLine(0)[0] = 0xa0;
    QImage rgb888(3, 1, QImage::Format_RGB888);
    std::memcpy(rgb888.scanLine(0), "\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9);
    QImage rgba64(3, 1, QImage::Format_RGBA64);
    rgba64.setPixel(0, 0, 0x80ff0000u);
    rgba64.setPixel(1, 0, 0xff000000u);
    rgba64.setPixel(2, 0, 0x00000000u);

    struct Case {
        const char* name;
        const QImage* q;
        TBpp32 expected[3];
    };
    for (const Case& c : {Case{"indexed table ignored", &indexed, {0xff000000u, 0xff010101u, 0xffc8c8c8u}},
                          Case{"grey", &grey, {0xff000000u, 0xff010101u, 0xffc8c8c8u}},
                          Case{"premultiplied", &premultiplied, {0x80ff0000u, 0x00000000u, 0xff0000ffu}},
                          Case{"mono without table", &mono, {0xffffffffu, 0xff000000u, 0xffffffffu}},
                          Case{"rgb888", &rgb888, {0xff102030u, 0xff405060u, 0xff708090u}},
                          Case{"rgba64", &rgba64, {0x80ff0000u, 0xff000000u, 0x00000000u}}}) {
        CImage32 image(5, 5);
        // A value found in none of the expected results, so a pixel the conversion skipped would
        // show.
        image.Fill(0x12345678u);
        ASSERT_TRUE(QImageToImage(*c.q, image)) << c.name;
        ASSERT_EQ(image.width, 3) << c.name;
        ASSERT_EQ(image.height, 1) << c.name;
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.GetPixel(x, 0), c.expected[x]) << c.name << " x " << x;
    }

    CImage32 image(2, 2);
    image.Fill(7);
    // A null QImage is a failure, not an empty picture: the target keeps its size and content.
    EXPECT_FALSE(QImageToImage(QImage(), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_TRUE(image.IsUniform(7));
}

TEST(QtImageExchange_Mask, InvertedBytesBackThroughTheTable)
{
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(140, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 140; ++x)
            mask.SetPixel(x, y, MaskValue(x, y));
    // Replaces one tile written above by a uniform one, so both forms are converted. The checks
    // below therefore compare with the mask itself and not with MaskValue.
    mask.SetTileFill(1, 0, 0);

    QImage q(140, 3, QImage::Format_Indexed8);
    QVector<QRgb> greys(256);
    for (int i = 0; i < 256; ++i)
        greys[i] = 0xff000000u + static_cast<QRgb>(i) * 0x010101u;
    q.setColorTable(greys);
    MaskToQImage(mask, q, 600);
    EXPECT_EQ(q.dotsPerMeterY(), 23622);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 140; ++x)
            ASSERT_EQ(q.pixelIndex(x, y), 255 - mask.GetPixel(x, y));

    QImage indexed(140, 3, QImage::Format_Indexed8);
    indexed.setColorTable(greys);
    MaskToQImageIndexed(mask, indexed, 0);
    // Rows of 140 one-byte pixels are already a multiple of four, so they have no padding and the
    // whole buffers can be compared.
    EXPECT_EQ(std::memcmp(indexed.constBits(), q.constBits(), static_cast<std::size_t>(q.sizeInBytes())), 0);

    CImage8 back;
    // The grey table gives each index its own value as luminance, so the way back is 255 - (255 -
    // v) = v.
    ASSERT_TRUE(QImageToMask(q, back));
    ASSERT_EQ(back.width, 140);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 140; ++x)
            ASSERT_EQ(back.GetPixel(x, y), mask.GetPixel(x, y));

    // A row of another depth is never written byte-wise past its end.
    QImage mono(140, 3, QImage::Format_Mono);
    // A Mono row of 140 pixels takes 20 bytes, so 140 mask bytes would run over it. Pixel 0 of the
    // mask is 0 and would go out as 255, so an index still at 0 shows that the row was not
    // written.
    mono.fill(0);
    MaskToQImage(mask, mono, 0);
    EXPECT_EQ(mono.pixelIndex(0, 0), 0);
}

TEST(QtImageExchange_Mask, ForeignTablesAndFormats)
{
    QImage q(4, 1, QImage::Format_Indexed8);
    // Unlike the 32-bit conversion, this one looks indices up in the table and uses the luminance
    // of the colour found there. Index 0xc8 has no entry and must give 0.
    q.setColorTable({0xffff0000u, 0xff00ff00u, 0xff0000ffu});
    std::memcpy(q.scanLine(0), "\x00\x01\x02\xc8", 4);
    CImage8 mask;
    ASSERT_TRUE(QImageToMask(q, mask));
    const TBpp32 red = 0xffff0000u, green = 0xff00ff00u, blue = 0xff0000ffu;
    // Luminance reads single bytes; on a little-endian machine a colour word lies in memory as
    // blue, green, red, alpha.
    const auto bgr = [](const TBpp32& w) { return reinterpret_cast<const std::uint8_t*>(&w); };
    EXPECT_EQ(mask.GetPixel(0, 0), 255 - Luminance(bgr(red)));
    EXPECT_EQ(mask.GetPixel(1, 0), 255 - Luminance(bgr(green)));
    EXPECT_EQ(mask.GetPixel(2, 0), 255 - Luminance(bgr(blue)));
    EXPECT_EQ(mask.GetPixel(3, 0), 0) << "index past the table";

    QImage grey(2, 1, QImage::Format_Grayscale8);
    std::memcpy(grey.scanLine(0), "\x00\x50", 2);
    ASSERT_TRUE(QImageToMask(grey, mask));
    EXPECT_EQ(mask.GetPixel(0, 0), 255);
    EXPECT_EQ(mask.GetPixel(1, 0), 255 - 0x50);

    CImage8 untouched(3, 3);
    ASSERT_TRUE(untouched.Fill(9));
    // A 32-bit picture is refused here and not reduced to grey. The new QImage has no defined
    // pixels, which does not matter as they are not to be read.
    EXPECT_FALSE(QImageToMask(QImage(2, 2, QImage::Format_ARGB32), untouched));
    EXPECT_FALSE(QImageToMask(QImage(), untouched));
    EXPECT_EQ(untouched.width, 3);
    EXPECT_TRUE(untouched.IsUniform(9));
}

TEST(QtImageExchange_Bitmap, BitOrderAndIndicesBothWays)
{
    TiledImage1 bitmap;
    // 13 pixels need two bytes per row, the second with three spare bits.
    ASSERT_TRUE(bitmap.Resize(13, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 13; ++x)
            bitmap.SetPixel(x, y, static_cast<TBpp1>(Bit(x, y)));

    QImage q(13, 4, QImage::Format_Mono);
    q.fill(0);
    BitmapToQImage(bitmap, q, 600);
    EXPECT_EQ(q.dotsPerMeterX(), 23622);
    // MonoLSB stores the leftmost pixel in the lowest bit, the reverse of Mono. Reading through
    // pixelIndex hides that, so both images must give the same indices.
    QImage generic(13, 4, QImage::Format_MonoLSB);
    generic.fill(0);
    BitmapToQImage(bitmap, generic, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 13; ++x) {
            ASSERT_EQ(q.pixelIndex(x, y), 1 - Bit(x, y)) << x << "," << y;
            ASSERT_EQ(generic.pixelIndex(x, y), 1 - Bit(x, y)) << x << "," << y;
        }

    // Indices are read as they stand; the caller's image is not changed.
    QImage inverted = q.copy();
    // Going out, a set pixel became index 0. Coming in, index 1 is a set pixel, so the picture has
    // to be inverted once to return the original bits.
    inverted.invertPixels();
    const QImage before = inverted.copy();
    CImage1 back;
    ASSERT_TRUE(QImageToBitmap(inverted, back));
    EXPECT_EQ(std::memcmp(before.constBits(), inverted.constBits(), static_cast<std::size_t>(before.sizeInBytes())), 0);
    ASSERT_EQ(back.width, 13);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(back.GetPixel(x, y), Bit(x, y)) << x << "," << y;
}

TEST(QtImageExchange_Bitmap, ForeignFormatsAndSpareBits)
{
    QImage mono(10, 1, QImage::Format_Mono);
    mono.setColorTable({});
    // The highest bit is the leftmost pixel in this format, and index 1 is a set pixel with or
    // without a table.
    mono.scanLine(0)[0] = 0x80;
    mono.scanLine(0)[1] = 0x00;
    CImage1 bitmap;
    ASSERT_TRUE(QImageToBitmap(mono, bitmap));
    EXPECT_EQ(bitmap.GetPixel(0, 0), 1);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0);

    QImage lsb(10, 1, QImage::Format_MonoLSB);
    // The lowest bit is pixel 0 here. Read in the order of Mono it would be pixel 7, so that one
    // is checked as well.
    lsb.scanLine(0)[0] = 0x01;
    lsb.scanLine(0)[1] = 0x00;
    ASSERT_TRUE(QImageToBitmap(lsb, bitmap));
    EXPECT_EQ(bitmap.GetPixel(0, 0), 1);
    EXPECT_EQ(bitmap.GetPixel(7, 0), 0);

    // Qt's threshold conversion gives black index 1.
    QImage colour(3, 1, QImage::Format_ARGB32);
    colour.setPixel(0, 0, 0xff000000u);
    colour.setPixel(1, 0, 0xffffffffu);
    colour.setPixel(2, 0, 0xff101010u);
    ASSERT_TRUE(QImageToBitmap(colour, bitmap));
    EXPECT_EQ(bitmap.GetPixel(0, 0), 1);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0);
    EXPECT_EQ(bitmap.GetPixel(2, 0), 1);

    // Padding bits of Qt's rows never reach the whole-byte tests.
    for (const uchar padding : {uchar{0x00}, uchar{0xff}}) {
        // Five pixels of the second byte are in use, the bits 0xf8; the other three, 0x07, are
        // padding. Each padding value is tried with all pixels set and with none, because a
        // leftover bit could make a clear row look inked or a full one look broken.
        QImage ones(13, 2, QImage::Format_Mono);
        std::memset(ones.bits(), 0xff, static_cast<std::size_t>(ones.sizeInBytes()));
        for (int y = 0; y < 2; ++y)
            ones.scanLine(y)[1] = static_cast<uchar>(0xf8 | (padding & 0x07));
        ASSERT_TRUE(QImageToBitmap(ones, bitmap));
        EXPECT_TRUE(bitmap.IsUniform(1)) << int(padding);
        ones.fill(0);
        for (int y = 0; y < 2; ++y)
            ones.scanLine(y)[1] = static_cast<uchar>(padding & 0x07);
        ASSERT_TRUE(QImageToBitmap(ones, bitmap));
        EXPECT_TRUE(bitmap.IsClear()) << int(padding);
    }

    CImage1 untouched(4, 4);
    ASSERT_TRUE(untouched.Fill(1));
    EXPECT_FALSE(QImageToBitmap(QImage(), untouched));
    EXPECT_TRUE(untouched.IsUniform(1));
}

TEST(QtImageExchange_Files, UnreadableFileFailsAndPngKeepsResolution)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("broken.png"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Begins with the proper PNG signature, so the failure has to come from what follows it.
        file.write("\x89PNG\r\n\x1a\n not really a picture");
    }
    CImage32 image(3, 2);
    image.Fill(5);
    EXPECT_EQ(ReadPictureImage(garbage, image), EPictureRead::Unreadable);
    EXPECT_EQ(ReadPictureImage(dir.filePath(QStringLiteral("missing.png")), image), EPictureRead::Unreadable);
    EXPECT_EQ(image.width, 3);
    EXPECT_TRUE(image.IsUniform(5));

    CImage32 source(4, 3);
    // Made opaque, so the comparison does not depend on how transparency is read back.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            source.SetPixel(x, y, Word(x, y) | 0xff000000u);
    QImage q(4, 3, QImage::Format_ARGB32);
    ImageToQImage(source, q, 600);
    const QString png = dir.filePath(QStringLiteral("saved.png"));
    ASSERT_TRUE(q.save(png));
    ASSERT_EQ(ReadPictureImage(png, image), EPictureRead::Ok);
    ASSERT_EQ(image.width, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(image.GetPixel(x, y), source.GetPixel(x, y));

    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    // The skip ends the test here. Everything above has then been checked already, so later checks
    // that do not need the tool belong before this line.
    if (identify.isEmpty())
        GTEST_SKIP() << "ImageMagick identify is not installed";
    QProcess process;
    process.start(identify, {QStringLiteral("-format"), QStringLiteral("%x %y %U"), png});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QStringList answer = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char(' '));
    ASSERT_EQ(answer.size(), 3) << answer.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(answer[2], QStringLiteral("PixelsPerCentimeter"));
    // The tool reports dots per centimetre, 236.22 for 600 dpi; times 100 and rounded, this is the
    // 23622 per metre set above.
    EXPECT_EQ(std::lround(answer[0].toDouble() * 100), 23622);
    EXPECT_EQ(std::lround(answer[1].toDouble() * 100), 23622);
}

// A file that cannot be opened gives the same empty result as an empty one, so callers have to
// rule that out before comparing.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(QtImageExchange_Files, PngReplacesTheOldFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    CImage32 small(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            small.SetPixel(x, y, Word(x, y));
    ASSERT_TRUE(WriteImagePng(small, path, 72));
    const QImage written(path);
    ASSERT_EQ(written.size(), QSize(4, 3));
    EXPECT_EQ(written.dotsPerMeterX(), DotsPerMetre(72));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(written.pixel(x, y), Word(x, y)) << x << "," << y;
    // The later comparisons rest on these bytes. Were they empty, a lost file would compare equal
    // to them.
    const QByteArray old = FileBytes(path);
    ASSERT_FALSE(old.isEmpty());

    // Noise does not compress: its PNG is far past the limit below.
    CImage32 noise(96, 96);
    // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on every run. The raw
    // pixels are 96 * 96 * 4 = 36864 bytes, nine times the limit of 4096.
    std::uint32_t seed = 12345;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.SetPixel(x, y, seed);
        }
    struct Case {
        const char* what;
        const CImage32* image;
        QString path;
        bool limited;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A write past the limit then fails with EFBIG, as the program has it.
    SetProgramSignalDispositions();
    // Each case fails at a different place: while the data is written, because the target folder
    // does not exist, and because the target name is itself a folder.
    const Case cases[] = {
        {"write cut short", &noise, path, true},
        {"missing folder", &small, dir.filePath(QStringLiteral("gone/icon.png")), false},
        {"a folder in the way", &small, dir.filePath(QStringLiteral("folder")), false},
    };
    for (const Case& c : cases) {
        bool saved = true;
        {
            // The limit counts for the whole process, so it lives in this block only and is lifted
            // before the checks below use files or print.
            const ::test::TFileSizeLimit limit(c.limited ? 4096 : RLIM_INFINITY);
            ASSERT_TRUE(limit.active()) << c.what;
            saved = WriteImagePng(*c.image, c.path, 72);
        }
        EXPECT_FALSE(saved) << c.what;
        EXPECT_EQ(FileBytes(path), old) << c.what;
        // The old picture must be the only file there, so a failed save may not leave a temporary
        // file behind. The folder made above is not listed under QDir::Files.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("icon.png")}) << c.what;
    }
    // Signal dispositions belong to the process, so this one is put back for the tests that
    // follow.
    std::signal(SIGXFSZ, SIG_DFL);
}

}  // namespace qt_image_exchange_test
} // namespace vorn
