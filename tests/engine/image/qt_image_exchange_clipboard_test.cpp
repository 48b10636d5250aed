/*
 * Checks what goes to and comes from the system clipboard through Qt. The tests put a tiled image,
 * a QImage or raw encoded bytes there, then paste into three targets of different depth and check
 * that only the one matching the reported depth has changed. The clipboard is one state shared by
 * the whole process, so each test sets or clears it before looking. It needs a running
 * QGuiApplication. Pictures that must be refused are also watched for memory use, since a decoded
 * and then discarded one would otherwise look the same.
 */
#include "engine/image/qt_image_exchange_clipboard.h"

#include "engine/support/pixel_values.h"
#include "support/capped_child.h"
#include "support/peak_memory.h"
#include "support/picture_fixtures.h"
#include "support/zero_png.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace vorn {
namespace qt_image_exchange_clipboard_test {

// The images a paste must leave alone when it goes elsewhere.
struct PasteTargets {
    CImage32 image32{3, 3};
    CImage8 mask8{3, 3};
    CImage1 image1{3, 3};
    // Keeps -1 until a paste reports the depth it delivered, 32, 8 or 1.
    int depth = -1;

    PasteTargets()
    {
        image32.Fill(0x01020304u);
        (void)mask8.Fill(7);
        (void)image1.Fill(1);
    }
    // Size and content are both compared, so a target that was resized or partly written counts as
    // changed.
    bool Image32Untouched() const { return image32.width == 3 && image32.IsUniform(0x01020304u); }
    bool Mask8Untouched() const { return mask8.width == 3 && mask8.IsUniform(7); }
    bool Image1Untouched() const { return image1.width == 3 && image1.IsUniform(1); }
    bool Paste() { return ClipboardGetImage(image32, mask8, image1, depth); }
};

QImage ClipboardImage()
{
    return QGuiApplication::clipboard()->image(QClipboard::Clipboard);
}

TEST(QtImageClipboard_RoundTrip, ThirtyTwoBitWordsUnchanged)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(150, 130));
    // One tile is set by a single fill value and the diagonal below is written pixel by pixel, so
    // both ways of filling a tile go through the copy. Alpha runs from 0 to 0xf0: i = 16 gives
    // 0x00102030, a colour under zero alpha that premultiplying would lose.
    store.SetTileFill(1, 1, 0x80402010u);
    for (int i = 0; i < 120; ++i)
        store.SetPixel(i, i / 2, 0x10000000u * (i % 16) + static_cast<TBpp32>(i) * 0x010203u);
    ASSERT_TRUE(ClipboardSetImage32(store));
    EXPECT_TRUE(ClipboardHasImage());
    EXPECT_EQ(ClipboardImage().format(), QImage::Format_ARGB32);

    PasteTargets targets;
    ASSERT_TRUE(targets.Paste());
    EXPECT_EQ(targets.depth, 32);
    ASSERT_EQ(targets.image32.width, 150);
    ASSERT_EQ(targets.image32.height, 130);
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(targets.image32.GetPixel(x, y), store.GetPixel(x, y)) << x << "," << y;
    EXPECT_TRUE(targets.Mask8Untouched());
    EXPECT_TRUE(targets.Image1Untouched());
}

