// File > New from Clipboard and the numbered-frame export through the real
// main window: a document made from the clipboard's image holds its pixels
// at the default resolution; every frame of a document with onion skins is
// written as NNN.png, transparent or on white as the user answers, and a
// folder that already holds one of the names gets nothing written.
#include "canvas_window_fixture.h"

#include "engine/document/banded_composite.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/onion_skin.h"
#include "engine/image/qt_image_exchange.h"
#include "l10n/uitext.h"
#include "ui/kit/file_dialogs.h"
#include "ui/shell/further_file_commands.h"
#include "platform/process_signals.h"
#include "support/file_size_limit.h"
#include "support/dotted_store.h"
#include "support/memory_cap.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>

#include <vector>

namespace further_file_commands_test {

using canvas_window_fixture::CanvasWindowTest;

class FolderProvider : public FileDialogProvider {
public:
    QString folder;
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString directory(QWidget*, const QString&, const QString&) override { return folder; }
};

// The next message box: its text kept, answered with the button.
void answerBox(QString* text, QMessageBox::StandardButton button)
{
    test::answerNextModal<QMessageBox>([text, button](QMessageBox* box) {
        *text = box->text();
        box->button(button)->click();
    });
}

TEST(FrameFileName, ThreeDigitsThenAsMany)
{
    const struct {
        int frame;
        const char* name;
    } cases[] = {{0, "/f/000.png"}, {7, "/f/007.png"}, {42, "/f/042.png"}, {100, "/f/100.png"}, {1234, "/f/1234.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(numberedFrameFileName(QStringLiteral("/f"), c.frame), QLatin1String(c.name)) << c.frame;
}

class FurtherFileCommandsTest : public CanvasWindowTest {};

TEST_F(FurtherFileCommandsTest, NewFromClipboardHoldsTheImage)
{
    QGuiApplication::clipboard()->clear();
    window->ui->menu_File->popup(QPoint(0, 0));
    window->ui->menu_File->hide();
    EXPECT_FALSE(window->ui->action_FileNewClip->isEnabled()) << "enabled with an empty clipboard";
    EXPECT_EQ(window->onFileNewClip(), nullptr);

    QImage image(13, 9, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(20 * x, 25 * y, 200, 255));
    QGuiApplication::clipboard()->setImage(image);
    window->ui->menu_File->popup(QPoint(0, 0));
    window->ui->menu_File->hide();
    ASSERT_TRUE(window->ui->action_FileNewClip->isEnabled());
    window->ui->action_FileNewClip->trigger();
    auto* child = dynamic_cast<WidgetChild*>(window->currentChild());
    ASSERT_NE(child, nullptr);
    const vorn::CMangaDocument& doc = *child->document();
    ASSERT_EQ(doc.width, 13);
    ASSERT_EQ(doc.height, 9);
    EXPECT_EQ(doc.dpi, vorn::GetEngineContext()->settings->defaultResolution);
    EXPECT_EQ(doc.name, L"Untitled");
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(doc.ActiveLayer()->store32.GetPixel(x, y), image.pixel(x, y)) << x << ", " << y;
    QGuiApplication::clipboard()->clear();
}

TEST_F(FurtherFileCommandsTest, NumberedFramesAreWrittenOncePerFrame)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::CMangaDocument& doc = *child->document();
    // Three frames, each a colour block at its own place.
    window->ui->action_LayerAdd32->trigger();
    window->ui->action_LayerAdd32->trigger();
    ASSERT_EQ(doc.LayerCount(), 3);
    const vorn::TBpp32 colours[] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};
    for (int i = 0; i < 3; ++i)
        doc.GetLayer(i)->store32.FillRect(10 + 30 * i, 10, 20, 20, colours[i]);
    ASSERT_TRUE(doc.onionSkin);
    doc.onionSkin->enabled = true;
    doc.onionSkin->baseFrame = false;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FolderProvider provider;
    provider.folder = folder.path();
    ScopedFileDialogProvider scope(&provider);

    struct Case {
        const char* label;
        QMessageBox::StandardButton answer;
        QRgb empty; // a pixel no layer covers
    };
    const Case cases[] = {
        {"transparent", QMessageBox::Yes, 0x00000000u},
        {"on white", QMessageBox::No, 0xffffffffu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int k = 0; k < 3; ++k)
            QFile::remove(numberedFrameFileName(folder.path(), k));
        QString question;
        answerBox(&question, c.answer);
        window->ui->menu_File->popup(QPoint(0, 0));
        window->ui->menu_File->hide();
        ASSERT_TRUE(window->ui->action_FileSerial->isEnabled());
        window->ui->action_FileSerial->trigger();
        EXPECT_EQ(question, UiText::common(AppContext::instance(), 95));
        EXPECT_FALSE(QFileInfo::exists(numberedFrameFileName(folder.path(), 3)));
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const QImage frame(numberedFrameFileName(folder.path(), k));
            ASSERT_FALSE(frame.isNull());
            ASSERT_EQ(frame.size(), QSize(doc.width, doc.height));
            // Its own block, not the others'.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(frame.pixel(15 + 30 * i, 15), i == k ? colours[i] : c.empty) << "block " << i;
            EXPECT_EQ(frame.pixel(5, 100), c.empty);
        }
    }

