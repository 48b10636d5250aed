/*
 * Checks two 32-bit images that Qt can draw: CImageView, whose pixels live in a QImage, and
 * CImageViewWin32, whose own buffer is also exposed as a paint device. The drawing tests fill a
 * view with position-dependent colours, draw it onto a plain background and compare the whole
 * target, so a wrong offset, size or stray pixel shows. The two differ on sizes below 1: the first
 * becomes empty, the second is raised to 1 x 1. The last tests cover filling an image from a
 * picture file or a captured picture.
 */
#include "engine/image/image_view.h"
#include "engine/image/image_view_win32.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace image_view_test {

constexpr QRgb kBackground = 0xff123456u;

// Red holds x x 20, green y x 20 and blue x + y, so (3, 2) is 0xff3c2805. In the 8 x 8 views drawn
// here no channel overflows, and no two pixels are alike.
TBpp32 Numbered(int x, int y)
{
    return 0xff000000u | static_cast<TBpp32>((x * 20) << 16 | (y * 20) << 8 | (x + y));
}

template <class TView>
void FillNumbered(TView& view)
{
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            view.SetPixel(x, y, Numbered(x, y));
}

QImage Target(int w, int h)
{
    QImage target(w, h, QImage::Format_ARGB32);
    target.fill(kBackground);
    return target;
}

// Every pixel of the target inside (x, y, w, h) shows the numbered source
// pixel shifted by (sx - x, sy - y); every other one the background.
void ExpectDrawn(const QImage& target, int x, int y, int w, int h, int sx, int sy)
{
    for (int ty = 0; ty < target.height(); ++ty)
        for (int tx = 0; tx < target.width(); ++tx) {
            const bool inside = tx >= x && tx < x + w && ty >= y && ty < y + h;
            const QRgb expected = inside ? Numbered(tx - x + sx, ty - y + sy) : kBackground;
            ASSERT_EQ(target.pixel(tx, ty), expected) << tx << "," << ty;
        }
}

TEST(ImageView_Storage, DefaultIsEightSquareOverQImageRows)
{
    CImageView view;
    ASSERT_NE(view.Image(), nullptr);
    EXPECT_EQ(view.Image()->format(), QImage::Format_RGB32);
    EXPECT_EQ(view.width, 8);
    EXPECT_EQ(view.height, 8);
    EXPECT_EQ(view.bytesPerRow, 32);
    EXPECT_EQ(view.pixels, nullptr);
    // Pixel 7 of a row starts 7 x 4 = 28 bytes in. Since pixels is null for this class, access has
    // to go through PixelPtr.
    EXPECT_EQ(reinterpret_cast<uchar*>(view.PixelPtr(7, 7)), view.Image()->scanLine(7) + 28);
    EXPECT_EQ(view.PixelPtr(8, 0), nullptr);
    EXPECT_EQ(view.PixelPtr(0, -1), nullptr);
    EXPECT_EQ(view.ConstPixelPtr(-1, 3), nullptr);

    // Inherited operations reach the QImage's pixels through the address
    // operations.
    view.Fill(0xff102030u);
    EXPECT_TRUE(view.FillRect(2, 3, 2, 1, 0xffa0b0c0u));
    EXPECT_EQ(view.Image()->pixel(0, 0), 0xff102030u);
    EXPECT_EQ(view.Image()->pixel(3, 3), 0xffa0b0c0u);
    EXPECT_EQ(view.GetPixel(2, 3), 0xffa0b0c0u);
    EXPECT_FALSE(view.IsUniform(0xff102030u));
}

