// File > Print through the real main window onto a printer that writes a
// PDF file, read back with poppler's pdftoppm at 72 dpi: a 600 x 600 picture
// of 600 dpi at 100 % is a one-inch square centred on the sheet, "fit" fills
// the printable width, both also with margins; Cancel and a scale that is no
// number print nothing; without any printer the warning shows and the dialog
// does not.
#include "canvas_window_fixture.h"

#include "support/artifacts.h"
#include "support/memory_cap.h"

#include "ui/canvas/open_messages.h"
#include "ui/dialogs/dialog_print.h"
#include "ui/dialogs/print_layout.h"
#include "ui/dialogs/printer_choice.h"

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace print_command_test {

using canvas_window_fixture::CanvasWindowTest;

// The bounding box of the near-black pixels.
QRect darkBox(const QImage& image)
{
    // The box starts null, and uniting a null QRect with a pixel gives that pixel's rectangle. A
    // page without dark pixels therefore returns a null box of width 0, which fails the size
    // checks. With the cut at 128, a smoothed edge pixel counts once it is about half black, so
    // the callers allow a point or so of tolerance.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Prints through the window's own action while a replaced printer source sends the output to
// pdfPath. A test sets marginMm, fills a document, calls print() and then reads the page back with
// sheet().
class PrintCommandTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        pdfPath = folder.filePath(QStringLiteral("page.pdf"));
        // The source reads pdfPath and marginMm when it is called, not when it is set, so a test
        // can change the margin between two prints. Each call builds a fresh printer and hands its
        // ownership to the caller.
        setPrinterSource([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Portrait);
            printer->setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
            return printer;
        });
    }
    void TearDown() override
    {
        // The source holds a pointer to this fixture, so it is taken out before the fixture goes
        // away.
        setPrinterSource({});
        CanvasWindowTest::TearDown();
    }

    // Returns void because ASSERT_TRUE can be used only in functions without a return value.
    void blackDocument(int w, int h, int dpi)
    {
        auto* child = new WidgetChild(window.get());
        ASSERT_TRUE(child->newDocument(w, h, dpi, 2));
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                layer.store32.SetPixel(x, y, 0xff000000u);
        // The pixels went straight into store32, so the layer's levels are rebuilt once after the
        // last of them, before the document gets its window.
        layer.RebuildLevels();
        window->addDocumentWindow(child, L"print");
    }

    // Runs File > Print answering the dialog; true when it was shown.
    // `screenshot` names a picture of the dialog kept as an artifact.
    bool print(int mode, const QString& scale, bool accept, const QString& screenshot = QString())
    {
        bool shown = false;
        // The answer must be armed before the trigger, which returns after the modal dialog has
        // closed. That is also why the lambda may capture locals by reference.
        test::answerNextModal<DialogPrint>([&](DialogPrint* dialog) {
            shown = true;
            dialog->modeCombo->setCurrentIndex(mode);
            // Sets free text rather than a list entry, so a test can also pass something like
            // "abc".
            dialog->scaleCombo->setEditText(scale);
            if (!screenshot.isEmpty())
                dialog->grab().save(test_support::artifactsFolder() + QLatin1Char('/') + screenshot);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        window->ui->action_FilePrint->trigger();
        return shown;
    }

    // The printed sheet at 72 dpi, as pdftoppm draws it.
    QImage sheet(const QString& artifactName)
    {
        const QString prefix = folder.filePath(QStringLiteral("sheet"));
        QProcess run;
        // At 72 dpi one pixel is one point, so positions in the picture compare directly with
        // paper sizes. With -singlefile the tool writes prefix.png, without a page number in the
        // name.
        run.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdfPath, prefix});
        EXPECT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        // A missing or unreadable file gives a null image, which the tests check before measuring.
        const QImage page(prefix + QStringLiteral(".png"));
        if (!page.isNull())
            page.save(test_support::artifactsFolder() + QLatin1Char('/') + artifactName);
        return page;
    }

    static bool havePdftoppm() { return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(); }

    QTemporaryDir folder;
    QString pdfPath;
    // Used on all four sides of the next printer the source builds.
    double marginMm = 0.0;
};

TEST_F(PrintCommandTest, AtTheImageResolutionA600DpiSquareIsOneInchCentredOnTheSheet)
{
    if (!havePdftoppm())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    blackDocument(600, 600, 600);
    for (double margin : {0.0, 15.0}) {
        marginMm = margin;
        // The PDF of the previous round must go, or a print that wrote nothing would be measured
        // on the old page.
        QFile::remove(pdfPath);
        ASSERT_TRUE(print(kPrintAtImageResolution, QStringLiteral("100"), true,
                          QStringLiteral("print_dialog_%1mm.png").arg(margin)));
        const QImage page = sheet(QStringLiteral("print_one_inch_%1mm.png").arg(margin));
        ASSERT_FALSE(page.isNull());
        // A4 is 595 x 842 points.
        EXPECT_NEAR(page.width(), 595, 1);
        EXPECT_NEAR(page.height(), 842, 1);
        const QRect square = darkBox(page);
        // 600 pixels at 600 dpi are 1 inch, which is 72 pixels in the 72 dpi picture.
        EXPECT_NEAR(square.width(), 72, 1) << margin;
        EXPECT_NEAR(square.height(), 72, 1) << margin;
        // Equal margins leave the centre of the printable area at the centre of the sheet, so both
        // rounds expect the same point, about 297.5 across.
        EXPECT_NEAR(square.left() + square.width() / 2.0, page.width() / 2.0, 1.0) << margin;
        EXPECT_NEAR(square.top() + square.height() / 2.0, page.height() / 2.0, 1.0) << margin;
    }
}

