/*
 * Drives the export settings dialog through its widgets, then checks the functions that turn its
 * settings into a picture and a file. Dialog tests build one dialog after another over the same
 * config and document, because chosen options outlive a dialog and the next one starts from them.
 * The picture tests skip the dialog: they fill an ExportChoice by hand, pass it to
 * renderExportImage, then to exportQImage, and last to writeExportFile or the clipboard.
 * Remembered choices are shared by the whole process, so they have to be cleared before a test
 * that expects the defaults.
 */
#include "ui/dialogs/dialog_export.h"
#include "support/artifacts.h"
#include "support/memory_cap.h"
#include "support/picture_checks.h"
#include "ui/dialogs/export_format_options.h"
#include "ui/dialogs/export_image.h"
#include "ui/dialogs/save_option_dialogs.h"

#include "app/config_file.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "tests/ui/dialogs/modal_driver.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace export_dialog_test {

// Picks an entry as a user would. QComboBox emits activated only for user interaction, not for
// setCurrentIndex, so it is emitted by hand here; otherwise dialog code listening to that signal
// would not run.
void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Gives each test its own config file and document. Members are destroyed in reverse order, so the
// config goes before the temporary directory that holds its file. Dialogs get raw pointers to both
// and live in the test bodies, hence end first.
class ExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so tests can use the config
        // and the document without checking them.
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ConfigFile>(dir.filePath("Config.ini"));
        // The remembered choices are static and survive from test to test in one process. Without
        // this call the defaults seen by a test would depend on which test ran before it.
        DialogExport::forgetRememberedChoices();
        // The width of 1200 matters later: a preset asking for a width of 3000 is expected to be
        // cut down to it.
        ASSERT_TRUE(doc.Create(1200, 900, vorn::kLayer32bpp));
    }
    QTemporaryDir dir;
    std::unique_ptr<ConfigFile> config;
    vorn::CMangaDocument doc{nullptr, nullptr};
};

TEST_F(ExportDialog, FirstUseShowsTheDefaults)
{
    DialogExport dialog(config.get(), &doc);
    EXPECT_EQ(dialog.windowTitle(), "Export Settings");
    EXPECT_EQ(dialog.sizeHint(), QSize(250, 1));
    QComboBox* formats = dialog.formatList();
    ASSERT_EQ(formats->count(), 8);
    const QStringList texts = {"PNG (24-bit PNG)", "PNG (Transparent PNG)", "JPEG", "BMP", "TIFF", "WebP",
                               "PSD", "Copy to Clipboard"};
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The item data holds the format code. Position and code agree in this list, which is why
    // other tests can pass a position to choose() and compare the result with a kFormat constant.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(formats->itemText(i), texts[i]);
        EXPECT_EQ(formats->itemData(i).toInt(), codes[i]);
    }
    EXPECT_EQ(dialog.format(), DialogExport::kFormatPng24);
    EXPECT_TRUE(dialog.sizeLimitBox()->isChecked());
    EXPECT_EQ(dialog.widthField()->text(), "800");
    EXPECT_EQ(dialog.heightField()->text(), "800");
    EXPECT_EQ(dialog.jpegOptions()->quality(), 90);
    EXPECT_TRUE(dialog.transparentBox()->isChecked());
    EXPECT_FALSE(dialog.layerColorBox()->isChecked());
    // The new document has no coloured 8-bit layer, so there is nothing for this option to act on.
    // The next test covers when it becomes available.
    EXPECT_FALSE(dialog.layerColorBox()->isEnabled());
    // The dialog has not been shown, so isVisible() would be false for every child. isHidden()
    // tells apart the widgets that would stay hidden after show().
    EXPECT_TRUE(dialog.changeDpiBox()->isHidden());
    EXPECT_TRUE(dialog.resolutionList()->isHidden());
    EXPECT_EQ(dialog.resolutionList()->currentText(), "72");
    EXPECT_EQ(dialog.settingsKey(), "dialogSettings/DialogExport/");
    EXPECT_EQ(dialog.defaultPresetTitle(), "PNG (24-bit PNG)");
    EXPECT_FALSE(dialog.remembersLastSettings());
}