TEST(ImageView_Storage, ResizeKeepsSameSizeAndEmptiesBelowOne)
{
    CImageView view(5, 4);
    QImage* before = view.Image();
    EXPECT_TRUE(view.Resize(5, 4));
    EXPECT_EQ(view.Image(), before);

    // One side below 1 is enough to empty the view: 7 x 0 gives 0 x 0 and no QImage. Resize still
    // returns true, and Fill must cope with having no pixels.
    for (const auto& size : {std::pair{0, 0}, std::pair{0, -3}, std::pair{7, 0}, std::pair{-1, 5}}) {
        EXPECT_TRUE(view.Resize(size.first, size.second));
        EXPECT_EQ(view.Image(), nullptr);
        EXPECT_EQ(view.width, 0);
        EXPECT_EQ(view.height, 0);
        EXPECT_EQ(view.PixelPtr(0, 0), nullptr);
        view.Fill(1);
        TBpp32 first = 0x12345678u;
        // With no pixels the uniform test succeeds, but there is no value to hand out, so the
        // output variable stays as it was.
        EXPECT_TRUE(view.IsUniformGet(first));
        EXPECT_EQ(first, 0x12345678u);
    }
    EXPECT_TRUE(view.Resize(3, 2));
    ASSERT_NE(view.Image(), nullptr);
    EXPECT_EQ(view.Image()->size(), QSize(3, 2));

    CImageView empty(0, 0);
    EXPECT_EQ(empty.Image(), nullptr);
    QImage target = Target(2, 2);
    QPainter painter(&target);
    empty.Draw(&painter);
    painter.end();
    EXPECT_EQ(target.pixel(0, 0), kBackground);
}

TEST(ImageView_Draw, SourceRectanglesFollowQtRules)
{
    CImageView view(8, 8);
    FillNumbered(view);
    struct Case {
        const char* name;
        int x, y, sx, sy, sw, sh;
        int drawnW, drawnH;
    };
    // A source size of -1 means up to the edge: from (5, 6) in an 8 x 8 view that leaves 3 x 2.
    for (const Case& c : {Case{"whole", 0, 0, 0, 0, -1, -1, 8, 8}, Case{"corner", 0, 0, 0, 0, 4, 4, 4, 4},
                          Case{"moved corner", 3, 2, 0, 0, 4, 4, 4, 4}, Case{"inner", 1, 1, 2, 3, 3, 2, 3, 2},
                          Case{"to the edge", 0, 0, 5, 6, -1, -1, 3, 2}}) {
        QImage target = Target(10, 10);
        QPainter painter(&target);
        view.DrawRect(&painter, c.x, c.y, c.sx, c.sy, c.sw, c.sh);
        painter.end();
        SCOPED_TRACE(c.name);
        ExpectDrawn(target, c.x, c.y, c.drawnW, c.drawnH, c.sx, c.sy);
    }

    QImage target = Target(10, 10);
    QPainter painter(&target);
    view.DrawAt(&painter, 2, 1);
    painter.end();
    ExpectDrawn(target, 2, 1, 8, 8, 0, 0);

    target = Target(10, 10);
    painter.begin(&target);
    // The rectangle serves as both source and target position, so pixels land at their own
    // coordinates. The second call has width 0 and must draw nothing.
    view.DrawRegion(&painter, TRect(1, 2, 3, 4));
    view.DrawRegion(&painter, TRect(5, 5, 0, 3));
    painter.end();
    ExpectDrawn(target, 1, 2, 3, 4, 1, 2);

    view.Draw(nullptr);
    view.DrawRegion(nullptr, TRect(0, 0, 2, 2));
}

TEST(ImageViewWin32_Storage, TopDownBufferWithPaintDevice)
{
    CImageViewWin32 view;
    EXPECT_EQ(view.width, 8);
    EXPECT_EQ(view.height, 8);
    ASSERT_NE(view.pixels, nullptr);
    EXPECT_EQ(view.PixelPtr(0, 1), view.PixelPtr(0, 0) + 8);

    // Here a size below 1 is raised to 1, so pixels and a paint device remain available.
    EXPECT_TRUE(view.Resize(0, -3));
    EXPECT_EQ(view.width, 1);
    EXPECT_EQ(view.height, 1);
    EXPECT_EQ(view.PaintDevice()->size(), QSize(1, 1));
    CImageViewWin32 small(-2, 0);
    EXPECT_EQ(small.PaintDevice()->size(), QSize(1, 1));
    EXPECT_EQ(small.PaintDevice()->constBits(), small.pixels);

    // Resizing to the current size keeps the buffer a painter may be using.
    ASSERT_TRUE(view.Resize(4, 4));
    const void* buffer = view.pixels;
    QPainter painting(view.PaintDevice());
    EXPECT_TRUE(view.Resize(4, 4));
    EXPECT_EQ(view.pixels, buffer);
    painting.fillRect(QRect(0, 0, 1, 1), QColor(0x44, 0x55, 0x66));
    painting.end();
    // The top byte is masked off, so the check concerns the colour and not the alpha the painter
    // leaves.
    EXPECT_EQ(view.GetPixel(0, 0) & 0xffffffu, 0x445566u);

    ASSERT_TRUE(view.Resize(6, 5));
    view.Fill(0);
    QPainter painter(view.PaintDevice());
    // Covers columns 1 to 3 and rows 2 to 3, so (3, 3) is the last pixel inside, while (4, 3) and
    // (1, 4) lie just outside and must stay 0.
    painter.fillRect(QRect(1, 2, 3, 2), QColor(0x11, 0x22, 0x33));
    painter.end();
    EXPECT_EQ(view.GetPixel(1, 2) & 0xffffffu, 0x112233u);
    EXPECT_EQ(view.GetPixel(3, 3) & 0xffffffu, 0x112233u);
    EXPECT_EQ(view.GetPixel(4, 3), 0u);
    EXPECT_EQ(view.GetPixel(1, 4), 0u);
}