TEST_F(PrintCommandTest, FitFillsThePrintableWidthAndCentresVertically)
{
    if (!havePdftoppm())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // Four times as wide as high, so the width is what limits the fit on a portrait sheet.
    blackDocument(1200, 300, 600);
    for (double margin : {0.0, 15.0}) {
        marginMm = margin;
        QFile::remove(pdfPath);
        ASSERT_TRUE(print(kPrintToFitPaper, QStringLiteral("100"), true));
        const QImage page = sheet(QStringLiteral("print_fit_%1mm.png").arg(margin));
        ASSERT_FALSE(page.isNull());
        // 15 mm are 15 / 25.4 * 72 = 42.5 points.
        const double marginPt = margin / 25.4 * 72.0;
        const QRect band = darkBox(page);
        EXPECT_NEAR(band.left(), marginPt, 1.0) << margin;
        // QRect::right() is left + width - 1, so 1 is added to get the outer edge.
        EXPECT_NEAR(band.right() + 1, page.width() - marginPt, 1.0) << margin;
        // A quarter of the printable width: 595 / 4 = 148.75 without margins, (595 - 85) / 4 =
        // 127.5 with 15 mm.
        EXPECT_NEAR(band.height(), (page.width() - 2 * marginPt) / 4.0, 1.5) << margin;
        EXPECT_NEAR(band.top() + band.height() / 2.0, page.height() / 2.0, 1.0) << margin;
    }
}

TEST_F(PrintCommandTest, CancelOrAScaleThatIsNoNumberPrintsNothing)
{
    blackDocument(60, 60, 600);
    // The two cases that must leave no file come first, since the last print creates it. That last
    // print also shows that the same setup does write a PDF when the scale is a number.
    ASSERT_TRUE(print(kPrintAtImageResolution, QStringLiteral("100"), false));
    EXPECT_FALSE(QFile::exists(pdfPath)) << "Cancel";
    ASSERT_TRUE(print(kPrintAtImageResolution, QStringLiteral("abc"), true));
    EXPECT_FALSE(QFile::exists(pdfPath)) << "no empty sheet";
    ASSERT_TRUE(print(kPrintAtImageResolution, QStringLiteral("50"), true));
    EXPECT_TRUE(QFile::exists(pdfPath));
}

TEST_F(PrintCommandTest, WithoutAnyPrinterTheWarningShowsAndNoDialog)
{
    blackDocument(60, 60, 600);
    const auto expectWarning = [this] {
        bool warned = false;
        test::answerNextModal<QMessageBox>([&warned](QMessageBox* box) {
            warned = true;
            EXPECT_TRUE(box->windowTitle().isEmpty());
            EXPECT_EQ(box->text(), QStringLiteral("Failed to obtain the printer."));
            box->accept();
        });
        window->ui->action_FilePrint->trigger();
        EXPECT_TRUE(warned);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    };
    // A null printer from the source stands for a machine without one.
    setPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    expectWarning();
    // The system's own choice, where this machine has no printer at all.
    setPrinterSource({});
    // Checked only where the system lists no printer and has no default, because elsewhere the
    // real choice could find one and the warning would not be due.
    if (QPrinterInfo::availablePrinters().isEmpty() && QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_EQ(systemPrinter(), nullptr);
        expectWarning();
    }
}

TEST_F(PrintCommandTest, WithoutTheMemoryForTheFlatPictureItSaysSoAndPrintsNothing)
{
    // 8000 x 8000: 256 MB as one flat picture, more than is left below.
    auto* child = new WidgetChild(window.get());
    // The document is built and filled before the limit starts, as it needs a lot of memory
    // itself.
    ASSERT_TRUE(child->newDocument(8000, 8000, 600, 2));
    vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    layer.store32.Fill(0xff000000u);
    layer.RebuildLevels();
    window->addDocumentWindow(child, L"print");
    QString said;
    {
        // The cap is 64 MB against the 8000 * 8000 * 4 = 256,000,000 bytes of the flat picture. It
        // lasts until the end of this block, so the checks below run without it.
        const test::TMemoryCap limit(RLIMIT_DATA, rlim_t{64} << 20);
        if (!limit.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        test::answerNextModal<QMessageBox>([&said](QMessageBox* box) {
            said = box->text();
            box->accept();
        });
        window->ui->action_FilePrint->trigger();
    }
    EXPECT_EQ(said.toStdString(), openOutOfMemoryText().toStdString());
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(PrintCommandTest, TheCommandNeedsADocument)
{
    // The enabled states are refreshed by this handler, so it is called by hand before each check,
    // and again once a document is there.
    window->onFileMenu();
    EXPECT_FALSE(window->ui->action_FilePrint->isEnabled());
    EXPECT_FALSE(window->ui->action_FileOpenAsLayer->isEnabled());
    blackDocument(10, 10, 600);
    window->onFileMenu();
    EXPECT_TRUE(window->ui->action_FilePrint->isEnabled());
    EXPECT_TRUE(window->ui->action_FileOpenAsLayer->isEnabled());
}

} // namespace print_command_test
