// Image bombs through the real main window: a PNG of a few hundred
// kilobytes that declares 50000 x 50000 pixels is refused from File > Open,
// a drop on the document area and File > Open as Layer with a message that
// names its size, before anything is decoded (the memory high-water mark
// does not move); a large picture within the limit opens without being held
// twice (its 1-bit pixels never become a second whole 32-bit copy). A
// picture too large by area, or of a format the program does not read
// under a listed suffix, is refused with its reason; a damaged one opens,
// as a document or a layer, with a word that it is damaged.
#include "canvas_window_fixture.h"

#include "support/artifacts.h"
#include "support/peak_memory.h"
#include "support/picture_fixtures.h"
#include "support/zero_png.h"

#include "engine/image/picture_file.h"
#include "ui/canvas/widget_central.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <iostream>

namespace picture_limits_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

class PictureLimitsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    // A one-bit PNG of zeros (black) declaring w x h.
    QString bomb(int w, int h)
    {
        const QString path = folder.filePath(QStringLiteral("bomb_%1x%2.png").arg(w).arg(h));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::zeroPng(w, h));
        return path;
    }

    int windowCount() const { return static_cast<int>(window->documentWindows().size()); }

    // Arms the answer to the next message box and keeps its text.
    void catchMessage(const QString& picture = QString())
    {
        said.clear();
        test::answerNextModal<QMessageBox>([this, picture](QMessageBox* box) {
            said = box->text();
            if (!picture.isEmpty())
                box->grab().save(test_support::artifactsFolder() + QLatin1Char('/') + picture);
            box->accept();
        });
    }

    void expectRefusalOf(const QString& path, long peakBefore)
    {
        EXPECT_TRUE(said.contains(QStringLiteral("50000 x 50000 pixels"))) << "said: " << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("32760 x 32760"))) << said.toStdString();
        EXPECT_TRUE(said.contains(path)) << said.toStdString();
        if (peakBefore > 0) {
            EXPECT_LT(test::peakResidentKb() - peakBefore, 64 * 1024) << "the picture was decoded";
        }
    }

    QTemporaryDir folder;
    QString said;
};

TEST_F(PictureLimitsTest, ABombIsRefusedByItsSizeFromOpenDropAndOpenAsLayer)
{
    const QString path = bomb(50000, 50000);
    ASSERT_LT(QFileInfo(path).size(), 400 * 1024);
    PathProvider provider;
    provider.path = path;
    const ScopedFileDialogProvider scoped(&provider);

    // File > Open.
    SCOPED_TRACE("File > Open");
    catchMessage(QStringLiteral("picture_refused_open.png"));
    long before = test::resetPeakResidentKb();
    window->ui->action_FileOpen->trigger();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Failed to open"))) << said.toStdString();
    expectRefusalOf(path, before);
    EXPECT_EQ(windowCount(), 0);

    // Dropped on the document area.
    SCOPED_TRACE("drop");
    catchMessage();
    before = test::resetPeakResidentKb();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Qt hands a drop only to the widget that took the drag when it entered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->central, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->central, &drop);
    expectRefusalOf(path, before);
    EXPECT_EQ(windowCount(), 0);

    // File > Open as Layer into an open document.
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const int layers = child->document()->LayerCount();
    SCOPED_TRACE("File > Open as Layer");
    catchMessage();
    before = test::resetPeakResidentKb();
    window->ui->action_FileOpenAsLayer->trigger();
    expectRefusalOf(path, before);
    EXPECT_EQ(child->document()->LayerCount(), layers);
    EXPECT_EQ(windowCount(), 1);
}

// The picture of the report: 31 KB of file, 16000 x 16000 one-bit pixels,
// 1 GB once they are 32-bit words. It opened at 4 GB; now the opening may
// add less than twice that.
TEST_F(PictureLimitsTest, ALargePictureWithinTheLimitOpensWithoutBeingHeldTwice)
{
    constexpr int kSide = 16000;
    constexpr long kDecodedKb = static_cast<long>(kSide) * kSide * 4 / 1024;
    const QString path = bomb(kSide, kSide);
    const long before = test::resetPeakResidentKb();
    QElapsedTimer clock;
    clock.start();
    WidgetChild* child = window->openDocument(path, false);
    const qint64 ms = clock.elapsed();
    ASSERT_NE(child, nullptr);
    const vorn::CMangaDocument& doc = *child->document();
    ASSERT_EQ(doc.width, kSide);
    ASSERT_EQ(doc.height, kSide);
    const vorn::TiledImage32& store = doc.ActiveLayer()->store32;
    for (const int at : {0, 77, kSide / 2, kSide - 1})
        EXPECT_EQ(store.GetPixel(at, kSide - 1 - at), 0xff000000u) << at;
    if (before > 0) {
        const long added = test::peakResidentKb() - before;
        std::cout << "  opening " << kSide << " x " << kSide << " (decoded " << kDecodedKb / 1024
                  << " MB at 32 bits) added a peak of " << added / 1024 << " MB in " << ms << " ms\n";
        EXPECT_LT(added, 2 * kDecodedKb);
    }
}

