// The canvas window on its own (no main window): the pen's stored pressure,
// the layout of view and scroll bars, the partial repaint of the selection
// outline, unique auto-save folders, the title,
// and the save-by-suffix rules (layer question, flat saves of layered
// documents as exports, unknown suffixes as failures, the PSD alpha
// question).
#include "ui/canvas/widget_child.h"
#include "engine/file/autosave_controller.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/engine_context.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_commands.h"
#include "ui/dialogs/modal_driver.h"
#include "ui/dialogs/save_option_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace widget_child_test {

TEST(WidgetChild, StoredPenPressureKeepsOnlyReadPressures)
{
    WidgetChild window(nullptr);
    const struct {
        double given;
        double stored;
    } kCases[] = {
        {0.5, 0.5},
        {0.001, 0.001},
        {0.0, -1.0},  // no pressure read
        {1.0, -1.0},  // the filter's "none": a made-up full pressure is not kept
        {-1.0, -1.0}, // a non-pen pointer or a pointer that left
        {1.7, -1.0},
        {std::numeric_limits<double>::quiet_NaN(), -1.0},
    };
    for (const auto& c : kCases) {
        window.setPenPressure(0.4, false);
        window.setPenPressure(c.given, false);
        EXPECT_DOUBLE_EQ(window.storedPressure(), c.stored) << c.given;
    }
}

TEST(WidgetChild, TheViewTakesTheWindowLessTheScrollBarsAndAtLeastOnePixel)
{
    WidgetChild window(nullptr);
    ASSERT_TRUE(window.newDocument(200, 100, 72, 2));
    window.setReady(true);
    const struct {
        QSize size;
        QSize view;
    } kCases[] = {{QSize(400, 300), QSize(380, 280)}, {QSize(21, 21), QSize(1, 1)}, {QSize(10, 5), QSize(1, 1)}};
    for (const auto& c : kCases) {
        window.resize(c.size);
        window.updateLayout();
        const vorn::CMangaView& view = *window.editor().View();
        EXPECT_EQ(QSize(view.GetWidth(), view.GetHeight()), c.view) << c.size.width();
    }
}

TEST(WidgetChild, WindowsMadeTogetherHaveTheirOwnAutoSaveFolders)
{
    WidgetChild a(nullptr);
    WidgetChild b(nullptr);
    WidgetChild c(nullptr);
    EXPECT_NE(a.autoSaveSession()->Folder(), b.autoSaveSession()->Folder());
    EXPECT_NE(b.autoSaveSession()->Folder(), c.autoSaveSession()->Folder());
    EXPECT_NE(a.autoSaveSession()->Folder(), c.autoSaveSession()->Folder());
}

TEST(WidgetChild, TheTitleIsTheFileNameOfTheDocument)
{
    WidgetChild window(nullptr);
    ASSERT_TRUE(window.newDocument(20, 20, 72, 2));
    const struct {
        const wchar_t* name;
        const char* title;
    } kCases[] = {{L"Untitled", "Untitled"}, {L"/home/ann/pages/page 1.kvx", "page 1.kvx"}, {L"c.png", "c.png"}};
    for (const auto& c : kCases) {
        window.document()->name = c.name;
        window.updateWindowTitle(QString());
        EXPECT_EQ(window.windowTitle(), c.title);
    }
}

