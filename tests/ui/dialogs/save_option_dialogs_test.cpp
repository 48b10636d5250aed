/*
 * Drives the JPEG, PNG and PSD save dialogs as a user would, then checks the flat picture that a
 * save produces. Because exec() blocks, the modal tests first register a callback that changes the
 * controls and closes the dialog. The picture tests pass a document and the PNG and transparent
 * flags to flatSaveImage and compare format, background and pixels, up to a full comparison with
 * the document's own composite. The placement test relies on a position remembered per dialog
 * class beyond the life of one dialog, so it is sensitive to dialogs moved earlier in the same
 * process.
 */
#include "ui/dialogs/save_option_dialogs.h"
#include "ui/dialogs/flat_save_image.h"

#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/image/qt_image_exchange.h"
#include "tests/support/dotted_store.h"
#include "tests/support/memory_cap.h"

#include "tests/ui/dialogs/modal_driver.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

namespace save_option_dialogs_test {

// Finds the value by its text. toInt() gives 0 both for a caption and for "0", so "0" is tested
// separately.
QString valueLabelText(const WidgetJpegOptions& w)
{
    // The value label is the row's last label; the others hold fixed texts.
    for (QLabel* label : w.findChildren<QLabel*>())
        if (label->text().toInt() > 0 || label->text() == "0")
            return label->text();
    // A null string equals no number's text, so a missing value label makes the caller's
    // comparison fail.
    return {};
}

TEST(SaveOptions_JpegQuality, SetQualityClampsShowsTheValueAndReportsEachChange)
{
    struct Case {
        int set;
        int shown;
    };
    // Quality is held to 5 to 100, both ends included. Each case gets a new widget, so no label
    // can be left over from the case before.
    for (const Case c : {Case{0, 5}, Case{150, 100}, Case{95, 95}, Case{5, 5}}) {
        WidgetJpegOptions w;
        w.setQuality(c.set);
        EXPECT_EQ(w.quality(), c.shown) << c.set;
        EXPECT_EQ(valueLabelText(w), QString::number(c.shown)) << c.set;
    }

    WidgetJpegOptions w;
    // Set before the spy is attached, so this change is not counted.
    w.setQuality(90);
    QSignalSpy changed(&w, &WidgetJpegOptions::changed);
    w.setQuality(70); // through the slider and once more directly
    EXPECT_EQ(changed.count(), 2);
    // The value stays 70, so the slider emits nothing and only the direct report is added: 2 + 1 =
    // 3.
    w.setQuality(70);
    EXPECT_EQ(changed.count(), 3);
    // A move of the slider reports once, without the second direct signal that setQuality adds.
    w.findChild<QSlider*>()->setValue(40); // the user's move
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(valueLabelText(w), "40");
}

TEST(SaveOptions_Dialogs, StartStatesTitlesAndChoices)
{
    DialogPng png;
    EXPECT_EQ(png.windowTitle(), "Save Settings");
    EXPECT_EQ(png.transparentButton()->text(), "Transparent PNG");
    EXPECT_EQ(png.opaqueButton()->text(), "24-bit PNG");
    // Neither button is checked in a new dialog; a caller that wants a preselected choice has to
    // set it before exec().
    EXPECT_FALSE(png.transparentButton()->isChecked());
    EXPECT_FALSE(png.opaqueButton()->isChecked());
    png.transparentButton()->setChecked(true);
    EXPECT_TRUE(png.isTransparent());
    png.opaqueButton()->setChecked(true); // the two are exclusive
    EXPECT_FALSE(png.isTransparent());
    EXPECT_FALSE(png.windowFlags() & Qt::WindowContextHelpButtonHint);

    DialogPsd psd;
    EXPECT_EQ(psd.windowTitle(), "Save PSD Settings");
    EXPECT_EQ(psd.noAlphaBox()->text(), "Do not save alpha channel (24bpp)");
    EXPECT_TRUE(psd.noAlphaChannel());
    // The box can be changed only for a flat document; for a layered one it is disabled.
    psd.setFlatDocument(false);
    EXPECT_FALSE(psd.noAlphaBox()->isEnabled());
    psd.setFlatDocument(true);
    EXPECT_TRUE(psd.noAlphaBox()->isEnabled());

    DialogJpeg jpeg;
    EXPECT_EQ(jpeg.windowTitle(), "Save Settings");
    EXPECT_EQ(jpeg.sizeHint(), QSize(100, 1));
}

TEST(SaveOptions_Dialogs, ExecAcceptsTheUsersChoiceAndCancelReportsRejected)
{
    DialogJpeg jpeg;
    jpeg.setQuality(95);
    // Must be registered before exec(), which runs its own event loop and returns only after the
    // dialog has been closed.
    test::answerNextModal<DialogJpeg>([](DialogJpeg* d) {
        d->options()->findChild<QSlider*>()->setValue(70);
        d->accept();
    });
    ASSERT_EQ(jpeg.exec(), QDialog::Accepted);
    EXPECT_EQ(jpeg.quality(), 70);

    DialogPng png;
    png.transparentButton()->setChecked(true);
    test::answerNextModal<DialogPng>([](DialogPng* d) { d->reject(); });
    EXPECT_EQ(png.exec(), QDialog::Rejected);

    DialogPsd psd;
    test::answerNextModal<DialogPsd>([](DialogPsd* d) {
        d->noAlphaBox()->setChecked(false);
        d->accept();
    });
    ASSERT_EQ(psd.exec(), QDialog::Accepted);
    EXPECT_FALSE(psd.noAlphaChannel());
}

TEST(SaveOptions_Placement, FirstShowIsCentredAndLaterShowsComeBackWhereTheDialogWasLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::center() rounds down: the screen's centre is (959, 539) and that of a 301 x 200
    // dialog (150, 99), which puts the corner at (809, 440).
    EXPECT_EQ(centredDialogPosition(QRect(0, 0, 1920, 1080), QSize(301, 200)), QPoint(959 - 150, 539 - 99));
    {
        // Expects the centre, so no earlier test in the process may have left a DialogPng
        // somewhere else.
        DialogPng first;
        first.show();
        EXPECT_EQ(first.geometry().topLeft(), centredDialogPosition(screen, first.size()));
        // move() takes the position with the window frame, as pos() returns it, so the geometry
        // compared below shifts by exactly the same 37 and 21.
        first.move(first.pos() + QPoint(37, 21));
        first.hide();
    }
    DialogPng second;
    second.show();
    EXPECT_EQ(second.geometry().topLeft(), centredDialogPosition(screen, second.size()) + QPoint(37, 21));
    second.hide();
    // Each class remembers its own place.
    DialogPsd other;
    other.show();
    EXPECT_EQ(other.geometry().topLeft(), centredDialogPosition(screen, other.size()));
    other.hide();
}



// A 64 x 32 document with a green 8 x 8 square in its corner: pixel (2, 2) is always painted and
// (40, 20) always empty, so one picture shows both content and background.
class FlatSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.Create(64, 32, vorn::kLayer32bpp));
        doc.SetResolution(350);
        ASSERT_TRUE(doc.ActiveLayer()->store32.FillRect(0, 0, 8, 8, 0xFF00FF00u));
    }
    vorn::CMangaDocument doc{nullptr, nullptr};
};

