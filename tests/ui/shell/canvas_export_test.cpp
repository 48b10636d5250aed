// File > Export from the real main window: each format ImageMagick reads
// back with the document's size and resolution and the right alpha (only
// the transparent PNG keeps it by default); the
// size limit shrinks but never enlarges; formats without alpha show white
// where nothing was drawn on a transparent background.
#include "canvas_window_fixture.h"

#include "engine/compose/colour_manager.h"
#include "engine/file/psd_reader.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/kit/file_dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

namespace canvas_export_test {

using canvas_window_fixture::CanvasWindowTest;
using canvas_window_fixture::PathProvider;

// The dpi is per inch because identifyFile asks for that unit. The alpha field stays the word
// identify printed, so the test can check it against both "False" and "Undefined".
struct Identified {
    int width = 0;
    int height = 0;
    double dpi = 0.0;
    QString alpha;
};

// Runs ImageMagick's identify, waits for it and splits its one line of output, so "800 600 72
// Blend" fills the four fields in order. Returns false and leaves out untouched when the program
// fails to start, takes over 20 seconds, exits non-zero or prints fewer than four parts. A part
// that is not a number becomes 0 instead of a failure.
bool identifyFile(const QString& path, Identified& out)
{
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                                                QStringLiteral("-format"), QStringLiteral("%w %h %x %A"), path});
    if (!identify.waitForFinished(20000) || identify.exitCode() != 0)
        return false;
    const QStringList parts = QString::fromUtf8(identify.readAllStandardOutput()).split(QLatin1Char(' '));
    // Guards the indexing below, which would run past the end of a shorter list.
    if (parts.size() < 4)
        return false;
    out.width = parts[0].toInt();
    out.height = parts[1].toInt();
    out.dpi = parts[2].toDouble();
    // The split is on spaces only, so a line end after the last field would still cling to the
    // word.
    out.alpha = parts[3].trimmed();
    return true;
}

// The next export dialog answered with a format and, when above 0, a size limit.
void answerExport(int format, int limitW, int limitH)
{
    // Only registers the answer. The lambda runs once the dialog is open, so this must be called
    // before the export starts, and the values are captured by copy because this function has
    // returned by then.
    test::answerNextModal<DialogExport>([format, limitW, limitH](DialogExport* dialog) {
        dialog->formatList()->setCurrentIndex(dialog->formatList()->findData(format));
        // The handlers are called directly because setting an index or a check box to the value it
        // already has emits no signal.
        dialog->onFormat(dialog->formatList()->currentIndex());
        // The width alone switches the limit on; with 0 the box stays clear, although both fields
        // are still filled in.
        const bool limit = limitW > 0;
        dialog->sizeLimitBox()->setChecked(limit);
        dialog->onCheckLimit(limit);
        dialog->widthField()->setText(QString::number(limitW));
        dialog->heightField()->setText(QString::number(limitH));
        dialog->accept();
    });
}

class CanvasExportTest : public CanvasWindowTest {
protected:
    // Both answers are in place before exportImage opens its dialogs. The name is relative to the
    // temporary folder, and a subfolder in it is not created here. Tests read the result back
    // through provider.path.
    bool exportAs(WidgetChild& child, int format, int limitW, int limitH, const QString& name)
    {
        provider.path = folder.filePath(name);
        answerExport(format, limitW, limitH);
        return child.exportImage();
    }

    // A new page at that resolution with one stroke on its transparent
    // background.
    WidgetChild* drawnCanvas(const QString& dpi)
    {
        // A null canvas is handed on without a stroke, so the caller's ASSERT_NE reports it. The
        // stroke keeps away from the top left corner, where tests expect pixel (1, 1) to be empty.
        WidgetChild* child = newCanvas(5, dpi);
        if (child)
            drag(child, QPointF(120, 120), QPointF(200, 160));
        return child;
    }

    QTemporaryDir folder;
    PathProvider provider;
    // Declared after provider, so it is destroyed first and never points to a provider that is
    // gone.
    const ScopedFileDialogProvider scoped{&provider};
};

