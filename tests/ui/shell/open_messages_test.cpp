// Opening through File > Open of the real main window: a file a reader
// refuses says the reader's reason (PSD, native and pictures alike) in the
// language in force; a PSD file that held what a document cannot keep, and
// a native file whose layers did not all open, say so once, and saving over
// that file (Save or Save As) asks first.
#include "canvas_window_fixture.h"

#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "tests/support/artifacts.h"
#include "ui_main_window.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <vector>

namespace open_messages_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

QString corpus(const char* name)
{
    return QStringLiteral(VORN_TEST_DATA_DIR "/psd/%1").arg(QLatin1String(name));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Shown {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;
};

// Every message box that comes up while `run` runs, answered with `button`;
// the first is grabbed into the artifacts folder under `picture` when one
// is named.
template <class Run>
void answerMessages(Shown& shown, QMessageBox::StandardButton button, Run run, const char* picture = nullptr)
{
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            shown.text = box->text();
            shown.icon = box->icon();
            if (picture && shown.count == 0) {
                EXPECT_TRUE(box->grab().save(test_support::artifactsFolder() + QLatin1Char('/') + QLatin1String(picture)));
            }
            ++shown.count;
            box->done(button);
        }
    });
    timer.start();
    run();
}

class OpenMessagesTest : public CanvasWindowTest {
protected:
    // File > Open of the path, every message answered with OK.
    WidgetChild* openThroughMenu(const QString& path, Shown& shown, const char* picture = nullptr)
    {
        provider.path = path;
        const ScopedFileDialogProvider scoped(&provider);
        WidgetChild* before = dynamic_cast<WidgetChild*>(window->currentChild());
        answerMessages(shown, QMessageBox::Ok, [&] { window->ui->action_FileOpen->trigger(); }, picture);
        auto* now = dynamic_cast<WidgetChild*>(window->currentChild());
        return now != before ? now : nullptr;
    }

    int windowCount() const { return static_cast<int>(window->documentWindows().size()); }

    QTemporaryDir folder;
    PathProvider provider;
};

TEST_F(OpenMessagesTest, RefusedFilesShowTheReadersReason)
{
    // A native file whose document part does not parse, and a picture whose
    // bytes are not one.
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const QString good = folder.filePath(QStringLiteral("good.kvx"));
    ASSERT_TRUE(child->saveToPath(good));
    const QString native = folder.filePath(QStringLiteral("damaged.kvx"));
    QByteArray bytes = fileBytes(good);
    // A canvas width that is no number.
    const int width = bytes.indexOf("<Kvwapp width=\"");
    ASSERT_GT(width, 0);
    bytes[width + 16] = 'x';
    ASSERT_TRUE(writeBytes(native, bytes));
    const QString picture = folder.filePath(QStringLiteral("noise.png"));
    ASSERT_TRUE(writeBytes(picture, QByteArray("\x89PNG\r\n\x1a\n this is not the rest of a PNG file", 44)));
    const QString unknown = folder.filePath(QStringLiteral("scan.xyz"));
    ASSERT_TRUE(writeBytes(unknown, QByteArray("xyz")));

    const struct {
        QString path;
        const char* reason;
    } kCases[] = {
        {corpus("magick-16bit.psd"), "Only 8 bits per channel (1 bit in bitmap mode) are supported."},
        {corpus("magick-large.psb"), "Large-document (PSB) files and unknown PSD versions are not supported."},
        {corpus("psdtools-lab.psd"), "This color mode is not supported"},
        {native, "The document data in the file is damaged."},
        {picture, "The image data is damaged."},
        {unknown, "The file format is not supported or not recognized."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path.toStdString());
        Shown shown;
        const bool first = &c == &kCases[0];
        EXPECT_EQ(openThroughMenu(c.path, shown, first ? "open_refused_16bit.png" : nullptr), nullptr);
        EXPECT_EQ(shown.count, 1);
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Failed to open\n\n") + c.path)) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(QLatin1String(c.reason))) << shown.text.toStdString();
        EXPECT_EQ(windowCount(), 1);
    }

    // The reason is in the language in force.
    AppContext::instance()->setLanguageWithoutTranslator(1);
    Shown japanese;
    EXPECT_EQ(openThroughMenu(corpus("magick-16bit.psd"), japanese), nullptr);
    EXPECT_TRUE(japanese.text.contains(QStringLiteral("チャンネルあたり8ビット"))) << japanese.text.toStdString();
}

