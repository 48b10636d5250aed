// Save As and File > Export through the real main window, in a home folder
// without a Desktop: the file dialogs suggest the document's name in the
// folder last used (else Pictures, else home), a typed suffix chooses the
// written format, and the WebP and TIFF options reach the file. The files
// are read back with ImageMagick.
#include "canvas_window_fixture.h"

#include "engine/brush/tool_settings.h"
#include "support/scoped_home.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/export_format_options.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>

#include <functional>

namespace export_file_names_test {

using canvas_window_fixture::CanvasWindowTest;

// Remembers where each save dialog started and answers with the next path
// of `answers` (empty: cancelled).
class StartRecorder : public FileDialogProvider {
public:
    QStringList starts;
    QStringList answers;
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString& folder, const QString&) override
    {
        starts << folder;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString directory(QWidget*, const QString&, const QString&) override { return {}; }
};

// ImageMagick's answer for a file in that format ("%m", "%C"), empty when
// it cannot read it.
QString identify(const QString& format, const QString& path)
{
    QProcess run;
    run.start(QStringLiteral("identify"), {QStringLiteral("-format"), format, path});
    if (!run.waitForFinished(20000) || run.exitCode() != 0)
        return {};
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

bool identifyInstalled()
{
    QProcess probe;
    probe.start(QStringLiteral("identify"), {QStringLiteral("-version")});
    return probe.waitForFinished(20000) && probe.exitCode() == 0;
}

// The four-character codes of a RIFF WebP file's chunks; "VP8L" is the
// lossless bit stream, "VP8 " the lossy one.
QStringList webpChunks(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList chunks;
    for (int at = 12; at + 8 <= bytes.size();) {
        chunks << QString::fromLatin1(bytes.mid(at, 4));
        const quint32 size = static_cast<quint8>(bytes[at + 4]) | static_cast<quint8>(bytes[at + 5]) << 8 |
                             static_cast<quint8>(bytes[at + 6]) << 16 | static_cast<quint32>(static_cast<quint8>(bytes[at + 7])) << 24;
        at += 8 + static_cast<int>(size + (size & 1));
    }
    return chunks;
}

class ExportFileNamesTest : public CanvasWindowTest {
protected:
    // File > Export with the dialog set up by `setUp` and accepted.
    void exportWith(const std::function<void(DialogExport&)>& setUp)
    {
        test::answerNextModal<DialogExport>([setUp](DialogExport* dialog) {
            dialog->sizeLimitBox()->setChecked(false);
            dialog->onCheckLimit(false);
            setUp(*dialog);
            dialog->accept();
        });
        window->ui->action_FileExport->trigger();
    }

    static void choose(DialogExport& dialog, int format)
    {
        dialog.formatList()->setCurrentIndex(dialog.formatList()->findData(format));
        dialog.onFormat(dialog.formatList()->currentIndex());
    }

    // A page with something on it, for the encoders to have detail.
    WidgetChild* drawnPage()
    {
        // The strokes' colour is the engine's, which earlier tests may have
        // left anywhere; the WebP comparisons need lines that are black.
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.transparentColor = false;
        tools.SetForeColor(0xff000000u);
        WidgetChild* child = newCanvas(5, QStringLiteral("72"));
        if (child) {
            drag(child, QPointF(100, 100), QPointF(300, 220));
            drag(child, QPointF(120, 260), QPointF(320, 90));
        }
        return child;
    }

    StartRecorder files;
    QTemporaryDir out;
};

TEST_F(ExportFileNamesTest, SaveAsAndExportSuggestTheDocumentsNameInAFolderThatExists)
{
    const test_support::ScopedHome home;
    ASSERT_TRUE(home.isValid());
    const ScopedFileDialogProvider scoped(&files);
    ASSERT_NE(newCanvas(5, QStringLiteral("72")), nullptr);
    const auto exportPng = [](DialogExport& d) { choose(d, DialogExport::kFormatPng24); };

    // No Desktop and no Pictures: the home folder, never a folder's name.
    window->ui->action_FileSaveAs->trigger();
    exportWith(exportPng);
    ASSERT_EQ(files.starts.size(), 2);
    EXPECT_EQ(files.starts[0], home.filePath("Untitled"));
    EXPECT_EQ(files.starts[1], home.filePath("Untitled.png"));

    // With a Pictures folder, that one.
    ASSERT_TRUE(QDir(home.path()).mkdir("Pictures"));
    files.starts.clear();
    window->ui->action_FileSaveAs->trigger();
    exportWith(exportPng);
    ASSERT_EQ(files.starts.size(), 2);
    EXPECT_EQ(files.starts[0], home.filePath("Pictures/Untitled"));
    EXPECT_EQ(files.starts[1], home.filePath("Pictures/Untitled.png"));

    // Saved and exported somewhere: each dialog starts where it was last
    // used, under the document's new name with the chosen format's suffix.
    ASSERT_TRUE(QDir(out.path()).mkdir("saved") && QDir(out.path()).mkdir("exported"));
    files.starts.clear();
    files.answers = QStringList{out.filePath("saved/drawing.kvx"), out.filePath("exported/picture.jpg")};
    window->ui->action_FileSaveAs->trigger();
    exportWith([](DialogExport& d) { choose(d, DialogExport::kFormatJpeg); });
    ASSERT_TRUE(QFile::exists(out.filePath("saved/drawing.kvx")));
    ASSERT_TRUE(QFile::exists(out.filePath("exported/picture.jpg")));
    window->ui->action_FileSaveAs->trigger();
    exportWith([](DialogExport& d) { choose(d, DialogExport::kFormatTiff); });
    ASSERT_EQ(files.starts.size(), 4);
    EXPECT_EQ(files.starts[2], out.filePath("saved/drawing"));
    EXPECT_EQ(files.starts[3], out.filePath("exported/drawing.tif"));

    // A new document is "Untitled" in the last save's folder; once the
    // export folder is gone, exports fall back to Pictures.
    ASSERT_NE(newCanvas(5, QStringLiteral("72")), nullptr);
    ASSERT_TRUE(QDir(out.filePath("exported")).removeRecursively());
    window->ui->action_FileSaveAs->trigger();
    exportWith([](DialogExport& d) { choose(d, DialogExport::kFormatWebp); });
    ASSERT_EQ(files.starts.size(), 6);
    EXPECT_EQ(files.starts[4], out.filePath("saved/Untitled"));
    EXPECT_EQ(files.starts[5], home.filePath("Pictures/Untitled.webp"));
}

TEST_F(ExportFileNamesTest, ATypedSuffixChoosesTheWrittenFormat)
{
    if (!identifyInstalled())
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    const ScopedFileDialogProvider scoped(&files);
    ASSERT_NE(drawnPage(), nullptr);
    const struct {
        int chosen;
        const char* typed;
        const char* written;
        const char* format;
    } kCases[] = {
        {DialogExport::kFormatPng24, "page.jpg", "page.jpg", "JPEG"},
        {DialogExport::kFormatPng24, "page.png", "page.png", "PNG"},
        {DialogExport::kFormatPng24, "page.webp", "page.webp", "WEBP"},
        {DialogExport::kFormatPng24, "page.tiff", "page.tiff", "TIFF"},
        {DialogExport::kFormatPng24, "plain", "plain.png", "PNG"},
        {DialogExport::kFormatJpeg, "photo", "photo.jpg", "JPEG"},
        {DialogExport::kFormatTiff, "scan.bmp", "scan.bmp", "BMP3"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        files.answers = QStringList{out.filePath(QString::fromUtf8(c.typed))};
        const int chosen = c.chosen;
        exportWith([chosen](DialogExport& d) { choose(d, chosen); });
        const QString written = out.filePath(QString::fromUtf8(c.written));
        ASSERT_TRUE(QFile::exists(written));
        EXPECT_EQ(identify(QStringLiteral("%m"), written), c.format);
    }
    EXPECT_FALSE(QFile::exists(out.filePath("plain"))) << "no file without a suffix";
}

TEST_F(ExportFileNamesTest, WebpQualityAndTiffCompressionReachTheFile)
{
    if (!identifyInstalled())
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    const ScopedFileDialogProvider scoped(&files);
    ASSERT_NE(drawnPage(), nullptr);

    // The exact pixels of the export, from a PNG of it, encoded by Qt
    // itself at a quality: what the WebP export must equal.
    files.answers = QStringList{out.filePath("reference.png")};
    exportWith([](DialogExport& d) { choose(d, DialogExport::kFormatPng24); });
    const QImage pixels = QImage(out.filePath("reference.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(pixels.isNull());
    const auto qtSize = [&pixels](int quality) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "webp");
        writer.setQuality(quality);
        return writer.write(pixels) ? buffer.size() : -1;
    };

    files.answers = QStringList{out.filePath("lossless.webp"), out.filePath("lossy.webp")};
    exportWith([](DialogExport& d) {
        choose(d, DialogExport::kFormatWebp);
        d.webpOptions()->qualitySlider()->setValue(60);
        d.webpOptions()->losslessBox()->setChecked(true);
    });
    exportWith([](DialogExport& d) {
        choose(d, DialogExport::kFormatWebp);
        EXPECT_EQ(d.webpOptions()->qualitySlider()->value(), 60) << "the slider is remembered";
        d.webpOptions()->losslessBox()->setChecked(false);
    });
    EXPECT_TRUE(webpChunks(out.filePath("lossless.webp")).contains("VP8L"));
    EXPECT_EQ(QFile(out.filePath("lossless.webp")).size(), qtSize(100));
    const QStringList lossy = webpChunks(out.filePath("lossy.webp"));
    EXPECT_FALSE(lossy.contains("VP8L"));
    EXPECT_TRUE(lossy.contains("VP8 ")) << lossy.join(',').toStdString();
    EXPECT_EQ(QFile(out.filePath("lossy.webp")).size(), qtSize(60));
    EXPECT_NE(qtSize(60), qtSize(75)) << "Qt's default quality would pass unnoticed";

    files.answers = QStringList{out.filePath("plain.tif"), out.filePath("packed.tif")};
    for (const int compression : {WidgetTiffOptions::kNone, WidgetTiffOptions::kLzw}) {
        exportWith([compression](DialogExport& d) {
            choose(d, DialogExport::kFormatTiff);
            d.tiffOptions()->setCompression(compression);
        });
    }
    EXPECT_EQ(identify(QStringLiteral("%C"), out.filePath("plain.tif")), "None");
    EXPECT_EQ(identify(QStringLiteral("%C"), out.filePath("packed.tif")), "LZW");
    EXPECT_LT(QFile(out.filePath("packed.tif")).size(), QFile(out.filePath("plain.tif")).size());
}

} // namespace export_file_names_test
