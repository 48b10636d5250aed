// The row kernels of the engine-to-Qt writers, against QImage::setPixel on
// random pictures: every format the export, the clipboard and the previews
// write, opaque (a picture over its background) and with random alpha
// (a transparent one), sizes across and inside tile edges, and targets larger
// than the picture (only the covered part is written).
#include "engine/image/qt_image_exchange.h"

#include <QImage>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace vorn {
namespace qt_image_rows_test {

// Out-of-table indices make setPixel warn once per pixel; the reference path
// is allowed to skip them quietly.
class QuietQtMessages {
public:
    QuietQtMessages() : previous_(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~QuietQtMessages() { qInstallMessageHandler(previous_); }
    QuietQtMessages(const QuietQtMessages&) = delete;
    QuietQtMessages& operator=(const QuietQtMessages&) = delete;

private:
    QtMessageHandler previous_;
};

struct Size {
    int w;
    int h;
};

// Picture sizes and the extra columns and rows of the target.
constexpr Size kSizes[] = {{1, 1}, {13, 3}, {300, 140}, {517, 9}};
constexpr Size kExtras[] = {{0, 0}, {5, 2}};

// Random bytes in the whole target, so that a kernel writing where setPixel
// does not (padding, uncovered pixels, skipped indices) shows.
QImage RandomTarget(int w, int h, QImage::Format format, std::mt19937& random)
{
    QImage q(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < q.bytesPerLine(); ++i)
            q.scanLine(y)[i] = static_cast<uchar>(random());
    return q;
}

void ExpectSameBytes(const QImage& made, const QImage& reference, const char* what)
{
    ASSERT_EQ(made.sizeInBytes(), reference.sizeInBytes()) << what;
    for (int y = 0; y < made.height(); ++y)
        ASSERT_EQ(std::memcmp(made.constScanLine(y), reference.constScanLine(y),
                              static_cast<std::size_t>(made.bytesPerLine())),
                  0)
            << what << " row " << y;
}

// A tiled picture with one absent tile kept at a fill value when it has more
// than one tile.
void RandomPicture(TiledImage32& picture, Size size, bool opaque, std::mt19937& random)
{
    ASSERT_TRUE(picture.Resize(size.w, size.h));
    for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x) {
            const TBpp32 word = static_cast<TBpp32>(random());
            picture.SetPixel(x, y, opaque ? (word | 0xff000000u) : word);
        }
    if (picture.tilesAcross > 1)
        picture.SetTileFill(1, 0, opaque ? 0xff336699u : 0x40336699u);
}

TEST(QtImageRows, WordsAsSetPixelStoresThemInEveryFormat)
{
    const QImage::Format formats[] = {QImage::Format_ARGB32,  QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGB32,   QImage::Format_RGB888,
                                      QImage::Format_RGBA8888, QImage::Format_RGBA8888_Premultiplied,
                                      QImage::Format_RGBX8888};
    std::mt19937 random(11);
    for (const Size size : kSizes)
        for (const bool opaque : {true, false})
            for (const QImage::Format format : formats)
                for (const Size extra : kExtras) {
                    TiledImage32 picture;
                    RandomPicture(picture, size, opaque, random);
                    QImage made = RandomTarget(size.w + extra.w, size.h + extra.h, format, random);
                    QImage reference = made.copy();
                    TiledImageToQImage(picture, made, 0);
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x)
                            reference.setPixel(x, y, picture.GetPixel(x, y));
                    SCOPED_TRACE(testing::Message() << "format " << format << " size " << size.w << "x" << size.h
                                                    << " extra " << extra.w << " opaque " << opaque);
                    ExpectSameBytes(made, reference, "tiled");

                    if (extra.w || extra.h)
                        continue;
                    CImage32 plain(size.w, size.h);
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x)
                            plain.SetPixel(x, y, picture.GetPixel(x, y));
                    QImage fromPlain = RandomTarget(size.w, size.h, format, random);
                    ImageToQImage(plain, fromPlain, 0);
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x)
                            ASSERT_EQ(fromPlain.pixel(x, y), reference.pixel(x, y)) << "plain " << x << "," << y;
                }
}

TEST(QtImageRows, GreyIndicesAsSetPixelStoresThem)
{
    const QuietQtMessages quiet;
    std::mt19937 random(12);
    // A full grey table, and a short one whose missing indices stay unwritten.
    for (const int colours : {256, 250})
        for (const Size size : kSizes)
            for (const Size extra : kExtras) {
                TiledImage8 mask;
                ASSERT_TRUE(mask.Resize(size.w, size.h));
                for (int y = 0; y < size.h; ++y)
                    for (int x = 0; x < size.w; ++x)
                        mask.SetPixel(x, y, static_cast<TBpp8>(random()));
                QImage made = RandomTarget(size.w + extra.w, size.h + extra.h, QImage::Format_Indexed8, random);
                made.setColorCount(colours);
                QImage reference = made.copy();
                MaskToQImageIndexed(mask, made, 0);
                for (int y = 0; y < size.h; ++y)
                    for (int x = 0; x < size.w; ++x)
                        reference.setPixel(x, y, 255u - mask.GetPixel(x, y));
                SCOPED_TRACE(testing::Message() << "colours " << colours << " size " << size.w << "x" << size.h
                                                << " extra " << extra.w);
                ExpectSameBytes(made, reference, "indexed");
            }
}

TEST(QtImageRows, BitsAsSetPixelStoresThemInBothBitOrders)
{
    std::mt19937 random(13);
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_MonoLSB})
        for (const Size size : kSizes)
            for (const Size extra : {Size{0, 0}, Size{5, 2}, Size{11, 0}}) {
                TiledImage1 bitmap;
                ASSERT_TRUE(bitmap.Resize(size.w, size.h));
                for (int y = 0; y < size.h; ++y)
                    for (int x = 0; x < size.w; ++x)
                        bitmap.SetPixel(x, y, static_cast<TBpp1>(random() & 1u));
                QImage made = RandomTarget(size.w + extra.w, size.h + extra.h, format, random);
                made.setColorTable({0xff000000u, 0xffffffffu});
                QImage reference = made.copy();
                BitmapToQImage(bitmap, made, 0);
                for (int y = 0; y < size.h; ++y)
                    for (int x = 0; x < size.w; ++x)
                        reference.setPixel(x, y, 1u - bitmap.GetPixel(x, y));
                SCOPED_TRACE(testing::Message() << "format " << format << " size " << size.w << "x" << size.h
                                                << " extra " << extra.w);
                ExpectSameBytes(made, reference, "mono");
            }
}

} // namespace qt_image_rows_test
} // namespace vorn