TEST_F(OpenMessagesTest, LossesAreSaidOnceAndSavingOverTheFileAsksFirst)
{
    const QString path = folder.filePath(QStringLiteral("adjusted.psd"));
    ASSERT_TRUE(QFile::copy(corpus("psdtools-adjustment.psd"), path));
    const QByteArray original = fileBytes(path);

    Shown opened;
    WidgetChild* child = openThroughMenu(path, opened, "open_psd_losses.png");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(opened.count, 1) << "one message for all that was left out";
    EXPECT_EQ(opened.icon, QMessageBox::Information);
    for (const char* line : {"Layer masks: Masked", "Adjustment and fill layers (opened as empty layers): Posterize 1",
                             "Fill opacity: Masked", "Saving over this PSD file removes them"})
        EXPECT_TRUE(opened.text.contains(QLatin1String(line))) << line << "\n" << opened.text.toStdString();
    EXPECT_TRUE(opened.text.contains(path));
    ASSERT_EQ(child->document()->LayerCount(), 3);

    // Save over the file: asked, and Cancel writes nothing.
    const ScopedFileDialogProvider scoped(&provider);
    Shown asked;
    answerMessages(asked, QMessageBox::Cancel, [&] { window->ui->action_FileSave->trigger(); },
                   "save_over_psd_losses.png");
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(asked.icon, QMessageBox::Question);
    EXPECT_TRUE(asked.text.contains(QStringLiteral("Save anyway?"))) << asked.text.toStdString();
    EXPECT_EQ(fileBytes(path), original);

    // Save As is not asked, even to another PSD file.
    provider.path = folder.filePath(QStringLiteral("copy.psd"));
    Shown saveAs;
    answerMessages(saveAs, QMessageBox::Cancel, [&] { window->ui->action_FileSaveAs->trigger(); });
    EXPECT_EQ(saveAs.count, 0);
    ASSERT_TRUE(QFile::exists(provider.path));
    EXPECT_EQ(child->documentName(), provider.path);
    Shown again;
    answerMessages(again, QMessageBox::Cancel, [&] { window->ui->action_FileSave->trigger(); });
    EXPECT_EQ(again.count, 0) << "the copy never held the lost parts";

    // Save As back onto the original asks as Save does: Cancel writes
    // nothing, OK writes it, and from then on nothing is asked.
    provider.path = path;
    Shown back;
    answerMessages(back, QMessageBox::Cancel, [&] { window->ui->action_FileSaveAs->trigger(); });
    EXPECT_EQ(back.count, 1);
    EXPECT_TRUE(back.text.contains(QStringLiteral("Save anyway?"))) << back.text.toStdString();
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_EQ(child->documentName(), folder.filePath(QStringLiteral("copy.psd")));
    Shown backYes;
    answerMessages(backYes, QMessageBox::Ok, [&] { window->ui->action_FileSaveAs->trigger(); });
    EXPECT_EQ(backYes.count, 1);
    EXPECT_NE(fileBytes(path), original);
    EXPECT_EQ(child->documentName(), path);
    Shown after;
    answerMessages(after, QMessageBox::Cancel, [&] { window->ui->action_FileSave->trigger(); });
    EXPECT_EQ(after.count, 0);

    // A second window on the untouched file asks, and OK saves over it.
    const QString second = folder.filePath(QStringLiteral("second.psd"));
    ASSERT_TRUE(writeBytes(second, original));
    Shown reopened;
    WidgetChild* other = openThroughMenu(second, reopened);
    ASSERT_NE(other, nullptr);
    Shown yes;
    answerMessages(yes, QMessageBox::Ok, [&] { window->ui->action_FileSave->trigger(); });
    EXPECT_EQ(yes.count, 1);
    EXPECT_NE(fileBytes(second), original);
    Shown once;
    answerMessages(once, QMessageBox::Ok, [&] { window->ui->action_FileSave->trigger(); });
    EXPECT_EQ(once.count, 0);
}

