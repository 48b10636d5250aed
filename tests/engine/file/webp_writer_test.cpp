#include "engine/file/webp_writer.h"

#include "engine/image/qt_image_exchange.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace webp_writer_test {

// Gradients, flat areas, hard edges and, on the larger pictures, a corner of
// noise, with the alpha the kind asks for; absent tiles keep only their fill
// value.
enum class TAlpha { kOpaque, kTranslucent, kClearAreas };

struct TPictureCase {
    const char* name;
    int w;
    int h;
    TAlpha alpha;
};

const TPictureCase kPictures[] = {
    {"opaque", 301, 203, TAlpha::kOpaque},
    {"translucent", 301, 203, TAlpha::kTranslucent},
    {"odd size", 13, 7, TAlpha::kTranslucent},
    {"1 x 1", 1, 1, TAlpha::kTranslucent},
    {"four tiles wide", 400, 3, TAlpha::kOpaque},
    {"clear areas above", 150, 201, TAlpha::kClearAreas},
};

void PaintPicture(TiledImage32& picture, const TPictureCase& c, std::mt19937& random)
{
    ASSERT_TRUE(picture.Resize(c.w, c.h));
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            TBpp32 colour = static_cast<TBpp32>((x * 3) & 0xff) << 16 | static_cast<TBpp32>((y * 2) & 0xff) << 8 |
                            static_cast<TBpp32>((x + y) & 0xff);
            if ((x / 40 + y / 30) % 4 == 1)
                colour = 0x204060u;
            if (c.w >= 100 && x < 24 && y < 24)
                colour = static_cast<TBpp32>(random()) & 0x00ffffffu;
            TBpp32 alpha = 0xff;
            if (c.alpha == TAlpha::kTranslucent)
                alpha = x % 37 < 5 ? 0 : static_cast<TBpp32>((x * 7 + y * 5) & 0xff);
            // Blocks of 8 x 8 and more wholly clear, whose colours libwebp
            // may flatten, beside translucent and opaque ones, and opaque
            // rows below.
            if (c.alpha == TAlpha::kClearAreas && y < 100)
                alpha = (x / 20 + y / 20) % 3 == 0 ? 0 : (x / 20) % 2 ? 0xff : 0x90;
            picture.SetPixel(x, y, alpha << 24 | colour);
        }
    if (c.alpha != TAlpha::kOpaque)
        picture.SetPixel(0, 0, 0x80336699u);
    if (picture.tilesAcross > 2)
        picture.SetTileFill(2, 0, c.alpha == TAlpha::kOpaque ? 0xff336699u : 0x60336699u);
}

std::vector<std::uint8_t> OurWebp(const TiledImage32& picture, int quality, bool keepAlpha, int maxWorkers = 12)
{
    TWebpWriteOptions options;
    options.quality = quality;
    options.keepAlpha = keepAlpha;
    options.maxWorkers = maxWorkers;
    std::vector<std::uint8_t> file;
    EXPECT_TRUE(WriteWebpPicture(picture, options, [&file](const std::uint8_t* data, std::size_t n) {
        file.insert(file.end(), data, data + n);
        return true;
    }));
    return file;
}

// The export's former road: the pixels in a QImage, 32-bit with alpha or
// 24-bit without, through Qt's WebP writer.
QByteArray QtWebp(const TiledImage32& picture, int quality, bool keepAlpha)
{
    QImage image(picture.width, picture.height, keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    TiledImageToQImage(picture, image, 0);
    QByteArray file;
    QBuffer buffer(&file);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return file;
}

// The same file as Qt's writer makes of the same pixels, for every kind of
// picture, quality (lossless from 100 on, Qt's default for none) and alpha
// choice; the same again on one thread.
TEST(WebpWriter, TheFileQtWritesForTheSamePixels)
{
    if (!QImageWriter::supportedImageFormats().contains("webp"))
        GTEST_SKIP() << "Qt's WebP plug-in is not installed";
    std::mt19937 random(31);
    for (const TPictureCase& c : kPictures)
        for (const int quality : {-1, 0, 50, 90, 99, 100, 150})
            for (const bool keepAlpha : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << " quality " << quality << " alpha " << keepAlpha);
                TiledImage32 picture;
                PaintPicture(picture, c, random);
                const std::vector<std::uint8_t> ours = OurWebp(picture, quality, keepAlpha);
                const QByteArray theirs = QtWebp(picture, quality, keepAlpha);
                ASSERT_EQ(ours.size(), static_cast<std::size_t>(theirs.size()));
                EXPECT_EQ(std::memcmp(ours.data(), theirs.constData(), ours.size()), 0);
                EXPECT_EQ(OurWebp(picture, quality, keepAlpha, 1), ours);
            }
}

struct TDecoded {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> rgba;
};

TDecoded DecodeWebp(const std::vector<std::uint8_t>& file)
{
    TDecoded out;
    std::uint8_t* pixels = WebPDecodeRGBA(file.data(), file.size(), &out.w, &out.h);
    if (pixels) {
        out.rgba.assign(pixels, pixels + static_cast<std::size_t>(out.w) * out.h * 4);
        WebPFree(pixels);
    }
    return out;
}

