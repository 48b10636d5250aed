// The print dialog and the placement it shares with the printout: fitted
// and scaled rectangles, the scale that never divides in integers, the
// preview page drawn as the printout would be (checked through its pixels),
// the scale box's enabling, and the print advert fetched from the service.
#include "support/local_http_server.h"
#include "support/peak_memory.h"

#include "app/app_context.h"
#include "app/desktop_opener.h"
#include "app/web_services.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_print.h"
#include "ui/dialogs/print_layout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

namespace print_dialog_test {

// US Letter at 1200 dpi, in printer device pixels.
const QRect kLetter(0, 0, 10200, 13200);

// The bounding box of the near-black pixels.
QRect darkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 64)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A canvas window of its own holding a black w x h picture at `dpi`.
class PrintDialogTest : public ::testing::Test {
protected:
    void makeDocument(int w, int h, int dpi)
    {
        ASSERT_TRUE(child.newDocument(w, h, dpi, 2));
        vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                layer.store32.SetPixel(x, y, 0xff000000u);
        layer.RebuildLevels();
    }
    WidgetChild child{nullptr};
};

TEST(PrintLayout, FittedAndScaledRectanglesAreCentredByIntegerHalves)
{
    const struct {
        QSize box;
        QSize picture;
        QRect fitted;
    } kFits[] = {{{100, 200}, {50, 50}, {0, 50, 100, 100}},
                 {{1000, 1414}, {400, 100}, {0, 582, 1000, 250}},
                 {{1000, 1414}, {100, 400}, {324, 0, 353, 1414}},
                 {{7, 7}, {3, 3}, {0, 0, 7, 7}}};
    for (const auto& c : kFits)
        EXPECT_EQ(centredFitRect(c.box, c.picture, c.box), c.fitted) << c.picture.width() << "x" << c.picture.height();

    const struct {
        QSize box;
        QSize picture;
        double scale;
        QRect placed;
    } kScaled[] = {{{1000, 1400}, {600, 600}, 2.0, {-100, 100, 1200, 1200}}, // larger than the page: cut off
                   {{1000, 1400}, {601, 3}, 0.5, {350, 700, 300, 1}},
                   {{1000, 1400}, {600, 600}, 0.0, {}},
                   {{1000, 1400}, {600, 600}, -1.0, {}}};
    for (const auto& c : kScaled)
        EXPECT_EQ(centredScaledRect(c.box, c.picture, c.scale), c.placed) << c.scale;
    // A scale beyond any page stays a positive size within the int range.
    const QRect huge = centredScaledRect({1000, 1000}, {30000, 30000}, 1e9);
    EXPECT_GT(huge.width(), 0);
    EXPECT_GT(huge.height(), 0);
}

TEST(PrintLayout, TheScaleIsPrinterDotsPerDocumentPixelAtThePercent)
{
    const struct {
        int printerDpi;
        int documentDpi;
        int percent;
        double scale;
    } kCases[] = {{1200, 600, 100, 2.0}, {300, 600, 100, 0.5}, {600, 350, 200, 600.0 / 350 * 2},
                  {1200, 600, 0, 0.0},   {1200, 600, -50, 0.0}, {1200, 0, 100, 0.0}, {0, 600, 100, 0.0}};
    for (const auto& c : kCases)
        EXPECT_DOUBLE_EQ(printScale(c.printerDpi, c.documentDpi, c.percent), c.scale)
            << c.printerDpi << " " << c.documentDpi << " " << c.percent;
    // Mode 1 at 100 %: a 600 dpi picture of 600 x 600 is one inch at any
    // printer resolution.
    for (int dpi : {300, 600, 1200})
        EXPECT_EQ(printTargetRect(kPrintAtImageResolution, {8 * dpi, 11 * dpi}, {600, 600}, dpi, 600, 100).size(),
                  QSize(dpi, dpi));
}

TEST_F(PrintDialogTest, TheScaleBoxIsOpenOnlyAtTheImageResolutionAndKeepsItsText)
{
    makeDocument(60, 60, 600);
    DialogPrint dialog(kLetter, 1200, child.document());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print"));
    EXPECT_EQ(dialog.modeCombo->itemText(0), QStringLiteral("Print to Fit Paper"));
    EXPECT_EQ(dialog.scaleCombo->currentText(), QStringLiteral("100"));
    EXPECT_FALSE(dialog.scaleCombo->isEnabled());
    dialog.modeCombo->setCurrentIndex(kPrintAtImageResolution);
    EXPECT_TRUE(dialog.scaleCombo->isEnabled());
    dialog.scaleCombo->setEditText(QStringLiteral("150"));
    dialog.modeCombo->setCurrentIndex(kPrintToFitPaper);
    EXPECT_FALSE(dialog.scaleCombo->isEnabled());
    EXPECT_EQ(dialog.scaleCombo->currentText(), QStringLiteral("150"));

    const struct {
        const char* text;
        int percent;
    } kTexts[] = {{"150", 150}, {"abc", 0}, {"", 0}, {"12x", 0}, {"400", 400}};
    for (const auto& c : kTexts) {
        dialog.scaleCombo->setEditText(QString::fromLatin1(c.text));
        EXPECT_EQ(dialog.zoomPercent(), c.percent) << c.text;
    }
}