TEST_F(CanvasExportTest, EveryFormatIsReadBackWithSizeResolutionAndAlpha)
{
    // Probed before any window work, so a machine without the tool skips the test. waitForFinished
    // also returns false when the program cannot be started.
    QProcess probe;
    probe.start(QStringLiteral("identify"), {QStringLiteral("-version")});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    WidgetChild* child = drawnCanvas(QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const int w = child->document()->width;
    const int h = child->document()->height;
    // The alpha column is compared only for the two PNG kinds and TIFF; in the other rows it has
    // no effect.
    const struct {
        int format;
        const char* name;
        bool alpha;
    } kCases[] = {
        {DialogExport::kFormatPng24, "a.png", false}, {DialogExport::kFormatPngAlpha, "b.png", true},
        {DialogExport::kFormatJpeg, "c.jpg", false},  {DialogExport::kFormatBmp, "d.bmp", false},
        {DialogExport::kFormatWebp, "e.webp", false}, {DialogExport::kFormatTiff, "f.tif", false},
        {DialogExport::kFormatPsd, "g.psd", false},
    };
    for (const auto& c : kCases) {
        ASSERT_TRUE(exportAs(*child, c.format, 0, 0, QLatin1String(c.name))) << c.name;
        Identified found;
        ASSERT_TRUE(identifyFile(provider.path, found)) << c.name;
        EXPECT_EQ(found.width, w) << c.name;
        EXPECT_EQ(found.height, h) << c.name;
        if (c.format != DialogExport::kFormatWebp) { // WebP carries no resolution
            // PNG stores whole dots per metre: 72 dpi becomes 2835, which reads back as 72.009,
            // hence the tolerance.
            EXPECT_NEAR(found.dpi, 72.0, 0.5) << c.name;
        }
        if (c.format == DialogExport::kFormatPng24 || c.format == DialogExport::kFormatPngAlpha ||
            c.format == DialogExport::kFormatTiff) {
            EXPECT_EQ(found.alpha != QLatin1String("False") && found.alpha != QLatin1String("Undefined"), c.alpha)
                << c.name << " " << found.alpha.toStdString();
        }
    }
}

TEST_F(CanvasExportTest, TheSizeLimitShrinksButNeverEnlargesAndFlatFormatsAreWhiteBehind)
{
    WidgetChild* child = drawnCanvas(QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const int w = child->document()->width;
    const int h = child->document()->height;
    // Expected sizes keep the proportions and follow the tighter limit. For a page of 1000 by 800,
    // the third row allows 500 by 3200, so the height becomes 800 * 500 / 1000 = 400. The fourth
    // allows 4000 by 200, so the width becomes 1000 * 200 / 800 = 250.
    const struct {
        int limitW;
        int limitH;
        QSize expected;
    } kCases[] = {
        {0, 0, QSize(w, h)},
        {w * 2, h * 2, QSize(w, h)},
        {w / 2, h * 4, QSize(w / 2, h * (w / 2) / w)},
        {w * 4, h / 4, QSize(w * (h / 4) / h, h / 4)},
    };
    int n = 0;
    for (const auto& c : kCases) {
        // A new name for each case, so no case can read the file of an earlier one.
        const QString name = QStringLiteral("limit%1.png").arg(n++);
        ASSERT_TRUE(exportAs(*child, DialogExport::kFormatPng24, c.limitW, c.limitH, name));
        const QImage written(provider.path);
        // The expected sizes are cut down by integer division, so a result rounded the other way
        // may differ by one pixel. An unreadable file gives a null image of width 0 and fails
        // here.
        EXPECT_NEAR(written.width(), c.expected.width(), 1) << name.toStdString();
        EXPECT_NEAR(written.height(), c.expected.height(), 1) << name.toStdString();
    }
    // The document's background is transparent: a 24-bit PNG is white in
    // its empty corner, a transparent one is clear there.
    ASSERT_TRUE(exportAs(*child, DialogExport::kFormatPng24, 0, 0, QStringLiteral("flat.png")));
    EXPECT_EQ(QImage(provider.path).pixel(1, 1), 0xffffffffu);
    ASSERT_TRUE(exportAs(*child, DialogExport::kFormatPngAlpha, 0, 0, QStringLiteral("clear.png")));
    EXPECT_EQ(qAlpha(QImage(provider.path).pixel(1, 1)), 0);
}

// File > Export to PSD from the menu: the flat picture the other flat
// formats get (white behind a transparent page), in a PSD file the reader
// opens as one layer with the document's resolution.
TEST_F(CanvasExportTest, PsdFromTheFileMenuHoldsTheFlatPicture)
{
    WidgetChild* child = drawnCanvas(QStringLiteral("350"));
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(exportAs(*child, DialogExport::kFormatPng24, 0, 0, QStringLiteral("flat.png")));
    const QImage png(provider.path);

    // The menu action is triggered here instead of exportAs, so the path and the dialog's answer
    // are set by hand.
    provider.path = folder.filePath(QStringLiteral("flat.psd"));
    answerExport(DialogExport::kFormatPsd, 0, 0);
    window->ui->action_FileExport->trigger();
    ASSERT_TRUE(QFile::exists(provider.path));
    // The folder is remembered, not the file.
    EXPECT_EQ(window->configSettings()->value(QStringLiteral("main/exportFolder")).toString(), folder.path());

    vorn::CMangaDocument read(nullptr, nullptr);
    vorn::TPsdOpenOptions options;
    ASSERT_TRUE(vorn::ReadPsd(provider.path.toStdWString(), read, options, nullptr)) << vorn::PsdErrorText(options.error);
    ASSERT_EQ(read.LayerCount(), 1);
    EXPECT_EQ(read.GetResolution(), 350);
    // Equal sizes are asserted first because the loop below indexes both pictures with the PNG's
    // bounds.
    ASSERT_EQ(read.width, png.width());
    ASSERT_EQ(read.height, png.height());
    // Every third pixel in both directions is compared, with alpha forced to opaque on both sides
    // so that only colour counts. Differences are summed to give one failure instead of one per
    // pixel.
    int differing = 0;
    for (int y = 0; y < png.height(); y += 3)
        for (int x = 0; x < png.width(); x += 3)
            differing += (read.GetLayer(0)->store32.GetPixel(x, y) | 0xff000000u) == (png.pixel(x, y) | 0xff000000u)
                             ? 0
                             : 1;
    EXPECT_EQ(differing, 0);
    // The loop ignored alpha, so this also shows that the corner is opaque.
    EXPECT_EQ(read.GetLayer(0)->store32.GetPixel(1, 1), 0xffffffffu) << "white behind the transparent page";
}

TEST_F(CanvasExportTest, AnExportThatCannotBeWrittenSaysSo)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    QString message;
    test::answerNextModal<QMessageBox>([&message](QMessageBox* box) {
        message = box->text();
        box->accept();
    }, 15000);
    // Nothing creates missing/folder, so the file cannot be opened for writing.
    EXPECT_FALSE(exportAs(*child, DialogExport::kFormatPng24, 0, 0, QStringLiteral("missing/folder/x.png")));
    EXPECT_TRUE(message.contains(QStringLiteral("missing/folder/x.png"))) << message.toStdString();
}

} // namespace canvas_export_test