// The outline step repaints through the partial path: the queued outline
// points over the picture, or, for an outline too large to queue, the view's
// copy of the picture with the outline drawn into it. The window is not
// shown, so a repaint request waits for render().
TEST(WidgetChild, APartialRepaintShowsTheOutlineItsWayOfDrawing)
{
    WidgetChild window(nullptr);
    ASSERT_TRUE(window.newDocument(200, 100, 72, 2));
    window.setReady(true);
    window.resize(240, 140);
    window.updateLayout();
    vorn::CMangaView& view = *window.editor().View();
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    const bool drawOutline = settings.drawSelectionOutline;
    settings.drawSelectionOutline = true;
    QImage shown(window.size(), QImage::Format_RGB32);
    const auto render = [&] {
        window.requestPartialRepaint();
        shown.fill(Qt::magenta);
        window.render(&shown);
    };

    // A small outline: its points are queued and drawn one by one.
    vorn::CMangaSelection& selection = *window.document()->CurrentSelectionMask();
    ASSERT_TRUE(selection.mask.FillRect(10, 10, 4, 4, 255));
    selection.outline.Build(selection.mask);
    vorn::GetOverlayQueue().Clear();
    ASSERT_TRUE(view.commands->DrawSelectionOutline(nullptr, 0, 0, 0, true));
    ASSERT_EQ(view.commands->outlineDrawnDirect, 0);
    ASSERT_FALSE(vorn::GetOverlayQueue().points.empty());
    render();
    for (const vorn::TOverlayPoint& p : vorn::GetOverlayQueue().points) {
        const QRgb expected = 0xff000000u | static_cast<QRgb>(p.value);
        ASSERT_EQ(shown.pixel(p.x, p.y), expected) << p.x << "," << p.y;
    }

    // A checkerboard of single pixels has an edge around every pixel: the
    // outline goes into the view's clean copy, which the repaint shows.
    for (int y = 0; y < 100; ++y)
        for (int x = y % 2; x < 200; x += 2)
            selection.mask.SetPixel(x, y, 255);
    selection.outline.Build(selection.mask);
    vorn::GetOverlayQueue().Clear();
    ASSERT_TRUE(view.commands->DrawSelectionOutline(nullptr, 0, 0, 0, true));
    ASSERT_EQ(view.commands->outlineDrawnDirect, 1);
    EXPECT_TRUE(vorn::GetOverlayQueue().points.empty());
    render();
    int differing = 0;
    for (int y = 0; y < view.GetHeight(); ++y)
        for (int x = 0; x < view.GetWidth(); ++x) {
            ASSERT_EQ(shown.pixel(x, y) | 0xff000000u, view.cleanCopy->GetPixel(x, y) | 0xff000000u) << x << "," << y;
            differing += (view.cleanCopy->GetPixel(x, y) | 0xff000000u) != (view.displayImage->GetPixel(x, y) | 0xff000000u);
        }
    EXPECT_GT(differing, 100) << "the outline is in the copy, not in the picture";
    settings.drawSelectionOutline = drawOutline;
}

// A two-layer document with one black pixel on each layer.
class SaveBySuffix : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.newDocument(40, 30, 72, 2));
        vorn::CMangaDocument& doc = *window.document();
        doc.ActiveLayer()->store32.SetPixel(3, 4, 0xff000000u);
        int index = 0;
        doc.AddLayer32(&index, false)->store32.SetPixel(10, 5, 0xff000000u);
        doc.modified = 1;
    }

    static void answer(QString* text, QMessageBox::StandardButton button)
    {
        test::answerNextModal<QMessageBox>([text, button](QMessageBox* box) {
            *text = box->text();
            box->done(button);
        });
    }

    QTemporaryDir folder;
    WidgetChild window{nullptr};
};

TEST_F(SaveBySuffix, AFlatSaveOfLayersAsksAndStaysAnExport)
{
    // Cancel at the layer question: nothing written, nothing changed.
    QString question;
    answer(&question, QMessageBox::Cancel);
    const QString cancelled = folder.filePath(QStringLiteral("cancelled.bmp"));
    EXPECT_FALSE(window.saveToPath(cancelled));
    EXPECT_EQ(question, "Layers cannot be saved with this format. Do you want to proceed?");
    EXPECT_FALSE(QFile::exists(cancelled));

    // OK: the picture is written, but the document keeps its name, its
    // layers and its unsaved state.
    answer(&question, QMessageBox::Ok);
    const QString flat = folder.filePath(QStringLiteral("FLAT.BMP"));
    EXPECT_TRUE(window.saveToPath(flat));
    const QImage written(flat);
    ASSERT_EQ(written.size(), QSize(40, 30));
    EXPECT_EQ(written.pixel(3, 4), 0xff000000u);
    EXPECT_EQ(written.pixel(10, 5), 0xff000000u);
    EXPECT_EQ(written.pixel(0, 0), 0xffffffffu); // over white behind the checkerboard
    EXPECT_EQ(window.documentName(), "Untitled");
    EXPECT_EQ(window.document()->layers.Count(), 2);
    EXPECT_EQ(window.document()->modified, 1);
}