TEST(ImageViewWin32_Draw, CopiesRectanglesAndRefusesWithoutPainter)
{
    CImageViewWin32 view(8, 8);
    FillNumbered(view);

    QImage target = Target(10, 10);
    QPainter painter(&target);
    EXPECT_TRUE(view.DrawRect(&painter, 4, 5, 2, 1, 3, 2));
    painter.end();
    ExpectDrawn(target, 4, 5, 3, 2, 2, 1);

    target = Target(10, 10);
    painter.begin(&target);
    EXPECT_TRUE(view.Draw(&painter, 1, 1));
    painter.end();
    ExpectDrawn(target, 1, 1, 8, 8, 0, 0);

    target = Target(10, 10);
    EXPECT_TRUE(view.DrawToWindowRegion(&target, TRect(2, 2, 3, 3)));
    ExpectDrawn(target, 2, 2, 3, 3, 2, 2);
    target = Target(10, 10);
    EXPECT_TRUE(view.DrawToWindowAt(&target, 2, 0));
    ExpectDrawn(target, 2, 0, 8, 8, 0, 0);
    target = Target(10, 10);
    EXPECT_TRUE(view.DrawToWindowAll(&target));
    ExpectDrawn(target, 0, 0, 8, 8, 0, 0);

    // A painter that was not begun has no device to draw on, and Draw must report that as false,
    // like a null painter.
    QPainter inactive;
    EXPECT_FALSE(view.Draw(nullptr, 0, 0));
    EXPECT_FALSE(view.Draw(&inactive, 0, 0));
    EXPECT_FALSE(view.DrawToWindowAll(nullptr));
}

TEST(ImageViewWin32_Loaders, ResourceIsStretchedAndOpaque)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, 0xffff0000u);
    source.setPixel(1, 0, 0x800000ffu);
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(source.save(path));

    CImage32 image(4, 2);
    // The file is stretched to the image's own size: each source pixel becomes a 2 x 2 block
    // without mixing, and the blue one trades its 0x80 alpha for 0xff with its colour kept.
    ASSERT_TRUE(LoadBitmapResource(image, path.toStdWString()));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.GetPixel(x, y), x < 2 ? 0xffff0000u : 0xff0000ffu) << x << "," << y;

    // A uniform 7 makes it visible if a failed load touches the image.
    image.Fill(7);
    EXPECT_FALSE(LoadBitmapResource(image, dir.filePath(QStringLiteral("missing.png")).toStdWString()));
    EXPECT_TRUE(image.IsUniform(7));
}

TEST(ImageViewWin32_Loaders, CaptureResizesAndMakesOpaque)
{
    QImage captured(3, 2, QImage::Format_ARGB32);
    // Alpha is 0 throughout the captured picture, so the 0xff expected below cannot come from it.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            captured.setPixel(x, y, Numbered(x, y) & 0x00ffffffu);

    CImageView view(1, 1);
    // The view takes the requested 4 x 3. Column 3 and row 2 have no captured pixel and become
    // opaque black.
    ASSERT_TRUE(CaptureDC(view, captured, 4, 3));
    EXPECT_EQ(view.width, 4);
    EXPECT_EQ(view.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(view.GetPixel(x, y), x < 3 && y < 2 ? Numbered(x, y) : 0xff000000u) << x << "," << y;

    CImage32 image(2, 2);
    // A null picture still counts as success and leaves the image opaque black.
    ASSERT_TRUE(CaptureDC(image, QImage(), 2, 1));
    EXPECT_TRUE(image.IsUniform(0xff000000u));
}

}  // namespace image_view_test
} // namespace vorn
