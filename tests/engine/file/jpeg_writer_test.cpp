/*
 * Checks the JPEG writer against Qt's own encoder and against refusals. A seeded picture goes
 * through WriteJpegPicture into a byte vector and through QImage and QImageWriter into a
 * QByteArray, and the two files must match byte for byte. The failure test feeds pictures that
 * cannot be stored and sinks that return false part of the way through.
 */
#include "engine/file/jpeg_writer.h"

#include "engine/image/qt_image_exchange.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace vorn {
namespace jpeg_writer_test {

// Smooth areas, edges and noise, alpha included (which the file drops).
void RandomPicture(TiledImage32& picture, int w, int h, std::mt19937& random)
{
    // An ASSERT in a helper leaves just the helper, so a failed Resize is recorded but does not
    // stop the calling test.
    ASSERT_TRUE(picture.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red climbs by 3 per column and green by 2 per row, wrapping at 256: x = 100 gives
            // 300 & 0xff = 44.
            const TBpp32 smooth = static_cast<TBpp32>((x * 3) & 0xff) << 16 | static_cast<TBpp32>((y * 2) & 0xff) << 8;
            // Cells of 17 x 13 pixels are noise where the sum of their indices divides by 3, so
            // the 1 x 1 picture is one noise pixel.
            picture.SetPixel(x, y, (x / 17 + y / 13) % 3 ? smooth | (random() & 0xff000000u) : static_cast<TBpp32>(random()));
        }
    if (picture.tilesAcross > 1)
        picture.SetTileFill(1, 0, 0x80336699u);
}

QByteArray QtJpeg(const TiledImage32& picture, int quality, int dotsPerMetre)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    TiledImageToQImage(picture, image, 0);
    if (dotsPerMetre > 0) {
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
    }
    QByteArray file;
    QBuffer buffer(&file);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return file;
}

// The same file as Qt's writer makes of the same pixels: every quality
// class, resolutions that round to inches and to centimetres, sizes that
// leave partial blocks.
TEST(JpegWriter, TheFileQtWritesForTheSamePixels)
{
    struct Size {
        int w;
        int h;
    };
    std::mt19937 random(21);
    // One generator runs through the whole loop, so a case's pixels depend on the cases before it.
    for (const Size size : {Size{1, 1}, Size{13, 7}, Size{301, 203}})
        for (const int quality : {-1, 0, 10, 90, 100, 150})
            for (const int dotsPerMetre : {23622, 2835, 5000, 0}) {
                SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " quality " << quality << " dpm "
                                                << dotsPerMetre);
                TiledImage32 picture;
                RandomPicture(picture, size.w, size.h, random);
                TJpegWriteOptions options;
                options.quality = quality;
                // Qt's default resolution stands for "none given" on its side.
                options.dotsPerMetre = dotsPerMetre > 0 ? dotsPerMetre : QImage(1, 1, QImage::Format_RGB888).dotsPerMeterX();
                std::vector<std::uint8_t> ours;
                ASSERT_TRUE(WriteJpegPicture(picture, options, [&ours](const std::uint8_t* data, std::size_t n) {
                    ours.insert(ours.end(), data, data + n);
                    return true;
                }));
                const QByteArray theirs = QtJpeg(picture, quality, dotsPerMetre);
                // Sizes must agree first, since memcmp reads ours.size() bytes from both buffers.
                ASSERT_EQ(ours.size(), static_cast<std::size_t>(theirs.size()));
                EXPECT_EQ(std::memcmp(ours.data(), theirs.constData(), ours.size()), 0);
            }
}

TEST(JpegWriter, FailuresAreReported)
{
    TiledImage32 empty;
    const auto ignore = [](const std::uint8_t*, std::size_t) { return true; };
    EXPECT_FALSE(WriteJpegPicture(empty, TJpegWriteOptions(), ignore));
    TiledImage32 huge;
    // JPEG stores each side in 16 bits, so 70000 columns cannot be expressed.
    ASSERT_TRUE(huge.Resize(70000, 1));
    EXPECT_FALSE(WriteJpegPicture(huge, TJpegWriteOptions(), ignore));

    std::mt19937 random(22);
    TiledImage32 picture;
    RandomPicture(picture, 900, 700, random);
    for (const int failAt : {1, 3}) {
        int calls = 0;
        EXPECT_FALSE(WriteJpegPicture(picture, TJpegWriteOptions(), [&calls, failAt](const std::uint8_t*, std::size_t) {
            return ++calls != failAt;
        })) << failAt;
        // An equal count shows that the writer stops calling the sink after its first false.
        EXPECT_EQ(calls, failAt);
    }
}

} // namespace jpeg_writer_test
} // namespace vorn
