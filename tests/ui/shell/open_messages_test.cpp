// Opening through File > Open of the real main window: a file a reader
// refuses says the reader's reason (PSD, native and pictures alike) in the
// language in force; a PSD file that held what a document cannot keep says
// so once, and saving over that file asks first while Save As does not.
#include "canvas_window_fixture.h"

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

    // Back on the original: OK writes it, and from then on nothing is asked.
    provider.path = path;
    Shown back;
    answerMessages(back, QMessageBox::Cancel, [&] { window->ui->action_FileSaveAs->trigger(); });
    EXPECT_EQ(back.count, 0);
    EXPECT_NE(fileBytes(path), original);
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