TEST(QtImageClipboard_RoundTrip, EightBitGoesOutInvertedOnGreys)
{
    TiledImage8 store;
    // With a width of 256 row 0 holds each possible value once. The next rows start at 90 and 180,
    // so a row out of place would show.
    ASSERT_TRUE(store.Resize(256, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x)
            store.SetPixel(x, y, static_cast<TBpp8>((x + y * 90) & 0xff));
    ASSERT_TRUE(ClipboardSetImage8(store));

    const QImage out = ClipboardImage();
    ASSERT_EQ(out.format(), QImage::Format_Indexed8);
    ASSERT_EQ(out.colorCount(), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(out.color(i), 0xff000000u + static_cast<QRgb>(i) * 0x010101u);
    EXPECT_EQ(out.pixelIndex(0, 0), 255) << "value 0 is white";
    EXPECT_EQ(out.pixelIndex(255, 0), 0) << "value 255 is black";
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(out.pixelIndex(x, y), 255 - store.GetPixel(x, y));

    // Pasting undoes the inversion: 90 goes out as index 165 and comes back as 255 - 165 = 90.
    PasteTargets targets;
    ASSERT_TRUE(targets.Paste());
    EXPECT_EQ(targets.depth, 8);
    ASSERT_EQ(targets.mask8.width, 256);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(targets.mask8.GetPixel(x, y), store.GetPixel(x, y));
    EXPECT_TRUE(targets.Image32Untouched());
    EXPECT_TRUE(targets.Image1Untouched());
}

TEST(QtImageClipboard_RoundTrip, OneBitComesBackAsItWent)
{
    TiledImage1 store;
    // 141 pixels are 17 full bytes and five pixels more, so the last byte of each row is only
    // partly used.
    ASSERT_TRUE(store.Resize(141, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 141; ++x)
            store.SetPixel(x, y, static_cast<TBpp1>((x * y + x / 3) % 3 == 0));
    ASSERT_TRUE(ClipboardSetImage1(store));

    const QImage out = ClipboardImage();
    ASSERT_EQ(out.format(), QImage::Format_Mono);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 141; ++x)
            ASSERT_EQ(out.pixelIndex(x, y), 1 - store.GetPixel(x, y));
    EXPECT_EQ(out.color(0), 0xff000000u) << "set pixels are black ink";

    PasteTargets targets;
    ASSERT_TRUE(targets.Paste());
    EXPECT_EQ(targets.depth, 1);
    ASSERT_EQ(targets.image1.width, 141);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 141; ++x)
            ASSERT_EQ(targets.image1.GetPixel(x, y), store.GetPixel(x, y)) << x << "," << y;
    EXPECT_TRUE(targets.Image32Untouched());
    EXPECT_TRUE(targets.Mask8Untouched());
}

// Another program offers its picture as encoded bytes (here beside the
// decoded form a platform would make of them): the bytes are read with the
// size check, so a picture declaring 50000 x 50000 pixels pastes nothing and
// is never decoded, while one within the limit pastes its own pixels.
TEST(QtImageClipboard_Foreign, EncodedPicturesAreReadWithTheSizeCheck)
{
    // The clipboard takes ownership of the QMimeData, so it is not deleted here. The small image
    // stands in for the platform's decoded form; a paste that fell back on it would come out two
    // pixels wide.
    const auto offer = [](const QByteArray& png) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png);
        data->setImageData(QImage(2, 2, QImage::Format_ARGB32));
        QGuiApplication::clipboard()->setMimeData(data);
    };
    offer(::test::zeroPng(50000, 50000));
    PasteTargets refused;
    // The reset comes right before the paste, so an earlier peak cannot hide a new one. Decoded at
    // four bytes a pixel the picture would need 10 GB, while growth of 16 MB is allowed. The check
    // is made only if the reset gave a figure.
    const long before = ::test::resetPeakResidentKb();
    EXPECT_FALSE(refused.Paste());
    if (before > 0) {
        EXPECT_LT(::test::peakResidentKb() - before, 16 * 1024) << "the picture was decoded";
    }
    EXPECT_TRUE(refused.Image32Untouched());
    EXPECT_TRUE(refused.Mask8Untouched());
    EXPECT_TRUE(refused.Image1Untouched());

    // x * 40 + y * 9 is different for all twenty pixels, as y adds at most 27, so swapped rows or
    // columns would be noticed.
    QImage picture(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, 0xff000000u | static_cast<QRgb>(x * 40 + y * 9) * 0x010301u);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    offer(png);
    PasteTargets pasted;
    ASSERT_TRUE(pasted.Paste());
    EXPECT_EQ(pasted.depth, 32);
    ASSERT_EQ(pasted.image32.width, 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pasted.image32.GetPixel(x, y), picture.pixel(x, y)) << x << "," << y;
}