TEST_F(FlatSave, BackgroundsFollowTheDocumentAndTheTransparentChoice)
{
    struct Case {
        bool checker;
        bool png;
        bool transparent;
        QImage::Format format;
        QRgb empty;
    };
    const Case cases[] = {
        {true, true, true, QImage::Format_ARGB32, 0x00000000u},   // transparent stays transparent
        {true, true, false, QImage::Format_RGB888, 0xFFFFFFFFu},  // 24-bit PNG on white
        {true, false, false, QImage::Format_ARGB32, 0xFFFFFFFFu}, // JPEG or BMP on white
        {false, true, true, QImage::Format_ARGB32, 0x00000000u},  // background colour left out
        {false, true, false, QImage::Format_RGB888, 0xFF336699u},
        {false, false, false, QImage::Format_ARGB32, 0xFF336699u},
    };
    // Neither white nor transparent, so the table can tell the document's own colour from the
    // other two backgrounds.
    doc.bgColor = 0xFF336699u;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checker << c.png << c.transparent);
        doc.checkerBG = c.checker ? 1 : 0;
        QImage image;
        ASSERT_TRUE(flatSaveImage(doc, c.png, c.transparent, image));
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.size(), QSize(64, 32));
        // RGB888 has no alpha; the conversion fills it with 0xFF, which lets one comparison serve
        // both formats.
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32).pixel(40, 20), c.empty);
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32).pixel(2, 2), 0xFF00FF00u);
        // 350 dots per inch divided by 0.0254 metres is 13779.5, rounded to 13780.
        EXPECT_EQ(image.dotsPerMeterX(), 13780); // 350 dpi
    }
}