// Text layers, smart objects and fill layers keep the pixels the file
// stores for them; the message tells them from what opened empty, names the
// blending options and artboard backgrounds that went, and names an extra
// channel by its own name where the file names the transparency as well.
TEST_F(OpenMessagesTest, WhatOpenedAsPixelsAndWhatOpenedEmptyAreSaidApart)
{
    const struct {
        const char* file;
        std::vector<const char*> lines;
        std::vector<const char*> absent;
    } kCases[] = {
        {"psdtools-kept-as-pixels.psd",
         {"Text layers (opened as pixels, the text is not kept): Title",
          "Smart objects (opened as pixels, their contents are not kept): Placed",
          "Adjustment and fill layers (opened with their stored pixels): Solid fill",
          "Adjustment and fill layers (opened as empty layers): Gradient fill, Curves 1", "Knockout: Knocked out",
          "Blending of clipped layers and interior effects: Clipped apart, Interior", "Channel restrictions: Red only",
          "Artboard background colors: Artboard 1\n", "Saving over this PSD file removes them"},
         {"Defaults", "Artboard 2", "Transparency"}},
        {"psdtools-alpha-names.psd", {"Spot and alpha channels: Alpha 1\n"}, {"Transparency"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        Shown opened;
        WidgetChild* child = openThroughMenu(corpus(c.file), opened);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(opened.count, 1);
        for (const char* line : c.lines)
            EXPECT_TRUE(opened.text.contains(QLatin1String(line))) << line << "\n" << opened.text.toStdString();
        for (const char* name : c.absent)
            EXPECT_FALSE(opened.text.contains(QLatin1String(name))) << name << "\n" << opened.text.toStdString();
    }
    // The pixels kept are those stored: the text, the smart object, the fill.
    const vorn::CMangaDocument& doc = *dynamic_cast<WidgetChild*>(window->documentWindows().front())->document();
    ASSERT_EQ(doc.GetLayer(0)->name, L"Title");
    EXPECT_EQ(doc.GetLayer(0)->store32.GetPixel(5, 3), 0xff0000ffu);
    EXPECT_EQ(doc.GetLayer(1)->store32.GetPixel(3, 12), 0xff008000u);
    EXPECT_EQ(doc.GetLayer(2)->store32.GetPixel(20, 14), 0xffffc800u);
    EXPECT_FALSE(doc.GetLayer(3)->HasPixelContent());
}

// A native file some of whose layers did not open whole: the layers past
// the document's limit and one whose pixels are gone are named once, and
// saving over the file, by Save or Save As, asks first.
TEST_F(OpenMessagesTest, NativeLayersThatDidNotOpenAreNamedAndSavingOverAsks)
{
    vorn::CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(40, 30));
    int index = 0;
    vorn::CMangaLayer* kept = doc.AddLayer32(&index, false);
    ASSERT_NE(kept, nullptr);
    kept->name = L"Kept";
    kept->store32.SetPixel(7, 5, 0xff102030u);
    vorn::CMangaLayer* broken = doc.AddLayer32(&index, false);
    ASSERT_NE(broken, nullptr);
    broken->name = L"Broken";
    broken->store32.SetPixel(3, 3, 0xff405060u);
    const std::wstring xmlPart = QDir(folder.path()).filePath(QStringLiteral("parts.kvw")).toStdWString();
    ASSERT_TRUE(vorn::WriteKvxPartFiles(doc, xmlPart, vorn::TKvxSaveOptions()));

    // The broken layer's entry renamed away, and 1,035 empty folders after
    // it: 1,022 of them fit beside the two layers, 13 do not.
    const QString xmlPath = QString::fromStdWString(xmlPart);
    QByteArray xml = fileBytes(xmlPath);
    const int bin = xml.indexOf("bin=\"layer1img\"");
    ASSERT_GT(bin, 0);
    xml.replace(bin, 15, "bin=\"layer1off\"");
    QByteArray extra;
    for (int i = 0; i < 1035; ++i)
        extra += "<Layer width=\"40\" height=\"30\" id=\"" + QByteArray::number(100 + i) + "\" name=\"Extra " +
                 QByteArray::number(i) + "\" type=\"folder\" />\n";
    const int end = xml.indexOf("</Layers>");
    ASSERT_GT(end, 0);
    xml.insert(end, extra);
    ASSERT_TRUE(writeBytes(xmlPath, xml));
    const QString path = folder.filePath(QStringLiteral("many.kvx"));
    ASSERT_TRUE(vorn::JoinKvxContainer(xmlPart, QString(xmlPath).replace(QLatin1String(".kvw"), QLatin1String(".kvwbin"))
                                                    .toStdWString(),
                                       path.toStdWString()));
    const QByteArray original = fileBytes(path);

    Shown opened;
    WidgetChild* child = openThroughMenu(path, opened, "open_native_losses.png");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(opened.count, 1);
    EXPECT_EQ(opened.icon, QMessageBox::Information);
    for (const char* line :
         {"Some layers of this file could not be opened as they were saved:",
          "Layers left out (more than a document can hold, or not readable): Extra 1022, Extra 1023, Extra 1024, "
          "Extra 1025, Extra 1026, Extra 1027, Extra 1028, Extra 1029 and 5 more",
          "Layers opened without all their pixels or objects (they could not be read): Broken\n",
          "Saving over this file removes them from it for good."})
        EXPECT_TRUE(opened.text.contains(QLatin1String(line))) << line << "\n" << opened.text.toStdString();
    const vorn::CMangaDocument& read = *child->document();
    ASSERT_EQ(read.LayerCount(), vorn::kMaxLayerCount);
    EXPECT_EQ(read.GetLayer(0)->store32.GetPixel(7, 5), 0xff102030u);
    EXPECT_EQ(read.GetLayer(1)->name, L"Broken");
    EXPECT_FALSE(read.GetLayer(1)->HasPixelContent());

    // Save and Save As onto the file ask; Cancel writes nothing.
    const ScopedFileDialogProvider scoped(&provider);
    provider.path = path;
    for (QAction* action : {window->ui->action_FileSave, window->ui->action_FileSaveAs}) {
        Shown asked;
        answerMessages(asked, QMessageBox::Cancel, [&] { action->trigger(); });
        EXPECT_EQ(asked.count, 1) << action->objectName().toStdString();
        EXPECT_TRUE(asked.text.startsWith(QStringLiteral("This document was opened from this file with layers "
                                                         "missing.")))
            << asked.text.toStdString();
        EXPECT_EQ(fileBytes(path), original);
    }
    // Another spelling of the same path is the same file.
    provider.path = folder.path() + QStringLiteral("/./many.kvx");
    Shown spelled;
    answerMessages(spelled, QMessageBox::Cancel, [&] { window->ui->action_FileSaveAs->trigger(); });
    EXPECT_EQ(spelled.count, 1);
    EXPECT_EQ(fileBytes(path), original);

    // OK writes over it; the document as it opened is what the file holds.
    provider.path = path;
    Shown yes;
    answerMessages(yes, QMessageBox::Ok, [&] { window->ui->action_FileSave->trigger(); });
    EXPECT_EQ(yes.count, 1);
    EXPECT_NE(fileBytes(path), original);
    Shown again;
    answerMessages(again, QMessageBox::Ok, [&] { window->ui->action_FileSaveAs->trigger(); });
    EXPECT_EQ(again.count, 0);
    Shown reopened;
    WidgetChild* second = openThroughMenu(path, reopened);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->document()->LayerCount(), vorn::kMaxLayerCount);
    EXPECT_EQ(reopened.count, 1) << "only whether to open it a second time: " << reopened.text.toStdString();
}

TEST_F(OpenMessagesTest, AFileWithNothingLeftOutOpensWithoutAMessage)
{
    Shown shown;
    WidgetChild* child = openThroughMenu(corpus("gimp-hidden-half.psd"), shown);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(shown.count, 0);
    const vorn::CMangaLayer& layer = *child->document()->GetLayer(0);
    EXPECT_EQ(layer.visible, 0);
    EXPECT_NEAR(layer.alpha, 128, 1);
}

}  // namespace open_messages_test