namespace canvas_export_test {

// Returns false both when the file cannot be opened and when the colour manager refuses the data;
// the caller skips the test in either case.
bool loadProfile(vorn::CColorManager& colours, bool cmyk, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return cmyk ? colours.SetCmykProfileData(data, bytes.size()) : colours.SetRgbProfileData(data, bytes.size());
}

TEST_F(CanvasExportTest, CmykExportNeedsTheSoftProofAndWritesACmykPsd)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    provider.path = folder.filePath(QStringLiteral("print.psd"));
    QString message;
    test::answerNextModal<QMessageBox>([&message](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    window->ui->action_FileExportCMYK->trigger();
    EXPECT_EQ(message, "Please activate CMYK Soft Proof from the View menu and preview the CMYK.");
    EXPECT_FALSE(QFile::exists(provider.path));

    const QString folderOfProfiles = QStringLiteral("/usr/share/color/icc/ghostscript/");
    vorn::CColorManager& colours = *child->document()->colorManager;
    if (!loadProfile(colours, false, folderOfProfiles + QStringLiteral("default_rgb.icc")) ||
        !loadProfile(colours, true, folderOfProfiles + QStringLiteral("default_cmyk.icc")))
        GTEST_SKIP() << "no RGB and CMYK profiles on this machine";
    // Set only after both profiles are loaded; this takes the place of the View menu command that
    // the message asks for.
    colours.SetEnabled(true);
    colours.SetCmykView(true);
    // No message answer is registered this time, and provider.path still names print.psd.
    window->ui->action_FileExportCMYK->trigger();
    QFile written(provider.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PSD header is 26 bytes long. Its last two hold the colour mode, high byte first, so byte
    // 25 carries the value and 4 means CMYK.
    const QByteArray header = written.read(26);
    ASSERT_EQ(header.size(), 26);
    EXPECT_EQ(header.left(4), "8BPS");
    EXPECT_EQ(static_cast<unsigned char>(header[25]), 4u) << "colour mode CMYK";
}

} // namespace canvas_export_test