// Decoded back by libwebp. Lossless: every alpha exact (opaque when not
// kept) and every colour exact where a pixel shows (the colour under alpha 0
// is not kept, as in Qt's files). Lossy: the mean error of the alpha, and of
// the colours weighted by alpha, within the case's bound (about 1.5 times
// the error libwebp 1.2 leaves on these pictures; a channel read from the
// wrong place or a row from the wrong stride is off by tens of levels).
TEST(WebpWriter, DecodesBackToThePicture)
{
    struct TMode {
        int quality;
        double colourError; // mean per channel allowed; 0 for exact
        double alphaError;
    };
    std::mt19937 random(32);
    for (const TPictureCase& c : kPictures)
        for (const TMode mode : {TMode{100, 0, 0}, TMode{90, 7, 0.5}, TMode{30, 9, 11}})
            for (const bool keepAlpha : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << " quality " << mode.quality << " alpha " << keepAlpha);
                TiledImage32 picture;
                PaintPicture(picture, c, random);
                const TDecoded back = DecodeWebp(OurWebp(picture, mode.quality, keepAlpha));
                ASSERT_EQ(back.w, c.w);
                ASSERT_EQ(back.h, c.h);
                double colourError = 0;
                double weight = 0;
                double alphaError = 0;
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x) {
                        const TBpp32 p = picture.GetPixel(x, y);
                        const std::uint8_t* q = &back.rgba[(static_cast<std::size_t>(y) * c.w + x) * 4];
                        const int alpha = keepAlpha ? static_cast<int>(p >> 24) : 255;
                        alphaError += std::abs(q[3] - alpha);
                        for (int k = 0; k < 3; ++k) {
                            colourError += std::abs(static_cast<int>((p >> (16 - 8 * k)) & 0xff) - q[k]) * alpha;
                            weight += alpha;
                        }
                    }
                alphaError /= static_cast<double>(c.w) * c.h;
                colourError = weight > 0 ? colourError / weight : 0;
                EXPECT_LE(alphaError, mode.alphaError);
                EXPECT_LE(colourError, mode.colourError);
            }
}

TEST(WebpWriter, FailuresAreReported)
{
    const auto ignore = [](const std::uint8_t*, std::size_t) { return true; };
    TiledImage32 empty;
    EXPECT_FALSE(WriteWebpPicture(empty, TWebpWriteOptions(), ignore));
    for (const bool wide : {true, false}) {
        TiledImage32 large;
        ASSERT_TRUE(large.Resize(wide ? 16384 : 1, wide ? 1 : 16384));
        EXPECT_FALSE(WriteWebpPicture(large, TWebpWriteOptions(), ignore)) << wide;
    }
    TiledImage32 small;
    ASSERT_TRUE(small.Resize(8, 8));
    EXPECT_FALSE(WriteWebpPicture(small, TWebpWriteOptions(), TWebpSink()));

    // A sink that fails at its first or a later call ends the write, which
    // says so and calls the sink no more.
    std::mt19937 random(33);
    TiledImage32 picture;
    ASSERT_TRUE(picture.Resize(900, 700));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.SetPixel(x, y, static_cast<TBpp32>(random()));
    for (const int quality : {90, 100})
        for (const int failAt : {1, 2}) {
            TWebpWriteOptions options;
            options.quality = quality;
            options.keepAlpha = true;
            int calls = 0;
            EXPECT_FALSE(WriteWebpPicture(picture, options, [&calls, failAt](const std::uint8_t*, std::size_t) {
                return ++calls != failAt;
            })) << quality << " " << failAt;
            EXPECT_EQ(calls, failAt) << quality;
        }
}

// ImageMagick, a reader of its own, sees the same size and alpha and, for a
// lossless file, the same pixels as a PNG of the picture.
TEST(WebpWriter, ImageMagickReadsTheFile)
{
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    const QString compare = QStandardPaths::findExecutable(QStringLiteral("compare"));
    if (identify.isEmpty() || compare.isEmpty())
        GTEST_SKIP() << "ImageMagick (identify, compare) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto run = [](const QString& program, const QStringList& arguments, QString& output) {
        QProcess process;
        process.start(program, arguments);
        const bool finished = process.waitForFinished(60000);
        output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
        return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    std::mt19937 random(34);
    int n = 0;
    for (const TPictureCase& c : {kPictures[0], kPictures[1], kPictures[2]})
        for (const bool keepAlpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << " alpha " << keepAlpha);
            TiledImage32 picture;
            PaintPicture(picture, c, random);
            const QString webp = dir.filePath(QStringLiteral("%1.webp").arg(n));
            const QString png = dir.filePath(QStringLiteral("%1.png").arg(n++));
            const std::vector<std::uint8_t> bytes = OurWebp(picture, 100, keepAlpha);
            QFile file(webp);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
                      static_cast<qint64>(bytes.size()));
            file.close();
            QImage reference(c.w, c.h, keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
            TiledImageToQImage(picture, reference, 0);
            ASSERT_TRUE(reference.save(png, "PNG"));

            QString output;
            ASSERT_EQ(run(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h %A"), webp}, output), 0)
                << output.toStdString();
            const bool translucent = keepAlpha && c.alpha == TAlpha::kTranslucent;
            EXPECT_EQ(output.toStdString(), std::string("WEBP ") + std::to_string(c.w) + " " + std::to_string(c.h) +
                                                (translucent ? " True" : " False"));
            // compare exits with 0 for equal pictures, 1 for different ones.
            EXPECT_EQ(run(compare, {QStringLiteral("-metric"), QStringLiteral("AE"), webp, png,
                                    QStringLiteral("null:")},
                          output),
                      0)
                << output.toStdString();
            EXPECT_EQ(output, QStringLiteral("0"));
        }
}

} // namespace webp_writer_test
} // namespace vorn