TEST(FlatSavePicture, EveryPixelIsTheDocumentsComposite)
{
    // Past one chunk across (512 columns) and one band down (128 rows).
    vorn::CMangaDocument doc{nullptr, nullptr};
    // 700 columns make chunks of 512 and 188, and 300 rows make bands of 128, 128 and 44, so
    // partial ones are covered too.
    ASSERT_TRUE(doc.Create(700, 300, vorn::kLayer32bpp));
    int index = -1;
    vorn::CMangaLayer* upper = doc.AddLayer32(&index, false);
    ASSERT_NE(upper, nullptr);
    upper->alpha = 160;
    // A fixed seed gives the same pixels in every run. The arithmetic wraps at 32 bits: the first
    // s is 2745024, so pixel (0, 0) of the lower layer is 0xff0029e2.
    std::uint32_t s = 1;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 700; ++x) {
            s = s * 214013u + 2531011u;
            doc.GetLayer(0)->store32.SetPixel(x, y, (s >> 8) | 0xff000000u);
            if ((x + y) % 3 == 0)
                upper->store32.SetPixel(x, y, s << 7);
        }
    doc.GetLayer(0)->RebuildLevels();
    upper->RebuildLevels();
    doc.bgColor = 0xFF336699u;
    for (const bool checker : {true, false})
        for (const auto& [png, transparent] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, false}}) {
            SCOPED_TRACE(testing::Message() << checker << png << transparent);
            doc.checkerBG = checker ? 1 : 0;
            QImage image;
            ASSERT_TRUE(flatSaveImage(doc, png, transparent, image));
            vorn::TCompositeOptions options;
            // The expected rule: nothing behind a transparent PNG, otherwise white for a
            // checkerboard document and its own colour for the rest.
            options.background = png && transparent ? 0u : (checker ? 0xFFFFFFFFu : doc.bgColor);
            vorn::TiledImage32 composite;
            ASSERT_TRUE(composite.Resize(700, 300));
            doc.compositor->CompositeToTiled(composite, options);
            // Takes the format from the result, so this comparison covers pixels only; the formats
            // themselves are checked in the table test above.
            QImage expected(700, 300, image.format());
            vorn::TiledImageToQImage(composite, expected, doc.GetResolution());
            EXPECT_TRUE(image == expected);
        }
}

TEST(FlatSavePicture, ALargePageIsNeverHeldTwice)
{
    // 6000 x 6000: 137 MB as the flat picture; a dot in every tile keeps
    // each tile of a whole composite beside it, as much again.
    vorn::CMangaDocument doc{nullptr, nullptr};
    ASSERT_TRUE(test::MakeDottedDocument(doc, 6000, 6000));
    QImage image;
    {
        const test::TOneThreadScope oneThread;
        // 200 MB leaves room for one picture of 137 MB but not for two, which would need 274. The
        // block ends the limit before the picture is checked.
        const test::TMemoryCap cap(RLIMIT_DATA, rlim_t{200} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        ASSERT_TRUE(flatSaveImage(doc, false, false, image));
    }
    test::ExpectDottedPicture(image, 6000, 6000, 0xffffffffu);
}

TEST_F(FlatSave, FlatSuffixesOfALayeredDocumentAsk)
{
    // The document still has a single layer, so even the flat formats lose nothing.
    for (const char* suffix : {"png", "PNG", "jpg", "jpeg", "bmp", "psd", "kvx"})
        EXPECT_FALSE(flatSaveLosesLayers(doc, suffix)) << suffix;
    int index = -1;
    ASSERT_NE(doc.AddLayer32(&index, false), nullptr);
    for (const char* suffix : {"png", "Jpg", "JPEG", "bmp"})
        EXPECT_TRUE(flatSaveLosesLayers(doc, suffix)) << suffix;
    // With two layers the answer depends on the suffix: psd and kvx are not reported as losing
    // layers, nor are gif and an empty suffix.
    for (const char* suffix : {"psd", "kvx", "gif", ""})
        EXPECT_FALSE(flatSaveLosesLayers(doc, suffix)) << suffix;
}

}  // namespace save_option_dialogs_test