    // A name that is taken stops the export before anything is written.
    for (int k = 0; k < 3; ++k)
        QFile::remove(numberedFrameFileName(folder.path(), k));
    QFile taken(numberedFrameFileName(folder.path(), 1));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    QString warning;
    answerBox(&warning, QMessageBox::Ok);
    window->ui->action_FileSerial->trigger();
    EXPECT_TRUE(warning.startsWith(UiText::common(AppContext::instance(), 93)));
    EXPECT_TRUE(warning.contains(numberedFrameFileName(folder.path(), 1)));
    EXPECT_FALSE(QFileInfo::exists(numberedFrameFileName(folder.path(), 0)));
    EXPECT_FALSE(QFileInfo::exists(numberedFrameFileName(folder.path(), 2)));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("mine"));
    taken.close();
    QFile::remove(taken.fileName());

    // A full disk (here a file-size limit smaller than any frame) stops the
    // export at its first frame, with a word, and leaves nothing behind.
    vorn::SetProgramSignalDispositions();
    QString failure;
    {
        const test::TFileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        // The question about the background first, then the failure.
        test::answerNextModal<QMessageBox>([&failure](QMessageBox* box) {
            answerBox(&failure, QMessageBox::Ok);
            box->button(QMessageBox::Yes)->click();
        });
        window->ui->action_FileSerial->trigger();
    }
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(failure.startsWith(UiText::documentWindow(AppContext::instance(), 3))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(numberedFrameFileName(folder.path(), 0))) << failure.toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A frame's picture as the export made it before it went band by band: the
// whole frame rendered into a tiled store, converted into a picture, then
// drawn over a second picture of the background.
QImage FrameThroughWholeRender(vorn::CMangaDocument& doc, const std::vector<int>& frames, int k, int base,
                               bool transparent, const QColor& background)
{
    vorn::TiledImage32 frame;
    vorn::RenderFrameLayer(frame, doc, frames, k, base);
    QImage image(doc.width, doc.height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    vorn::TiledImageToQImage(frame, image, doc.dpi);
    if (transparent)
        return image;
    QImage flat(image.size(), QImage::Format_ARGB32);
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(background);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

TEST(NumberedFrameImage, EveryPixelIsWhatTheWholeRenderGives)
{
    // Past one chunk across and two bands down; half-transparent words,
    // an 8-bit and a 1-bit layer moved off the corner.
    vorn::CMangaDocument doc{nullptr, nullptr};
    ASSERT_TRUE(doc.Create(700, 300, vorn::kLayer32bpp));
    doc.dpi = 350;
    int index = -1;
    vorn::CMangaLayer* grey = doc.AddLayer8(&index, false, 0);
    vorn::CMangaLayer* bits = doc.AddLayer1(&index, false);
    vorn::CMangaLayer* top = doc.AddLayer32(&index, false);
    ASSERT_TRUE(grey && bits && top);
    std::uint32_t s = 1;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 700; ++x) {
            s = s * 214013u + 2531011u;
            if ((x / 64 + y / 64) % 3 != 0)
                doc.GetLayer(0)->store32.SetPixel(x, y, s ^ (s >> 11));
            if ((x + y) % 4 == 0)
                grey->store8.SetPixel(x, y, static_cast<vorn::TBpp8>(s >> 16));
            if ((x ^ y) % 5 == 0)
                bits->store1.SetPixel(x, y, 1);
            if (y > 90 && x < 520)
                top->store32.SetPixel(x, y, (s >> 3) | 0x40000000u);
        }
    grey->ofsx = -33;
    grey->ofsy = 70;
    bits->ofsx = 129;
    bits->ofsy = -41;
    for (int i = 0; i < doc.LayerCount(); ++i)
        doc.GetLayer(i)->RebuildLevels();
    ASSERT_NE(doc.onionSkin, nullptr);
    const std::vector<int> frames{0, 1, 2, 3};
    for (const bool baseFrame : {false, true})
        for (const bool transparent : {true, false})
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(testing::Message() << "frame " << k << (baseFrame ? ", over the base" : "")
                                                << (transparent ? ", transparent" : ", on a colour"));
                doc.onionSkin->baseFrame = baseFrame;
                const QColor background(QRgb(0xff6688aau));
                QImage image;
                ASSERT_TRUE(numberedFrameImage(doc, frames, k, 0, transparent, background, image));
                const QImage expected = FrameThroughWholeRender(doc, frames, k, 0, transparent, background);
                EXPECT_TRUE(image == expected);
                EXPECT_EQ(image.dotsPerMeterX(), expected.dotsPerMeterX());
                EXPECT_EQ(image.dotsPerMeterY(), expected.dotsPerMeterY());
            }
}

TEST(NumberedFrameImage, ALargePageIsHeldOnce)
{
    // 6000 x 6000: 137 MB as the frame's picture; a dot in every tile keeps
    // each tile of a whole render of the frame too, as much again, and the
    // background picture under it as much once more.
    vorn::CMangaDocument doc{nullptr, nullptr};
    ASSERT_TRUE(test::MakeDottedDocument(doc, 6000, 6000));
    QImage image;
    {
        const test::TOneThreadScope oneThread;
        const test::TMemoryCap cap(RLIMIT_DATA, rlim_t{200} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        ASSERT_TRUE(numberedFrameImage(doc, {0}, 0, 0, false, Qt::white, image));
    }
    test::ExpectDottedPicture(image, 6000, 6000, 0xffffffffu);
    // Without room for the picture itself the frame is refused, not written
    // half.
    {
        const test::TOneThreadScope oneThread;
        const test::TMemoryCap cap(RLIMIT_DATA, rlim_t{64} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        EXPECT_FALSE(numberedFrameImage(doc, {0}, 0, 0, true, Qt::white, image));
    }
    EXPECT_EQ(image.size(), QSize(6000, 6000)) << "left as it was";
}

} // namespace further_file_commands_test