TEST_F(SaveBySuffix, AJpegOfUpperCaseSuffixGoesThroughItsQualityDialog)
{
    QString question;
    answer(&question, QMessageBox::Ok);
    int shownQuality = 0;
    test::answerNextModal<DialogJpeg>([&shownQuality](DialogJpeg* dialog) {
        shownQuality = dialog->quality();
        dialog->setQuality(40);
        dialog->accept();
    });
    const QString path = folder.filePath(QStringLiteral("photo.JPG"));
    EXPECT_TRUE(window.saveToPath(path));
    EXPECT_EQ(shownQuality, 95);
    EXPECT_EQ(QImage(path).size(), QSize(40, 30));
}

TEST_F(SaveBySuffix, AnUnknownSuffixIsAFailureWithThePath)
{
    QString message;
    answer(&message, QMessageBox::Ok);
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    EXPECT_FALSE(window.saveToPath(path));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to save"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(window.document()->modified, 1);
}

TEST_F(SaveBySuffix, ASingleLayerPngIsTheDocumentsFileAfterwards)
{
    ASSERT_TRUE(window.newDocument(16, 8, 72, 2));
    window.document()->ActiveLayer()->store32.SetPixel(1, 1, 0xff112233u);
    test::answerNextModal<DialogPng>([](DialogPng* dialog) {
        dialog->transparentButton()->setChecked(true);
        dialog->accept();
    });
    const QString path = folder.filePath(QStringLiteral("one.png"));
    EXPECT_TRUE(window.saveToPath(path));
    EXPECT_EQ(window.documentName(), path);
    EXPECT_EQ(window.windowTitle(), "one.png");
    const QImage written(path);
    EXPECT_EQ(written.pixel(1, 1), 0xff112233u);
    EXPECT_EQ(qAlpha(written.pixel(5, 5)), 0);
}

} // namespace widget_child_test

namespace widget_child_test {

// The channel count of a PSD file's header (big-endian at bytes 12..13).
int PsdChannels(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(14);
    if (head.size() < 14 || !head.startsWith("8BPS"))
        return -1;
    return (static_cast<unsigned char>(head[12]) << 8) | static_cast<unsigned char>(head[13]);
}

// A PSD save asks about the alpha channel only for a document of one opaque
// colour layer; a layered one is written with its alpha without a question.
TEST_F(SaveBySuffix, APsdAsksAboutAlphaOnlyForOneOpaqueLayer)
{
    // Layered: any dialog now would be a fault, noted and closed.
    test::ModalWatch watch;
    const QString layered = folder.filePath(QStringLiteral("layered.psd"));
    EXPECT_TRUE(window.saveToPath(layered));
    watch.timer.stop();
    EXPECT_TRUE(watch.seen.isEmpty()) << watch.seen.join(",").toStdString();
    EXPECT_EQ(PsdChannels(layered), 4);
    EXPECT_EQ(window.documentName(), layered);

    WidgetChild flat(nullptr);
    ASSERT_TRUE(flat.newDocument(24, 16, 72, 2));
    ASSERT_TRUE(flat.document()->ActiveLayer()->store32.FillRect(0, 0, 24, 16, 0xff808080u));
    flat.document()->modified = 1;
    const struct {
        const char* name;
        bool accept;
        bool noAlpha;
        int channels; // -1: nothing written
    } kCases[] = {{"cancelled.psd", false, true, -1}, {"rgb.psd", true, true, 3}, {"rgba.psd", true, false, 4}};
    for (const auto& c : kCases) {
        bool checkedAtStart = false;
        test::answerNextModal<DialogPsd>([&checkedAtStart, &c](DialogPsd* dialog) {
            checkedAtStart = dialog->noAlphaBox()->isChecked() && dialog->noAlphaBox()->isEnabled();
            dialog->noAlphaBox()->setChecked(c.noAlpha);
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
        const QString path = folder.filePath(QLatin1String(c.name));
        EXPECT_EQ(flat.saveToPath(path), c.accept) << c.name;
        EXPECT_TRUE(checkedAtStart) << c.name;
        EXPECT_EQ(PsdChannels(path), c.channels) << c.name;
    }
    EXPECT_EQ(flat.document()->modified, 0);
}

} // namespace widget_child_test