// Only PNG, JPEG, BMP and GIF bytes are decoded, and only when their
// content is the format their type names: an SVG or a TIFF declaring a huge
// picture pastes nothing and is never decoded (the paste runs in a child
// whose address space is capped), nor is the platform's own decoded form of
// such bytes used (stood in for here by a small image beside them). A
// picture cut short, with no one to tell, is not pasted either; a good one
// offered beside refused ones is.
TEST(QtImageClipboard_Foreign, OnlyListedFormatsWholeAndAsTheirTypeSaysArePasted)
{
    (void)QImageReader::supportedImageFormats();
    const QByteArray good = ::test::encodedPicture(::test::noisePicture(6, 5, QImage::Format_RGB32), "png");
    const QByteArray jpeg = ::test::encodedPicture(::test::noisePicture(64, 64, QImage::Format_RGB32), "jpeg");
    // At four bytes a pixel these two would take about 4.1 GB and 1.6 GB.
    const QByteArray svg = ::test::svgDeclaring(32000, 32000);
    const QByteArray tiff = ::test::tiffDeclaring(20000, 20000);
    // Empty bytes would be refused for another reason, and the TIFF cases would then pass without
    // testing the declared size.
    ASSERT_FALSE(tiff.isEmpty());
    // The PNG said to be JPEG is a good picture, so only the mismatch of type and content can
    // refuse it. The cut JPEG still begins properly, so there it has to be the missing end.
    const struct {
        const char* what;
        QVector<QPair<QString, QByteArray>> offered;
        bool pasted;
    } cases[] = {
        {"SVG", {{QStringLiteral("image/svg+xml"), svg}}, false},
        {"SVG said to be PNG", {{QStringLiteral("image/png"), svg}}, false},
        {"TIFF", {{QStringLiteral("image/tiff"), tiff}}, false},
        {"TIFF said to be PNG", {{QStringLiteral("image/png"), tiff}}, false},
        {"PNG said to be JPEG", {{QStringLiteral("image/jpeg"), good}}, false},
        {"cut JPEG", {{QStringLiteral("image/jpeg"), jpeg.left(jpeg.size() / 2)}}, false},
        {"TIFF, then PNG", {{QStringLiteral("image/tiff"), tiff}, {QStringLiteral("image/png"), good}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* data = new QMimeData;
        for (const auto& [type, bytes] : c.offered)
            data->setData(type, bytes);
        data->setImageData(QImage(2, 2, QImage::Format_ARGB32));
        QGuiApplication::clipboard()->setMimeData(data);
        // The cap is 64 MiB. The targets live in the child, so it hands back plain numbers to be
        // checked here: whether it pasted, the width of the 32-bit target, and whether all three
        // targets were left alone. The fourth value is not used.
        const ::test::ChildRun run = ::test::runCapped(std::int64_t{64} << 20, [] {
            PasteTargets targets;
            const bool pasted = targets.Paste();
            return ::test::ChildValues{pasted ? 1 : 0, targets.image32.width,
                                     targets.Image32Untouched() && targets.Mask8Untouched() &&
                                         targets.Image1Untouched(),
                                     0};
        });
        ASSERT_TRUE(run.reported);
        EXPECT_EQ(run.values[0], c.pasted ? 1 : 0);
        EXPECT_EQ(run.values[1], c.pasted ? 6 : 3);
        EXPECT_EQ(run.values[2], c.pasted ? 0 : 1);
        if (run.peakKb >= 0) {
            EXPECT_LT(run.peakKb, 16 * 1024) << "a picture was decoded";
        }
    }
}

TEST(QtImageClipboard_Foreign, PremultipliedAndOtherDepths)
{
    QImage premultiplied(2, 1, QImage::Format_ARGB32_Premultiplied);
    // Written as raw words, because setPixel would premultiply them itself. Red 0x80 under alpha
    // 0x80 is full red once divided out: 128 * 255 / 128 = 255.
    reinterpret_cast<QRgb*>(premultiplied.scanLine(0))[0] = 0x80800000u;
    reinterpret_cast<QRgb*>(premultiplied.scanLine(0))[1] = 0x00000000u;
    QGuiApplication::clipboard()->setImage(premultiplied);
    PasteTargets targets;
    ASSERT_TRUE(targets.Paste());
    EXPECT_EQ(targets.depth, 32);
    EXPECT_EQ(targets.image32.GetPixel(0, 0), 0x80ff0000u);
    EXPECT_EQ(targets.image32.GetPixel(1, 0), 0u);

    QImage shortTable(3, 1, QImage::Format_Indexed8);
    shortTable.setColorTable({0xffff0000u, 0xffffffffu});
    // Copied in as bytes, since setPixel refuses an index beyond the table, and 0xfe is far past
    // its two entries.
    std::memcpy(shortTable.scanLine(0), "\x00\x01\xfe", 3);
    QGuiApplication::clipboard()->setImage(shortTable);
    ASSERT_TRUE(targets.Paste());
    EXPECT_EQ(targets.depth, 8);
    const TBpp32 red = 0xffff0000u;
    EXPECT_EQ(targets.mask8.GetPixel(0, 0), 255 - Luminance(reinterpret_cast<const std::uint8_t*>(&red)));
    EXPECT_EQ(targets.mask8.GetPixel(1, 0), 0);
    EXPECT_EQ(targets.mask8.GetPixel(2, 0), 0) << "index past the table";

    // A colour picture of another depth is read by luminance, not through a
    // dithered palette.
    QImage rgb888(40, 1, QImage::Format_RGB888);
    // The luminance of a grey is the grey itself, so the expected values are exact: x = 39 has 234
    // and must give 21. Dithering would miss them.
    for (int x = 0; x < 40; ++x)
        rgb888.setPixel(x, 0, 0xff000000u + static_cast<QRgb>(x * 6) * 0x010101u);
    QGuiApplication::clipboard()->setImage(rgb888);
    ASSERT_TRUE(targets.Paste());
    EXPECT_EQ(targets.depth, 8);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(targets.mask8.GetPixel(x, 0), 255 - x * 6) << x;

    QImage lsb(10, 1, QImage::Format_MonoLSB);
    lsb.setColorTable({});
    // The lowest bit is the leftmost pixel here, so 0xfe puts index 0 in pixel 0 and index 1 in
    // the seven after it. Without a colour table index 0 still comes back as a set pixel.
    lsb.scanLine(0)[0] = 0xfe;
    lsb.scanLine(0)[1] = 0xff;
    QGuiApplication::clipboard()->setImage(lsb);
    ASSERT_TRUE(targets.Paste());
    EXPECT_EQ(targets.depth, 1);
    ASSERT_EQ(targets.image1.width, 10);
    EXPECT_EQ(targets.image1.GetPixel(0, 0), 1);
    for (int x = 1; x < 10; ++x)
        EXPECT_EQ(targets.image1.GetPixel(x, 0), 0) << x;
}

TEST(QtImageClipboard_Queries, NoImageLeavesEverything)
{
    // Whatever an earlier test left on the clipboard has to go first.
    ClipboardClear();
    EXPECT_FALSE(ClipboardHasImage());
    EXPECT_FALSE(ClipboardHasText());
    PasteTargets targets;
    EXPECT_FALSE(targets.Paste());
    EXPECT_EQ(targets.depth, -1);
    EXPECT_TRUE(targets.Image32Untouched());
    EXPECT_TRUE(targets.Mask8Untouched());
    EXPECT_TRUE(targets.Image1Untouched());

    // Text makes the clipboard non-empty without offering a picture, so the paste must fail just
    // as it did on the empty one.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_TRUE(ClipboardHasText());
    EXPECT_FALSE(ClipboardHasImage());
    EXPECT_FALSE(targets.Paste());
    EXPECT_FALSE(ClipboardNoBitmap());
    EXPECT_FALSE(ClipboardNoBitmap2());

    // An image without a size is refused, and the refusal must not leave a picture on the
    // clipboard.
    TiledImage32 empty;
    EXPECT_FALSE(ClipboardSetImage32(empty));
    EXPECT_FALSE(ClipboardHasImage());
}

}  // namespace qt_image_exchange_clipboard_test
} // namespace vorn