TEST_F(ExportDialog, TheLayerColourBoxIsOfferedOnlyForColouredMonoLayers)
{
    int index = -1;
    vorn::CMangaLayer* grey = doc.AddLayer8(&index, false, 0);
    ASSERT_NE(grey, nullptr);
    // Opaque black and opaque white do not count as colours. The comma expression below sets the
    // colour and yields the document, so the assignment is done before the dialog's constructor
    // looks at the layers.
    for (const vorn::TBpp32 colour : {0xFF000000u, 0xFFFFFFFFu})
        EXPECT_FALSE(DialogExport(nullptr, &(grey->color = colour, doc)).layerColorBox()->isEnabled());
    grey->color = 0xFF800000u;
    EXPECT_TRUE(DialogExport(nullptr, &doc).layerColorBox()->isEnabled());
    // Without a document the dialog can still be built, and the box stays disabled.
    EXPECT_FALSE(DialogExport(nullptr, nullptr).layerColorBox()->isEnabled());
}

TEST_F(ExportDialog, EachFormatShowsItsOptionAndGivesItsResults)
{
    DialogExport dialog(config.get(), &doc);
    // isVisible() is true only when the parents are shown as well, so the dialog must be on screen
    // before the loop compares visibility.
    dialog.show();
    struct Case {
        int position;
        QWidget* shown;
        bool keepAlpha;
        int quality;
    };
    // A quality of -1 stands for formats that have no quality setting. The clipboard row expects
    // alpha because its transparency box starts checked. A null widget means that none of the four
    // option widgets may show.
    const Case cases[] = {{0, nullptr, false, -1},
                          {1, nullptr, true, -1},
                          {2, dialog.jpegOptions(), false, 90},
                          {3, nullptr, false, -1},
                          {4, dialog.tiffOptions(), false, -1},
                          {5, dialog.webpOptions(), false, 90},
                          {6, nullptr, false, -1},
                          {7, dialog.transparentBox(), true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        choose(dialog.formatList(), c.position);
        // Checking all four widgets in every round also catches an option left visible from the
        // format chosen before.
        for (QWidget* option : std::initializer_list<QWidget*>{dialog.jpegOptions(), dialog.tiffOptions(),
                                                               dialog.webpOptions(), dialog.transparentBox()})
            EXPECT_EQ(option->isVisible(), option == c.shown);
        EXPECT_EQ(dialog.keepAlpha(), c.keepAlpha);
        EXPECT_EQ(dialog.quality(), c.quality);
    }
    // The loop ended on the clipboard, so its own box decides keepAlpha() here.
    dialog.transparentBox()->setChecked(false);
    EXPECT_FALSE(dialog.keepAlpha());

    // WebP: lossless is quality 100 whatever the slider says; its own
    // transparency box, apart from the clipboard's.
    choose(dialog.formatList(), 5);
    // The slider value of 40 has to survive the switch to lossless. quality() then answers 100,
    // while the option widget still reports 40 to the next dialog further down.
    dialog.webpOptions()->qualitySlider()->setValue(40);
    EXPECT_EQ(dialog.quality(), 40);
    dialog.webpOptions()->losslessBox()->click();
    EXPECT_EQ(dialog.quality(), 100);
    EXPECT_FALSE(dialog.webpOptions()->qualitySlider()->isEnabled());
    // WebP's box starts unchecked, as the table's false for position 5 shows, so one click turns
    // transparency on.
    dialog.webpOptions()->transparentBox()->click();
    EXPECT_TRUE(dialog.keepAlpha());
    // TIFF: no compression, or LZW.
    choose(dialog.formatList(), 4);
    EXPECT_EQ(dialog.tiffCompression(), WidgetTiffOptions::kNone);
    dialog.tiffOptions()->compressionList()->setCurrentIndex(1);
    EXPECT_EQ(dialog.tiffCompression(), WidgetTiffOptions::kLzw);
    dialog.hide();

    // All of it is what the next dialog of the run starts with.
    DialogExport again(config.get(), &doc);
    // The first dialog was only hidden, neither accepted nor destroyed, so the choices must have
    // been remembered as they were made. The lossless state is remembered too: webpQuality() gives
    // 100 although the slider is at 40 and TIFF is the current format.
    EXPECT_EQ(again.format(), DialogExport::kFormatTiff);
    EXPECT_EQ(again.tiffCompression(), WidgetTiffOptions::kLzw);
    EXPECT_EQ(again.webpQuality(), 100);
    EXPECT_EQ(again.webpOptions()->quality(), 40);
    EXPECT_TRUE(again.webpOptions()->keepAlpha());
}

TEST_F(ExportDialog, FormatQualityAndLimitSwitchAreRememberedAlsoAfterCancel)
{
    {
        DialogExport dialog(config.get(), &doc);
        // The answer has to be arranged before exec(), which does not return until the dialog is
        // closed. The callback then runs inside the dialog's own event loop and ends it with
        // reject().
        test::answerNextModal<DialogExport>([](DialogExport* d) {
            choose(d->formatList(), 2);
            d->jpegOptions()->findChild<QSlider*>()->setValue(70);
            d->sizeLimitBox()->click();
            d->reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    DialogExport again(config.get(), &doc);
    EXPECT_EQ(again.format(), DialogExport::kFormatJpeg);
    EXPECT_EQ(again.quality(), 70);
    EXPECT_FALSE(again.sizeLimitBox()->isChecked());
    EXPECT_FALSE(again.widthField()->isEnabled());
    int w = 0;
    int h = 0;
    // With the limit switched off, sizeLimit() answers false even though the disabled fields still
    // hold their text.
    EXPECT_FALSE(again.sizeLimit(w, h));
}

TEST_F(ExportDialog, OnlyAValidLimitIsUsedAndStored)
{
    DialogExport dialog(config.get(), &doc);
    // Both sides must be whole numbers above zero. One bad side spoils the pair: "640" with "-5"
    // is refused although the width alone would do, and "1.5" is refused because it is not an
    // integer.
    const struct {
        const char* width;
        const char* height;
        bool valid;
    } cases[] = {{"640", "480", true}, {"abc", "480", false}, {"0", "480", false}, {"640", "-5", false},
                 {"", "", false},      {"1.5", "2", false},   {"1", "1", true}};
    // Holds the last valid width. It is 640 after the first row, stays 640 through the five
    // refused rows and becomes 1 at the last, and the config must agree after each row.
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        dialog.widthField()->setText(c.width);
        dialog.heightField()->setText(c.height);
        int w = -1;
        int h = -1;
        EXPECT_EQ(dialog.sizeLimit(w, h), c.valid);
        if (c.valid) {
            EXPECT_EQ(w, QString(c.width).toInt());
            stored = w;
        }
        EXPECT_EQ(config->value("exportDialog/width").toInt(), stored);
    }
    // Clipboard transparency is stored at OK whatever the format.
    dialog.transparentBox()->setChecked(false);
    // The format is still the default PNG, so the check after exec() shows that the clipboard's
    // box is stored even when another format is exported.
    test::answerNextModal<DialogExport>([](DialogExport* d) { d->accept(); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(config->value("exportDialog/clipBoardKeepAlpha").toBool());
    DialogExport next(config.get(), &doc);
    // The last valid pair was 1 by 1, so the next dialog starts with it instead of the default
    // 800.
    EXPECT_EQ(next.widthField()->text(), "1");
    EXPECT_FALSE(next.transparentBox()->isChecked());
}

TEST_F(ExportDialog, PresetsRoundTripAndForeignValuesAreHandled)
{
    DialogExport dialog(config.get(), &doc);
    choose(dialog.formatList(), 2);
    const QJsonObject json = dialog.toJson();
    // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared as a
    // whole. Sizes and resolution are stored as text, format and quality as numbers; changing a
    // type would break presets already saved.
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
              R"({"LC":false,"changeDpi":false,"dpi":"72","format":2,"height":"800","quality":90,"sizeLimit":true,"width":"800"})");

    DialogExport other(config.get(), &doc);
    // Moving the second dialog to TIFF first makes sure that JPEG comes from the preset and not
    // from the format remembered from the first dialog.
    choose(other.formatList(), 4);
    other.fromJson(json);
    EXPECT_EQ(other.format(), DialogExport::kFormatJpeg);
    EXPECT_EQ(other.jpegOptions()->quality(), 90);

    // Height is a number here where the dialog writes text, and the width is beyond the document's
    // 1200. Neither makes the preset fail: the values are adjusted and the remaining keys still
    // apply.
    QJsonObject clip{{"format", 7}, {"sizeLimit", false}, {"width", "3000"}, {"height", 500},
                     {"dpi", "150"}, {"changeDpi", true},  {"LC", true},       {"keepAlpha", false}};
    other.fromJson(clip);
    EXPECT_EQ(other.format(), DialogExport::kFormatClipboard);
    EXPECT_EQ(other.widthField()->text(), "1200"); // no wider than the document
    EXPECT_EQ(other.heightField()->text(), "0");   // a number instead of a text
    EXPECT_FALSE(other.sizeLimitBox()->isChecked());
    EXPECT_FALSE(other.widthField()->isEnabled());
    EXPECT_EQ(other.resolutionList()->currentText(), "150");
    EXPECT_TRUE(other.resolutionList()->isEnabled());
    EXPECT_TRUE(other.layerColorBox()->isChecked());
    EXPECT_FALSE(other.keepAlpha());
    // The preset's choices are what a new dialog remembers.
    EXPECT_EQ(DialogExport(config.get(), &doc).format(), DialogExport::kFormatClipboard);

    // Format 9 lies outside the codes 0 to 7. Such a preset is dropped as a whole, so the width of
    // "1" beside it must not get through either; comparing the full JSON shows that nothing moved.
    const QJsonObject before = other.toJson();
    other.fromJson(QJsonObject{{"format", 9}, {"width", "1"}});
    EXPECT_EQ(other.toJson(), before);
    // A quality below the usable range is raised rather than refused: 0 becomes 5.
    other.fromJson(QJsonObject{{"format", 2}, {"quality", 0}});
    EXPECT_EQ(other.quality(), 5);

    // WebP and TIFF carry their own options.
    choose(other.formatList(), 5);
    // The preset stores the slider's 55 and the lossless flag separately, not the resulting
    // quality of 100, so switching lossless off later brings back 55.
    other.webpOptions()->setQuality(55);
    other.webpOptions()->setLossless(true);
    other.webpOptions()->setKeepAlpha(true);
    const QJsonObject webp = other.toJson();
    EXPECT_EQ(webp.value("quality").toInt(), 55);
    EXPECT_TRUE(webp.value("lossless").toBool());
    EXPECT_TRUE(webp.value("keepAlpha").toBool());
    choose(other.formatList(), 4);
    other.tiffOptions()->setCompression(WidgetTiffOptions::kLzw);
    const QJsonObject tiff = other.toJson();
    EXPECT_EQ(tiff.value("compression").toInt(), WidgetTiffOptions::kLzw);
    DialogExport fresh(config.get(), &doc);
    // A new dialog starts from remembered choices, so both options are first set against the
    // presets. What is read afterwards can then only come from fromJson().
    fresh.webpOptions()->setLossless(false);
    fresh.tiffOptions()->setCompression(WidgetTiffOptions::kNone);
    fresh.fromJson(webp);
    // Lossless from the preset makes the effective quality 100, while the option widget keeps the
    // 55 it was given.
    EXPECT_EQ(fresh.quality(), 100);
    EXPECT_EQ(fresh.webpOptions()->quality(), 55);
    EXPECT_TRUE(fresh.keepAlpha());
    fresh.fromJson(tiff);
    EXPECT_EQ(fresh.tiffCompression(), WidgetTiffOptions::kLzw);

    // Written straight into the config, as a number, to stand for an earlier run. The stored
    // resolution must come first in the list and be selected.
    config->setValue("exportDialog/dpi", 150);
    DialogExport stored(config.get(), &doc);
    EXPECT_EQ(stored.resolutionList()->itemText(0), "150");
    EXPECT_EQ(stored.resolutionList()->count(), 4);
    EXPECT_EQ(stored.resolutionList()->currentText(), "150");
}

// ---- The exported picture ---------------------------------------------------------

TEST(ExportImage_Size, TheLimitFitsTheAspectAndNeverEnlarges)
{
    // A choice with the limit on; every other field keeps its default.
    auto limited = [](int w, int h) {
        ExportChoice c;
        c.limitSize = true;
        c.limitWidth = w;
        c.limitHeight = h;
        return c;
    };
    // The smaller of the two ratios is applied to both sides. 2000 x 1000 in 800 x 800 uses 0.4
    // and gives 800 x 400. 900 x 700 in 1000 x 500 is held by the height: 900 * 500 / 700 is
    // 642.86, cut to 642. 10000 x 1 in 100 x 100 would give a height of 0.01, which is kept at 1.
    // A ratio above 1 leaves the size alone, and a limit with a zero side is ignored.
    const struct {
        int docW;
        int docH;
        ExportChoice choice;
        QSize size;
    } cases[] = {
        {2000, 1000, limited(800, 800), {800, 400}},
        {1000, 2000, limited(800, 800), {400, 800}},
        {500, 300, limited(800, 800), {500, 300}},
        {1000, 500, limited(2000, 100), {200, 100}},
        {1000, 1000, limited(300, 300), {300, 300}},
        {900, 700, limited(1000, 500), {642, 500}},
        {10000, 1, limited(100, 100), {100, 1}},
        {2000, 1000, limited(0, 800), {2000, 1000}},
        {2000, 1000, ExportChoice(), {2000, 1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportImageSize(c.docW, c.docH, c.choice), c.size) << c.docW << "x" << c.docH;
}

// Renders small pictures from a document and looks at single pixels. The square covers 10 to 29 in
// both directions, so (15, 15) lies inside it and (100, 100) on the empty page.
class ExportImage_Render : public ::testing::Test {
protected:
    // A 256 x 128 page: transparent, with a half-transparent red square.
    void SetUp() override
    {
        ASSERT_TRUE(doc.Create(256, 128, vorn::kLayer32bpp));
        ASSERT_TRUE(doc.ActiveLayer()->store32.FillRect(10, 10, 20, 20, 0x80FF0000u));
    }
    // Renders the whole picture anew on each call, so a test may change the document between two
    // calls. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    vorn::TBpp32 exported(const ExportChoice& choice, int x, int y)
    {
        vorn::TiledImage32 picture;
        EXPECT_TRUE(renderExportImage(doc, choice, picture));
        return picture.GetPixel(x, y);
    }
    vorn::CMangaDocument doc{nullptr, nullptr};
};

TEST_F(ExportImage_Render, FormatsWithoutAlphaComeOutOnWhiteAndAlphaFormatsKeepTransparency)
{
    ExportChoice opaque;
    EXPECT_EQ(exported(opaque, 100, 100), 0xFFFFFFFFu);
    // Alpha 0x80 is 128 of 255, so white contributes 255 - 128 = 127 to green. One step either way
    // is allowed for rounding.
    const vorn::TBpp32 onWhite = exported(opaque, 15, 15);
    EXPECT_EQ(onWhite >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((onWhite >> 8) & 0xFF), 127, 1); // half red over white

    ExportChoice alpha;
    alpha.keepAlpha = true;
    // Only the alpha is compared, since the colour under a fully transparent pixel is not seen.
    EXPECT_EQ(exported(alpha, 100, 100) >> 24, 0u);
    EXPECT_EQ(exported(alpha, 15, 15), 0x80FF0000u);

    // A document with an opaque background colour is opaque in every format.
    doc.checkerBG = 0;
    doc.bgColor = 0xFF0000FFu;
    EXPECT_EQ(exported(alpha, 100, 100), 0xFF0000FFu);
    EXPECT_EQ(exported(opaque, 100, 100), 0xFF0000FFu);
}

TEST_F(ExportImage_Render, TheLimitShrinksThePictureAndMonoLayersCanBeForcedToBlack)
{
    // 256 x 128 within 64 x 64 is scaled by 0.25, so the picture becomes 64 x 32. The pixel at
    // (60, 30) comes from around (240, 120), well away from the red square.
    ExportChoice small;
    small.limitSize = true;
    small.limitWidth = 64;
    small.limitHeight = 64;
    vorn::TiledImage32 picture;
    ASSERT_TRUE(renderExportImage(doc, small, picture));
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 32);
    EXPECT_EQ(picture.GetPixel(60, 30), 0xFFFFFFFFu);

    int index = -1;
    vorn::CMangaLayer* ink = doc.AddLayer8(&index, false, 0);
    ASSERT_NE(ink, nullptr);
    ink->color = 0xFF800000u;
    // Full coverage of 255 makes the layer's own colour come out unmixed, so the two renderings
    // below can be compared exactly: the layer colour normally, black when forced.
    ASSERT_TRUE(ink->store8.FillRect(200, 50, 10, 10, 255));
    ExportChoice plain;
    EXPECT_EQ(exported(plain, 205, 55), 0xFF800000u);
    ExportChoice forced;
    forced.forceBlackWhite = true;
    EXPECT_EQ(exported(forced, 205, 55), 0xFF000000u);
}

TEST(ExportImage_Files, WrittenFilesReadBackWithTheirSizeAlphaAndQuality)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vorn::CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(1000, 500, vorn::kLayer32bpp));
    // Only the left half is painted. The right half stays empty, to show what each format makes of
    // transparency.
    ASSERT_TRUE(doc.ActiveLayer()->store32.FillRect(0, 0, 500, 500, 0xFF336699u));
    // Detail for the JPEG quality to matter.
    for (int x = 0; x < 500; x += 3)
        ASSERT_TRUE(doc.ActiveLayer()->store32.FillRect(x, (x * 7) % 500, 2, 20, 0xFFFFCC00u));

    struct Case {
        int format;
        bool keepAlpha;
        int quality;
        const char* name;
    };
    const Case cases[] = {{DialogExport::kFormatPng24, false, -1, "a.png"},
                          {DialogExport::kFormatPngAlpha, true, -1, "b.png"},
                          {DialogExport::kFormatJpeg, false, 95, "c.jpg"},
                          {DialogExport::kFormatJpeg, false, 10, "d.jpg"},
                          {DialogExport::kFormatBmp, false, -1, "e.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportChoice choice;
        choice.format = c.format;
        choice.keepAlpha = c.keepAlpha;
        choice.quality = c.quality;
        // 1000 x 500 within 400 x 400 becomes 400 x 200. The edge between the halves then lies at
        // x = 200, so the pixel read at (350, 150) is far enough from it not to pick up JPEG
        // ringing.
        choice.limitSize = true;
        choice.limitWidth = 400;
        choice.limitHeight = 400;
        vorn::TiledImage32 picture;
        ASSERT_TRUE(renderExportImage(doc, choice, picture));
        QImage image;
        ASSERT_TRUE(exportQImage(picture, choice, image));
        // The image format follows from the choice: 32 bits with alpha, 32 bits without alpha for
        // BMP, and packed 24 bits for the other opaque files.
        EXPECT_EQ(image.format(), c.keepAlpha                              ? QImage::Format_ARGB32
                                  : c.format == DialogExport::kFormatBmp ? QImage::Format_RGB32
                                                                         : QImage::Format_RGB888);
        ASSERT_TRUE(writeExportFile(image, dir.filePath(c.name), choice));
        const QImage back(dir.filePath(c.name));
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), QSize(400, 200));
        EXPECT_EQ(back.hasAlphaChannel(), c.keepAlpha);
        // The empty right half: transparent with alpha, else white.
        EXPECT_EQ(back.pixel(350, 150), c.keepAlpha ? 0u : 0xFFFFFFFFu);
    }
    // The two JPEG files hold the same picture at quality 95 and 10, so a smaller second file
    // shows that the quality reached the writer.
    EXPECT_LT(QFile(dir.filePath("d.jpg")).size(), QFile(dir.filePath("c.jpg")).size());
}

TEST(ExportImage_Files, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("keep.png");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    QImage image(4, 4, QImage::Format_RGB888);
    image.fill(Qt::white);
    ExportChoice clipboard;
    clipboard.format = DialogExport::kFormatClipboard;
    // Three ways to fail: a format that is no file format, a null image, and a path that uses an
    // existing file as a directory. Each must answer false, and the bytes read back below must be
    // the old ones.
    EXPECT_FALSE(writeExportFile(image, target, clipboard));
    EXPECT_FALSE(writeExportFile(QImage(), target, ExportChoice()));
    EXPECT_FALSE(writeExportFile(image, target + "/inside.png", ExportChoice()));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old contents");
    EXPECT_EQ(exportFileFilter(DialogExport::kFormatPngAlpha), "PNG (*.png)");
    EXPECT_EQ(exportFileFilter(DialogExport::kFormatJpeg), "JPEG (*.jpg)");
    EXPECT_EQ(exportFileFilter(DialogExport::kFormatBmp), "Bitmap (*.bmp)");
}

TEST(ExportImage_Files, ATypedSuffixChoosesTheFormatAndAnyOtherNameGetsTheChosenOne)
{
    ExportChoice png24;
    // Every choice carries the JPEG and WebP qualities, whatever its own format. When a typed
    // suffix switches the format, the matching quality is taken from here: 70 for .jpg, 100 for
    // .webp.
    png24.jpegQuality = 70;
    png24.webpQuality = 100;
    ExportChoice pngAlpha = png24;
    pngAlpha.format = DialogExport::kFormatPngAlpha;
    pngAlpha.keepAlpha = true;
    ExportChoice jpeg = png24;
    jpeg.format = DialogExport::kFormatJpeg;
    jpeg.quality = 70;
    ExportChoice webp = png24;
    webp.format = DialogExport::kFormatWebp;
    webp.quality = 100;
    ExportChoice bmp = png24;
    bmp.format = DialogExport::kFormatBmp;
    ExportChoice psd = png24;
    psd.format = DialogExport::kFormatPsd;
    struct Case {
        const ExportChoice* chosen;
        const char* typed;
        const char* path;
        int format;
        bool keepAlpha;
        bool flatten;
        int quality;
    };
    // A known suffix wins over the chosen format, in any letter case, and the path stays as typed.
    // An unknown one is kept and the chosen suffix added, so page.txt becomes page.txt.jpg; a
    // trailing dot is not doubled. Flattening is asked for only when the picture was made with
    // alpha and the new format gets none: from transparent PNG to .jpg, .bmp or .psd, but not to
    // .tif.
    const Case cases[] = {
        {&png24, "/d/page.jpg", "/d/page.jpg", DialogExport::kFormatJpeg, false, false, 70},
        {&png24, "/d/page.TIFF", "/d/page.TIFF", DialogExport::kFormatTiff, false, false, -1},
        {&png24, "/d/page.webp", "/d/page.webp", DialogExport::kFormatWebp, false, false, 100},
        {&png24, "/d/page", "/d/page.png", DialogExport::kFormatPng24, false, false, -1},
        {&pngAlpha, "/d/page.Png", "/d/page.Png", DialogExport::kFormatPngAlpha, true, false, -1},
        {&pngAlpha, "/d/page.jpeg", "/d/page.jpeg", DialogExport::kFormatJpeg, false, true, 70},
        {&pngAlpha, "/d/page.tif", "/d/page.tif", DialogExport::kFormatTiff, true, false, -1},
        {&pngAlpha, "/d/page.bmp", "/d/page.bmp", DialogExport::kFormatBmp, false, true, -1},
        {&jpeg, "/d/page.png", "/d/page.png", DialogExport::kFormatPng24, false, false, -1},
        {&jpeg, "/d/page.txt", "/d/page.txt.jpg", DialogExport::kFormatJpeg, false, false, 70},
        {&webp, "/d/page", "/d/page.webp", DialogExport::kFormatWebp, false, false, 100},
        {&bmp, "/d/page.", "/d/page.bmp", DialogExport::kFormatBmp, false, false, -1},
        {&png24, "/d/page.PSD", "/d/page.PSD", DialogExport::kFormatPsd, false, false, -1},
        {&pngAlpha, "/d/page.psd", "/d/page.psd", DialogExport::kFormatPsd, false, true, -1},
        {&psd, "/d/page", "/d/page.psd", DialogExport::kFormatPsd, false, false, -1},
        {&psd, "/d/page.jpg", "/d/page.jpg", DialogExport::kFormatJpeg, false, false, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The path goes in as typed and may come back with a suffix added, so it has to be a
        // variable of its own in each round.
        QString path = QString::fromUtf8(c.typed);
        const ExportChoice file = exportChoiceForFile(*c.chosen, path);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(file.format, c.format);
        EXPECT_EQ(file.keepAlpha, c.keepAlpha);
        EXPECT_EQ(file.flattenOverWhite, c.flatten);
        EXPECT_EQ(file.quality, c.quality);
    }

    // Only the last suffix is replaced, so the dot inside "My.Drawing" survives. An empty document
    // path falls back to "Untitled".
    EXPECT_EQ(exportFileName("/x/y/My.Drawing.kvx", DialogExport::kFormatPng24), "My.Drawing.png");
    EXPECT_EQ(exportFileName("Untitled", DialogExport::kFormatTiff), "Untitled.tif");
    EXPECT_EQ(exportFileName(QString(), DialogExport::kFormatWebp), "Untitled.webp");
    EXPECT_EQ(exportFileName("/x/scan.png", DialogExport::kFormatPsd), "scan.psd");
    EXPECT_EQ(exportFileFilter(DialogExport::kFormatPsd), "PSD (*.psd)");
    EXPECT_EQ(exportFileFilter(DialogExport::kFormatTiff), "TIFF (*.tif)");
    // The clipboard writes no file, so its filter is empty.
    EXPECT_EQ(exportFileFilter(DialogExport::kFormatClipboard), QString());
}

// A picture made with transparency and written where none is kept goes over
// white, as a picture made without it would.
TEST(ExportImage_Files, TransparencyTheFileCannotKeepIsPutOverWhite)
{
    vorn::TiledImage32 picture;
    ASSERT_TRUE(picture.Resize(300, 200));
    // The right half is never filled and stays fully transparent, so it must come out pure white,
    // while the left half is mixed with white.
    ASSERT_TRUE(picture.FillRect(0, 0, 150, 200, 0x80FF0000u));
    ExportChoice flat;
    flat.flattenOverWhite = true;
    QImage image;
    ASSERT_TRUE(exportQImage(picture, flat, image));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(250, 100), 0xFFFFFFFFu);
    const QRgb half = image.pixel(50, 100);
    EXPECT_EQ(qRed(half), 255);
    EXPECT_NEAR(qGreen(half), 127, 1);
}

// The clipboard gets the picture, or, when no image of that size can be
// made, nothing, and the failure is reported instead of an empty image.
TEST(ExportImage_Clipboard, ThePictureOrAReportedFailure)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    vorn::TiledImage32 picture;
    ASSERT_TRUE(picture.Resize(30, 20));
    picture.Fill(0x80FF8000u);
    ASSERT_TRUE(copyExportToClipboard(picture));
    const QImage copied = clipboard->image();
    ASSERT_EQ(copied.size(), QSize(30, 20));
    // The clipboard may hand the image back in another pixel format, so it is converted before the
    // raw value is compared.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32).pixel(5, 5), 0x80FF8000u);

    // Serves as a marker: if the failing copy below touched the clipboard at all, this text would
    // be gone.
    clipboard->setText("kept");
    vorn::TiledImage32 large;
    // 20000 x 20000 pixels at 4 bytes are 1.6 GB as one image. The tiled picture is sized before
    // the cap is set, so that the failure comes from making the image and not from the picture.
    ASSERT_TRUE(large.Resize(20000, 20000));
    {
        // The 1.6 GB image cannot be had within 256 MB more memory.
        const test::TMemoryCap limit(RLIMIT_DATA, rlim_t{256} << 20);
        // Where the cap does not take effect the copy could succeed, and the checks below would
        // mean nothing.
        if (!limit.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        EXPECT_FALSE(copyExportToClipboard(large));
        QImage none;
        EXPECT_FALSE(exportQImage(large, ExportChoice(), none));
        EXPECT_TRUE(none.isNull());
    }
    EXPECT_EQ(clipboard->text(), "kept");
}

TEST(ExportImage_Screenshot, TheDialogIsGrabbedForALook)
{
    DialogExport::forgetRememberedChoices();
    const QString folder = test_support::artifactsFolder();
    // With neither config nor document the dialog shows its built-in defaults, so the screenshots
    // do not depend on stored settings.
    DialogExport dialog(nullptr, nullptr);
    dialog.show();
    const struct {
        int position;
        QWidget* options; // the format's own options, none for PNG
    } shots[] = {{0, nullptr}, {2, dialog.jpegOptions()}, {4, dialog.tiffOptions()}, {5, dialog.webpOptions()}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.position);
        choose(dialog.formatList(), shot.position);
        // Showing and hiding options leaves layout and paint events pending. They have to be
        // handled before grab(), or the picture could show the old arrangement.
        QCoreApplication::processEvents();
        const QImage picture = dialog.grab().toImage();
        EXPECT_TRUE(picture.save(folder + QString("/export_dialog_%1.png").arg(shot.position)));
        // The picture shows the chosen format's name and its options.
        EXPECT_EQ(dialog.formatList()->currentIndex(), shot.position);
        // An area left blank would hold a single colour or so, while drawn text and frames bring
        // more than three.
        EXPECT_GT(test_support::coloursIn(picture, test_support::areaIn(*dialog.formatList(), dialog)), 3);
        if (shot.options) {
            // The area of a hidden widget says nothing about the picture, so visibility is
            // required before its colours are counted.
            ASSERT_TRUE(shot.options->isVisible());
            EXPECT_GT(test_support::coloursIn(picture, test_support::areaIn(*shot.options, dialog)), 3);
        }
    }
    dialog.hide();
}

}  // namespace export_dialog_test