TEST_F(PictureLimitsTest, TooLargeByAreaOrOfAnotherFormatIsRefusedWithItsReason)
{
    const QString tiff = folder.filePath(QStringLiteral("tiff.png"));
    ASSERT_TRUE(test::writeBytes(tiff, test::tiffDeclaring(20000, 20000)));
    const QString large = folder.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(test::writeBytes(large, test::pngDeclaring(23000, 23000, 64)));
    const QString notRead = QStringLiteral("The file format is not supported or not recognized.");
    const QString tooLarge =
        QStringLiteral("The image is 23000 x 23000 pixels, 2018 MB once opened; images up to %1 MB can be opened.")
            .arg(vorn::kMaxPictureBytes >> 20);
    const struct {
        const QString* path;
        const QString* reason;
    } cases[] = {{&tiff, &notRead}, {&large, &tooLarge}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.path->toStdString());
        catchMessage();
        const long before = test::resetPeakResidentKb();
        EXPECT_EQ(window->openDocument(*c.path, false), nullptr);
        EXPECT_EQ(said.toStdString(),
                  (QStringLiteral("Failed to open\n\n") + *c.path + QStringLiteral("\n\n") + *c.reason).toStdString());
        if (before > 0) {
            EXPECT_LT(test::peakResidentKb() - before, 64 * 1024) << "the picture was decoded";
        }
        EXPECT_EQ(windowCount(), 0);
    }

    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const int layers = child->document()->LayerCount();
    PathProvider provider;
    const ScopedFileDialogProvider scoped(&provider);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path->toStdString());
        provider.path = *c.path;
        catchMessage();
        window->ui->action_FileOpenAsLayer->trigger();
        EXPECT_EQ(said.toStdString(), (*c.reason + QStringLiteral("\n\n") + *c.path).toStdString());
        EXPECT_EQ(child->document()->LayerCount(), layers);
    }
}

TEST_F(PictureLimitsTest, ADamagedPictureOpensWithAWordThatItIsDamaged)
{
    const QImage picture = test::noisePicture(160, 120, QImage::Format_RGB32);
    const QByteArray jpeg = test::encodedPicture(picture, "jpeg", 90);
    const QImage intact = QImage::fromData(jpeg, "JPEG");
    const QString cutJpeg = folder.filePath(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(test::writeBytes(cutJpeg, jpeg.left(jpeg.size() / 2)));
    const QString damaged = QStringLiteral("The image data is damaged.");

    catchMessage(QStringLiteral("picture_damaged_open.png"));
    WidgetChild* opened = window->openDocument(cutJpeg, false);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(said.toStdString(), (damaged + QStringLiteral("\n\n") + cutJpeg).toStdString());
    const vorn::TiledImage32& store = opened->document()->ActiveLayer()->store32;
    ASSERT_EQ(store.width, 160);
    ASSERT_EQ(store.height, 120);
    int differing = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 160; ++x)
            differing += store.GetPixel(x, y) != intact.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the rows before the cut are the picture's own";

    // As a layer: added, and the rows the cut PNG never reached are empty
    // (the reader takes its data 8 KB at a time: the picture is large enough
    // for some rows to come before the cut).
    const QByteArray png = test::encodedPicture(test::noisePicture(200, 150), "png");
    const QString cutPng = folder.filePath(QStringLiteral("cut.png"));
    ASSERT_TRUE(test::writeBytes(cutPng, png.left(png.size() * 2 / 3)));
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const int layers = child->document()->LayerCount();
    PathProvider provider;
    provider.path = cutPng;
    const ScopedFileDialogProvider scoped(&provider);
    catchMessage();
    window->ui->action_FileOpenAsLayer->trigger();
    EXPECT_EQ(said.toStdString(), (damaged + QStringLiteral("\n\n") + cutPng).toStdString());
    ASSERT_EQ(child->document()->LayerCount(), layers + 1);
    const vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    const vorn::TRect bounds = layer.store32.ContentBounds();
    EXPECT_EQ(bounds.width, 200);
    EXPECT_GT(bounds.height, 0);
    EXPECT_LT(bounds.height, 150) << "rows past the cut hold nothing";
}

} // namespace picture_limits_test