TEST_F(PrintDialogTest, ThePreviewShowsThePaperAndThePictureAsTheyWillPrint)
{
    makeDocument(600, 600, 600);
    DialogPrint dialog(kLetter, 1200, child.document());
    const QImage fitted = dialog.previewImage();
    ASSERT_EQ(fitted.size(), QSize(250, 250));
    // Letter is 8.5 x 11: the sheet is 193 x 250 in the preview.
    const int sheetLeft = 125 - 193 / 2;
    EXPECT_TRUE(fitted.pixel(2, 2) == 0xfff0f0f0u || fitted.pixel(2, 2) == 0xffe0e0e0u);
    EXPECT_NE(fitted.pixel(2, 2), fitted.pixel(6, 2)) << "checkerboard squares of 4";
    EXPECT_EQ(fitted.pixel(sheetLeft + 5, 5), 0xffffffffu);
    const int outline = qGray(fitted.pixel(sheetLeft, 5));
    EXPECT_GT(outline, 64);
    EXPECT_LT(outline, 200) << "the sheet's edge at half-transparent black";
    // Fit: the square fills the sheet's width and is centred.
    const QRect fit = darkBox(fitted);
    EXPECT_NEAR(fit.width(), 193, 1);
    EXPECT_NEAR(fit.height(), 193, 1);
    EXPECT_NEAR(fit.center().y(), 125, 1);

    // At the image resolution and 100 % one inch: 250 / 11 preview pixels.
    dialog.modeCombo->setCurrentIndex(kPrintAtImageResolution);
    const QRect inch = darkBox(dialog.previewImage());
    EXPECT_NEAR(inch.width(), 250.0 / 11, 1.0);
    EXPECT_EQ(inch.width(), inch.height());
    EXPECT_NEAR(inch.center().x(), 125, 1);
    EXPECT_NEAR(inch.center().y(), 125, 1);

    // Each keystroke redraws: "1", "15", "150" percent.
    dialog.scaleCombo->lineEdit()->clear();
    std::vector<int> sides;
    for (char key : {'1', '5', '0'}) {
        QTest::keyClick(dialog.scaleCombo->lineEdit(), key);
        sides.push_back(darkBox(dialog.previewImage()).width());
    }
    EXPECT_EQ(sides[0], 0) << "1 % is below a preview pixel";
    EXPECT_NEAR(sides[1], 0.15 * 250 / 11, 1.0);
    EXPECT_NEAR(sides[2], 1.5 * 250 / 11, 1.0);
    // Not a number: the paper alone.
    dialog.scaleCombo->setEditText(QStringLiteral("x"));
    EXPECT_TRUE(darkBox(dialog.previewImage()).isEmpty());
}

TEST_F(PrintDialogTest, AnEnlargedPictureIsStretchedAndCutAtThePreviewsEdge)
{
    makeDocument(40, 20, 10);
    DialogPrint dialog(kLetter, 1200, child.document());
    dialog.modeCombo->setCurrentIndex(kPrintAtImageResolution);
    // 4 x 2 inches on a sheet 193 preview pixels wide for 8.5 inches.
    const QRect shown = darkBox(dialog.previewImage());
    EXPECT_NEAR(shown.width(), 4 * 193 / 8.5, 1.0);
    EXPECT_NEAR(shown.height(), 2 * 193 / 8.5, 1.0);
    dialog.scaleCombo->setEditText(QStringLiteral("1000"));
    EXPECT_EQ(darkBox(dialog.previewImage()), QRect(0, 0, 250, 250)) << "beyond the paper, within the preview";
}

TEST_F(PrintDialogTest, ALargePictureAtALargeScaleIsPreviewedInLittleMemory)
{
    // 16000 x 16000 at 600 dpi on 1200 dpi paper at 1000 %: over 6000
    // preview pixels wide, of which the preview shows 250.
    ASSERT_TRUE(child.newDocument(16000, 16000, 600, 2));
    vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
    layer.store32.Fill(0xff000000u);
    layer.RebuildLevels();
    DialogPrint dialog(kLetter, 1200, child.document());
    dialog.modeCombo->setCurrentIndex(kPrintAtImageResolution);
    const long before = test::resetPeakResidentKb();
    dialog.scaleCombo->setEditText(QStringLiteral("1000"));
    const long peak = test::peakResidentKb();
    EXPECT_EQ(darkBox(dialog.previewImage()), QRect(0, 0, 250, 250));
    // Rendered whole at the size it is placed at, it took about 400 MB; now
    // under 100.
    if (before > 0) {
        EXPECT_LT(peak - before, 200 * 1024) << "kB for one redraw of the preview";
    }
}

TEST_F(PrintDialogTest, ThePrintAdvertComesFromTheServiceAndItsLinksOpenTheBrowser)
{
    makeDocument(10, 10, 600);
    {
        DialogPrint blank(kLetter, 1200, child.document());
        EXPECT_TRUE(blank.ad->view->url().isEmpty()) << "no service, no page";
    }
    test_support::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    setWebServiceAddressForTests(server.address());
    QList<QUrl> opened;
    setDesktopOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    {
        DialogPrint dialog(kLetter, 1200, child.document());
        QSignalSpy finished(dialog.ad->view, &QWebView::loadFinished);
        // The test screen is small: the advert would be squeezed to a line.
        dialog.resize(dialog.sizeHint());
        dialog.show();
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(server.requests[0].method, "GET");
        EXPECT_EQ(server.requests[0].target, "/a/ads_output.php?mode=PRINT");
        ASSERT_TRUE(finished.count() > 0 || finished.wait(15000));
        const QWebElement link = dialog.ad->view->page()->mainFrame()->findFirstElement(QStringLiteral("#link"));
        ASSERT_FALSE(link.isNull());
        QTest::mouseClick(dialog.ad->view, Qt::LeftButton, Qt::NoModifier, link.geometry().center());
        (void)QTest::qWaitFor([&] { return !opened.isEmpty(); });
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].path(), QStringLiteral("/followed"));
        EXPECT_TRUE(dialog.isVisible());
    }
    setWebServiceAddressForTests(QString());
    setDesktopOpener({});
}

} // namespace print_dialog_test
