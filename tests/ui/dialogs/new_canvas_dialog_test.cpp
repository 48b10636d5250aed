/*
 * Drives the new-canvas dialog with simulated input and follows an accepted one through its
 * request, stored settings, size history and resulting document. The page tests read back texts,
 * units and pixel sizes after each input step. The File > New tests keep one temporary folder per
 * test, so a later run of the dialog sees what an earlier one stored. Modal dialogs are answered
 * by a callback that must be registered before the dialog opens, because the opening call returns
 * only after the dialog closes. Expected sizes follow from dpi and 2.54 cm per inch; the standard
 * page drops the fraction, while the comic page rounds.
 */
#include "ui/dialogs/dialog_new.h"
#include "ui/dialogs/dialog_bg_color.h"
#include "ui/dialogs/widget_color_plain.h"
#include "support/artifacts.h"
#include "support/picture_checks.h"
#include "ui/dialogs/new_canvas_request.h"
#include "ui/dialogs/paper_presets.h"
#include "ui/dialogs/widget_bg.h"
#include "ui/dialogs/widget_new_comic.h"
#include "ui/dialogs/widget_new_standard.h"
#include "ui/dialogs/widget_select_color_profile.h"

#include "app/config_file.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "tests/ui/dialogs/modal_driver.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace new_canvas_dialog_test {

// What a user's pick in a combo box does: the index changes and the box
// reports the activation.
void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    // Qt sends activated() only for user interaction, so setCurrentIndex() alone would not reach a
    // handler connected to it. Sent by hand, it also arrives when the index was already the
    // current one.
    emit combo->activated(index);
}

// Replaces the field's text key by key, as typing over a selection does.
void typeInto(QLineEdit* field, const QString& text)
{
    // Real key events are used because setText() does not emit textEdited(). The page therefore
    // also sees the intermediate texts: the field is empty after the Backspace, then grows by one
    // character per key.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QStringList historyTexts(const WidgetNewStandard& page)
{
    // The cast is unchecked and holds only while the history list uses a QStringListModel. The
    // strings come in row order, so element 0 belongs to the row at index(0, 0).
    return static_cast<QStringListModel*>(page.historyList()->model())->stringList();
}

TEST(NewCanvas_StandardPage, StartsWithTheDefaultsAndTheLayerRowOnlyInProfessionalMode)
{
    DialogNew dialog(nullptr, 0);
    EXPECT_EQ(dialog.windowTitle(), "Create New Image");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.sizeHint(), QSize(320, 1));
    ASSERT_EQ(dialog.tabs()->count(), 2);
    EXPECT_EQ(dialog.tabs()->tabText(0), "  Standard  ");
    EXPECT_EQ(dialog.tabs()->tabText(1), "  Comic  ");

    const WidgetNewStandard& page = *dialog.standardPage();
    EXPECT_EQ(page.widthField()->text(), "1600");
    EXPECT_EQ(page.heightField()->text(), "1200");
    EXPECT_EQ(page.widthPixels(), 1600);
    EXPECT_EQ(page.heightPixels(), 1200);
    EXPECT_EQ(page.resolutionCombo()->currentText(), "350");
    EXPECT_EQ(page.resolution(), 350);
    EXPECT_EQ(page.backgroundIndex(), 0);
    EXPECT_EQ(page.backgroundCombo()->itemText(1), "Color");
    EXPECT_EQ(page.paperCombo()->currentIndex(), 0);
    // Fifteen rows are the entry at 0, which stands for no preset, plus the fourteen built-in
    // presets.
    EXPECT_EQ(page.paperCombo()->count(), 15);
    EXPECT_EQ(page.paperCombo()->itemText(3), "A4 (210 * 297 mm)");
    EXPECT_EQ(page.paperCombo()->itemText(14), "LINE Stickers (x4)");
    // Presets of another mode are not offered.
    dialog.standardPage()->addPaperPreset(page.paperCombo(), "Other mode", 1, 1, 0, 0, 0, QColor(), 1);
    // A null combo box is accepted and the call changes nothing, which the unchanged count below
    // confirms together with the preset of the other mode.
    dialog.standardPage()->addPaperPreset(nullptr, "Nowhere", 1, 1, 0, 0, 0, QColor(), 0);
    EXPECT_EQ(page.paperCombo()->count(), 15);
    // Outside professional mode the layer combo box does not exist, so callers have to check the
    // pointer. layerIndex() still answers with 0 in that case.
    EXPECT_EQ(page.layerCombo(), nullptr);
    EXPECT_EQ(page.layerIndex(), 0);
    EXPECT_TRUE(historyTexts(page).isEmpty());
    EXPECT_FALSE(page.widthField()->testAttribute(Qt::WA_InputMethodEnabled));

    // The first member of the environment switches professional mode on; the empty last member
    // leaves the colour chooser at its default.
    DialogNew pro(nullptr, 0, NewCanvasEnvironment{true, nullptr, {}});
    ASSERT_NE(pro.standardPage()->layerCombo(), nullptr);
    EXPECT_EQ(pro.standardPage()->layerCombo()->itemText(1), "8 bit Layer");
    pro.standardPage()->setLayerIndex(1);
    EXPECT_EQ(pro.standardPage()->layerIndex(), 1);
}

TEST(NewCanvas_StandardPage, UnitSwitchRewritesTheFieldsAndNeverMovesThePixelSize)
{
    WidgetNewStandard page(0, false, nullptr);
    choose(page.widthUnitCombo(), kUnitCm);
    choose(page.heightUnitCombo(), kUnitCm);
    // 1600 px at 350 dpi is 1600 * 2.54 / 350 = 11.611 cm and 1200 px is 8.708 cm. The text keeps
    // two decimals without rounding up and drops a trailing zero, hence "8.7" and not "8.71".
    EXPECT_EQ(page.widthField()->text(), "11.61");
    EXPECT_EQ(page.heightField()->text(), "8.7");
    choose(page.widthUnitCombo(), kUnitInch);
    EXPECT_EQ(page.widthField()->text(), "4.57");
    // Going back to pixels must use the remembered size and not the shown text: 4.57 inch at 350
    // dpi would come out as 1599 px, so each round trip would shrink the canvas.
    choose(page.widthUnitCombo(), kUnitPixel);
    choose(page.heightUnitCombo(), kUnitPixel);
    EXPECT_EQ(page.widthField()->text(), "1600");
    EXPECT_EQ(page.heightField()->text(), "1200");
    EXPECT_EQ(page.widthPixels(), 1600);
    EXPECT_EQ(page.heightPixels(), 1200);
}

TEST(NewCanvas_StandardPage, TypedSizesAreReadInTheirUnitAndLimited)
{
    WidgetNewStandard page(0, false, nullptr);
    typeInto(page.widthField(), "25000");
    // In pixels the limit of 20000 is written back into the field itself. In cm, further down, the
    // text stays as typed and only the pixel size is limited.
    EXPECT_EQ(page.widthField()->text(), "20000");
    EXPECT_EQ(page.widthPixels(), 20000);

    page.setResolution(600);
    choose(page.widthUnitCombo(), kUnitCm);
    typeInto(page.widthField(), "100");
    EXPECT_EQ(page.widthField()->text(), "100");
    // 100 cm at 600 dpi would be 23622 px, which is cut to 20000.
    EXPECT_EQ(page.widthPixels(), 20000);
    typeInto(page.widthField(), "21");
    // 21 * 600 / 2.54 = 4960.6, and the fraction is dropped.
    EXPECT_EQ(page.widthPixels(), 4960);

    // Width in cm, height in pixels: each field in its own unit.
    typeInto(page.heightField(), "900");
    EXPECT_EQ(page.heightPixels(), 900);
    // Text that is no number keeps the size; a resolution change recomputes
    // both sides from the texts.
    typeInto(page.heightField(), "abc");
    EXPECT_EQ(page.heightPixels(), 900);
    typeInto(page.heightField(), "1000");
    page.resolutionCombo()->setEditText("350");
    // The width text "21" is read again at 350 dpi: 21 * 350 / 2.54 = 2893.7, so 2893. The height
    // is in pixels and does not depend on the resolution.
    EXPECT_EQ(page.widthPixels(), 2893);
    EXPECT_EQ(page.heightPixels(), 1000);
    // A cm length of 0 is raised to a pixel.
    typeInto(page.widthField(), "0");
    EXPECT_EQ(page.widthPixels(), 1);
}

TEST(NewCanvas_StandardPage, APaperPresetFillsTheFieldsUntilTheResolutionChanges)
{
    WidgetNewStandard page(0, false, nullptr);
    // Changing the index is enough here, without the activation that choose() adds, so the page
    // reacts to the paper box's index change itself.
    page.paperCombo()->setCurrentIndex(3);
    EXPECT_EQ(page.widthField()->text(), "21.0");
    EXPECT_EQ(page.heightField()->text(), "29.7");
    EXPECT_EQ(page.widthUnit(), kUnitCm);
    EXPECT_EQ(page.heightUnit(), kUnitCm);
    EXPECT_EQ(page.widthPixels(), 2893);
    // 29.7 * 350 / 2.54 = 4092.5, cut to 4092.
    EXPECT_EQ(page.heightPixels(), 4092);
    EXPECT_EQ(page.paperCombo()->currentIndex(), 3);

    choose(page.resolutionCombo(), 1); // "600"
    EXPECT_EQ(page.widthPixels(), 4960);
    EXPECT_EQ(page.heightPixels(), 7015);
    // The new resolution recomputes the pixels from the texts, 29.7 cm now giving 7015, and then
    // the preset selection falls back to 0. Filling the fields from a preset must not trigger that
    // same fallback, which the check for index 3 above covers.
    EXPECT_EQ(page.paperCombo()->currentIndex(), 0);

    page.paperCombo()->setCurrentIndex(14);
    EXPECT_EQ(page.widthField()->text(), "1480");
    EXPECT_EQ(page.widthUnit(), kUnitPixel);
    // This preset is given in pixels, so it yields 1480 * 1280 even though the resolution is 600
    // by now.
    EXPECT_EQ(page.widthPixels(), 1480);
    EXPECT_EQ(page.heightPixels(), 1280);
    typeInto(page.widthField(), "1500");
    EXPECT_EQ(page.paperCombo()->currentIndex(), 0);
}

TEST(NewCanvas_StandardPage, ExchangingTwiceGivesBackTextsUnitsAndSizes)
{
    WidgetNewStandard page(0, false, nullptr);
    choose(page.widthUnitCombo(), kUnitCm);
    // Text, unit and pixel size of each side move together. The pixel sizes are swapped and not
    // recomputed, since "11.61" cm read at 350 dpi would give 1599 instead of 1600.
    page.onExchange();
    EXPECT_EQ(page.widthField()->text(), "1200");
    EXPECT_EQ(page.heightField()->text(), "11.61");
    EXPECT_EQ(page.widthUnit(), kUnitPixel);
    EXPECT_EQ(page.heightUnit(), kUnitCm);
    EXPECT_EQ(page.widthPixels(), 1200);
    EXPECT_EQ(page.heightPixels(), 1600);
    // The exchanged units are the ones the fields are read in.
    typeInto(page.heightField(), "2.54");
    // 2.54 cm is exactly one inch, so the pixel count equals the resolution of 350.
    EXPECT_EQ(page.heightPixels(), 350);
    typeInto(page.heightField(), "11.61");
    page.onExchange();
    EXPECT_EQ(page.widthField()->text(), "11.61");
    EXPECT_EQ(page.heightField()->text(), "1200");
    EXPECT_EQ(page.widthUnit(), kUnitCm);
    EXPECT_EQ(page.heightUnit(), kUnitPixel);
    EXPECT_EQ(page.heightPixels(), 1200);
}

// ---- Background swatch ---------------------------------------------------------

TEST(NewCanvas_Swatch, ShowsItsChoiceInTheLeftHalfInsideADarkFrame)
{
    WidgetBG swatch;
    swatch.resize(100, 20);
    // The swatch is never shown here, and Qt holds back the resize event of a hidden widget until
    // it is shown, so the image is rebuilt explicitly after the resize.
    swatch.updateImage();
    const vorn::CImageView& image = swatch.image();
    ASSERT_EQ(image.width, 50);
    ASSERT_EQ(image.height, 20);
    // Pixels are compared with their alpha bits forced on, so these checks judge the colour
    // channels only and say nothing about the image's alpha.
    const vorn::TBpp32 frame = 0xFF202020u;
    for (const QPoint p : {QPoint(0, 0), QPoint(49, 0), QPoint(0, 19), QPoint(49, 19), QPoint(25, 0), QPoint(0, 10),
                           QPoint(49, 10), QPoint(25, 19)})
        EXPECT_EQ(image.GetPixel(p.x(), p.y()) | 0xFF000000u, frame) << p.x() << "," << p.y();
    // 4 x 4 checker squares, white first.
    EXPECT_EQ(image.GetPixel(1, 1) | 0xFF000000u, 0xFFFFFFFFu);
    // x = 5 lies in the second square of the first row, which is grey. Moving down to (5, 5)
    // changes the parity again and gives white.
    EXPECT_EQ(image.GetPixel(5, 1) | 0xFF000000u, 0xFFE0E0E0u);
    EXPECT_EQ(image.GetPixel(5, 5) | 0xFF000000u, 0xFFFFFFFFu);

    swatch.setBackground(WidgetBG::kModeColor, 0xFF3366CCu);
    EXPECT_EQ(swatch.image().GetPixel(10, 10) | 0xFF000000u, 0xFF3366CCu);
    EXPECT_EQ(swatch.image().GetPixel(0, 10) | 0xFF000000u, frame);
}

// Each swatch answers to its own page: a colour chosen in one dialog never
// reaches another one, and the colour chooser previews on no document.
TEST(NewCanvas_Swatch, AChosenColourSelectsColourOnItsOwnPageOnly)
{
    vorn::TBpp32 offered = 0;
    int asked = 0;
    bool confirm = true;
    const BackgroundColorChooser chooser = [&](QWidget*, vorn::TBpp32 initial, vorn::TBpp32& out) {
        ++asked;
        offered = initial;
        out = 0x00123456u; // alpha is the chooser's business; the swatch makes it opaque
        // `out` has been written even when the answer is false, so the swatch has to go by the
        // return value and not by whether a colour arrived.
        return confirm;
    };
    DialogNew first(nullptr, 0, NewCanvasEnvironment{false, nullptr, chooser});
    DialogNew second(nullptr, 0, NewCanvasEnvironment{false, nullptr, chooser});
    WidgetNewStandard& page = *first.standardPage();
    // The swatch keeps a colour in transparent mode too. The chooser must be offered this one as
    // its starting colour.
    page.swatch()->setBackground(WidgetBG::kModeTransparent, 0xFFABCDEFu);

    confirm = false;
    QTest::mouseClick(page.swatch(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered, 0xFFABCDEFu);
    EXPECT_EQ(page.backgroundIndex(), 0);
    EXPECT_EQ(page.swatch()->mode(), WidgetBG::kModeTransparent);

    confirm = true;
    // The right button opens the chooser just as the left one does above.
    QTest::mouseClick(page.swatch(), Qt::RightButton);
    EXPECT_EQ(page.backgroundIndex(), 1);
    EXPECT_EQ(page.swatch()->mode(), WidgetBG::kModeColor);
    // The chooser delivered 0x00123456; the stored colour has its alpha raised to 0xFF. The page's
    // combo box has moved to "Color" along with the swatch.
    EXPECT_EQ(page.swatch()->color(), 0xFF123456u);
    EXPECT_EQ(second.standardPage()->backgroundIndex(), 0);
    EXPECT_EQ(second.standardPage()->swatch()->mode(), WidgetBG::kModeTransparent);

    // Back to "Transparent" through the combo box: the swatch follows.
    choose(page.backgroundCombo(), 0);
    EXPECT_EQ(page.swatch()->mode(), WidgetBG::kModeTransparent);
    // Only the mode changes, so the last chosen colour is still there when the user goes back to
    // "Color".
    EXPECT_EQ(page.swatch()->color(), 0xFF123456u);
}

TEST(NewCanvas_Swatch, TheBackgroundColourDialogIsTheDefaultChooser)
{
    WidgetBG swatch;
    swatch.setBackground(WidgetBG::kModeTransparent, 0xFF00FF00u);
    vorn::TBpp32 picked = 0;
    // The answer is registered before the click because the click does not return until the modal
    // dialog has closed. `picked` is captured by reference and must outlive that click.
    test::answerNextModal<DialogBgColor>([&picked](DialogBgColor* d) {
        // The picker starts on the nearest colour it shows to the swatch's.
        const vorn::TBpp32 start = d->selectedColor();
        // Shifts 0, 8 and 16 compare blue, green and red one by one. Each may be off by 8, since
        // the picker shows only a limited set of colours.
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((start >> shift) & 0xff), int((0xFF00FF00u >> shift) & 0xff), 8) << shift;
        const QPoint at(d->picker->width() / 3, d->picker->height() / 2);
        QTest::mousePress(d->picker, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(d->picker, Qt::LeftButton, Qt::NoModifier, at);
        picked = d->selectedColor();
        d->accept();
    });
    QTest::mouseClick(&swatch, Qt::LeftButton);
    // Without this check the test could pass although the mouse press had no effect, because the
    // picker would simply return the swatch's starting colour.
    EXPECT_NE(picked, 0xFF00FF00u) << "the click picked nothing";
    EXPECT_EQ(swatch.mode(), WidgetBG::kModeColor);
    EXPECT_EQ(swatch.color(), picked);

    // The second round picks another spot but rejects the dialog, so the swatch must keep the
    // colour accepted before.
    test::answerNextModal<DialogBgColor>([](DialogBgColor* d) {
        const QPoint at(2, 2);
        QTest::mousePress(d->picker, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(d->picker, Qt::LeftButton, Qt::NoModifier, at);
        d->reject();
    });
    QTest::mouseClick(&swatch, Qt::LeftButton);
    EXPECT_EQ(swatch.color(), picked);
}

// ---- Size history in the page ------------------------------------------------------

class NewCanvas_History : public ::testing::Test {
protected:
    // A fatal assertion in SetUp() makes GoogleTest skip the test body, so no test runs without
    // its folder. Every test gets a fresh fixture object and with it an empty folder, which
    // QTemporaryDir removes on destruction.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString historyPath() const { return dir.filePath("NewHistory.ini"); }
    QTemporaryDir dir;
};

TEST_F(NewCanvas_History, ClickingAnEntryRestoresItAndDeletingNeedsASelection)
{
    // The records are written in list order, so rows 0, 1 and 2 below are these three. The last
    // one mixes units and has a resolution beyond the limit of 2400.
    ASSERT_TRUE(writeNewCanvasHistory(historyPath(), {{21, 29.7, kUnitCm, kUnitCm, 600}, {800, 600, 0, 0, 72},
                                                      {10, 10, kUnitCm, kUnitInch, 5000}}));
    DialogNew dialog(nullptr, 0);
    WidgetNewStandard& page = *dialog.standardPage();
    page.readHistory(historyPath());
    page.refreshHistoryList();
    EXPECT_EQ(historyTexts(page),
              QStringList({"21 cm * 29.7 cm (600 dpi)", "800 px * 600 px (72 dpi)", "10 cm * 10 inch (5000 dpi)"}));
    dialog.show();
    EXPECT_FALSE(page.deleteButton()->isEnabled());

    const QModelIndex first = page.historyList()->model()->index(0, 0);
    page.historyList()->setCurrentIndex(first);
    // The slot is called directly, after the row was made current by hand. Restoring uses the
    // index passed in, whereas deleting goes by the current row.
    page.onHistoryClick(first);
    EXPECT_EQ(page.widthField()->text(), "21");
    EXPECT_EQ(page.heightField()->text(), "29.7");
    EXPECT_EQ(page.widthUnit(), kUnitCm);
    EXPECT_EQ(page.resolutionCombo()->currentText(), "600");
    EXPECT_EQ(page.widthPixels(), 4960);
    EXPECT_EQ(page.heightPixels(), 7015);
    EXPECT_EQ(page.paperCombo()->currentIndex(), 0);
    EXPECT_TRUE(page.deleteButton()->isEnabled());

    // A record above the resolution limit sizes the canvas for the
    // resolution it will really get.
    const QModelIndex third = page.historyList()->model()->index(2, 0);
    page.onHistoryClick(third);
    EXPECT_EQ(page.resolutionCombo()->currentText(), "5000");
    EXPECT_EQ(page.resolution(), 2400);
    // 10 cm at the limited 2400 dpi is 9448.8, so 9448; at the recorded 5000 dpi it would be
    // 19685.
    EXPECT_EQ(page.widthPixels(), 9448);
    // 10 inches at 2400 dpi are 24000 px. Restoring a record does not apply the limit of 20000
    // that typing does.
    EXPECT_EQ(page.heightPixels(), 20000 + 4000);

    page.historyList()->setCurrentIndex(page.historyList()->model()->index(1, 0));
    page.onHistoryDelete();
    EXPECT_EQ(historyTexts(page), QStringList({"21 cm * 29.7 cm (600 dpi)", "10 cm * 10 inch (5000 dpi)"}));
    // Deleting leaves no current row, so the button goes back to disabled until another entry is
    // selected.
    EXPECT_FALSE(page.deleteButton()->isEnabled());
    page.onHistoryDelete(); // no current entry: nothing goes
    EXPECT_EQ(page.history().size(), 2u);
    dialog.hide();
}

// ---- File > New around the dialog ----------------------------------------------------

class NewCanvas_FileNew : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is checked first because the settings file is created inside it.
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ConfigFile>(dir.filePath("Config.ini"));
    }
    QString historyPath() const { return dir.filePath("NewHistory.ini"); }

    // One File > New: the dialog filled from the settings, answered by
    // `answer`, and on OK the request, its document and the stored choices.
    bool run(const std::function<void(DialogNew*)>& answer, NewCanvasRequest& out,
             const NewCanvasEnvironment& environment = {})
    {
        // A new dialog is built for each run, so anything it shows beyond the defaults can only
        // have come from the settings and the history file.
        DialogNew dialog(nullptr, 0, environment);
        loadNewCanvasDialog(dialog, *config, historyPath());
        test::answerNextModal<DialogNew>(answer);
        // On Cancel `out` is left untouched and nothing is stored. The tests that expect false
        // pass their request only because the parameter is required.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        out = newCanvasRequest(dialog);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed store is
        // reported here and the run still counts as accepted.
        EXPECT_TRUE(storeNewCanvasChoices(dialog, out, *config, historyPath()));
        return true;
    }

    // Members are destroyed in reverse order, so `config` is gone before the folder that holds its
    // file is removed. Keep this order.
    QTemporaryDir dir;
    std::unique_ptr<ConfigFile> config;
};

TEST_F(NewCanvas_FileNew, FirstRunGivesTheDefaultsAndStoresTheStandardKeysWithoutColour)
{
    NewCanvasRequest request;
    ASSERT_TRUE(run([](DialogNew* d) { d->accept(); }, request));
    EXPECT_EQ(request.tab, 0);
    EXPECT_EQ(request.width, 1600);
    EXPECT_EQ(request.height, 1200);
    EXPECT_EQ(request.dpi, 350);
    EXPECT_EQ(request.layerKind, vorn::kLayer32bpp);
    EXPECT_TRUE(request.transparentBackground);

    for (const char* key : {"tabIndex", "width", "height", "widthUnit", "heightUnit", "widthStr", "heightStr", "dpi",
                            "layer", "bgIndex", "profileRGB", "profileCMYK"})
        EXPECT_TRUE(config->contains(QString("newDialog/") + key)) << key;
    // Colour keys are written only when a colour is chosen, and the comic keys only when the comic
    // page is accepted. The standard run here needs neither.
    EXPECT_FALSE(config->contains("newDialog/bgColorR"));
    EXPECT_FALSE(config->contains("newDialog/comicTemplate"));
    EXPECT_EQ(config->value("newDialog/width").toInt(), 1600);
    EXPECT_EQ(readNewCanvasHistory(historyPath()).size(), 1u);

    vorn::CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(request.width, request.height, request.layerKind));
    EXPECT_TRUE(finishNewCanvasDocument(request, doc));
    // checkerBG is 1 for a transparent background and 0 for a coloured one.
    EXPECT_EQ(doc.checkerBG, 1);
}

TEST_F(NewCanvas_FileNew, ChoicesComeBackAtTheNextRunAndCancelStoresNothing)
{
    const BackgroundColorChooser teal = [](QWidget*, vorn::TBpp32, vorn::TBpp32& out) {
        out = 0xFF008080u;
        return true;
    };
    NewCanvasRequest request;
    ASSERT_TRUE(run(
        [](DialogNew* d) {
            WidgetNewStandard& page = *d->standardPage();
            page.paperCombo()->setCurrentIndex(9); // B5 in cm
            choose(page.resolutionCombo(), 1);      // 600 dpi, recomputed from the texts
            // By now the height is 25.7 * 600 / 2.54 = 6070.8, so 6070 px. Switching its unit
            // writes that number into the field, and "6070" is the text that gets stored.
            choose(page.heightUnitCombo(), kUnitPixel);
            QTest::mouseClick(page.swatch(), Qt::LeftButton);
            page.layerCombo()->setCurrentIndex(1);
            d->accept();
        },
        request, NewCanvasEnvironment{true, nullptr, teal}));
    // 18.2 * 600 / 2.54 = 4299.2, with the fraction dropped.
    EXPECT_EQ(request.width, 4299);
    EXPECT_EQ(request.height, 6070);
    EXPECT_EQ(request.dpi, 600);
    EXPECT_EQ(request.layerKind, vorn::kLayer8bpp);
    EXPECT_FALSE(request.transparentBackground);
    EXPECT_EQ(request.backgroundColor, 0xFF008080u);
    EXPECT_EQ(config->value("newDialog/bgColorG").toInt(), 0x80);
    EXPECT_EQ(config->value("newDialog/heightStr").toString(), "6070");

    vorn::CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(request.width, request.height, request.layerKind));
    EXPECT_TRUE(finishNewCanvasDocument(request, doc));
    EXPECT_EQ(doc.checkerBG, 0);
    EXPECT_EQ(doc.bgColor, 0xFF008080u);

    // The next run shows what was chosen.
    ASSERT_FALSE(run(
        [](DialogNew* d) {
            // The texts are restored as typed, "18.2" and "6070" with different units, instead of
            // being rebuilt from the pixel size.
            const WidgetNewStandard& page = *d->standardPage();
            EXPECT_EQ(page.widthField()->text(), "18.2");
            EXPECT_EQ(page.heightField()->text(), "6070");
            EXPECT_EQ(page.widthUnit(), kUnitCm);
            EXPECT_EQ(page.heightUnit(), kUnitPixel);
            EXPECT_EQ(page.resolutionCombo()->currentText(), "600");
            EXPECT_EQ(page.backgroundIndex(), 1);
            EXPECT_EQ(page.swatch()->color(), 0xFF008080u);
            EXPECT_EQ(page.layerIndex(), 1);
            EXPECT_EQ(page.history().size(), 1u);
            d->reject();
        },
        request, NewCanvasEnvironment{true, nullptr, {}}));

    // A stored resolution above the limit shows as typed but the canvas
    // gets 2400 dpi; Cancel writes nothing, OK writes the limited value.
    config->setValue("newDialog/dpi", 5000);
    // The bytes are taken after the resolution was changed above, so the comparison covers only
    // what the cancelled run does to the file.
    const QByteArray before = [&] {
        QFile f(config->path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(run([](DialogNew* d) { d->reject(); }, request));
    QFile after(config->path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    ASSERT_TRUE(run(
        [](DialogNew* d) {
            EXPECT_EQ(d->standardPage()->resolutionCombo()->currentText(), "5000");
            d->accept();
        },
        request));
    EXPECT_EQ(request.dpi, 2400);
    EXPECT_EQ(config->value("newDialog/dpi").toInt(), 2400);
}

TEST_F(NewCanvas_FileNew, HistoryDeletionsReachTheFileOnlyWithOkOnTheStandardPage)
{
    NewCanvasHistory old;
    // Widths 100 to 119 fill the history to its maximum of twenty. The list is stored newest
    // first, so 119 is the oldest record.
    for (int i = 0; i < 20; ++i)
        old.push_back({100.0 + i, 100, 0, 0, 350});
    ASSERT_TRUE(writeNewCanvasHistory(historyPath(), old));
    auto deleteAll = [](DialogNew* d) {
        WidgetNewStandard& page = *d->standardPage();
        // The loop ends because each deletion removes the row just made current. Only the page's
        // own copy shrinks; the file is not touched until the dialog is accepted.
        while (!page.history().empty()) {
            page.historyList()->setCurrentIndex(page.historyList()->model()->index(0, 0));
            page.onHistoryDelete();
        }
    };
    NewCanvasRequest request;
    ASSERT_FALSE(run(
        [&](DialogNew* d) {
            deleteAll(d);
            d->reject();
        },
        request));
    EXPECT_EQ(readNewCanvasHistory(historyPath()), old);

    ASSERT_TRUE(run(
        [&](DialogNew* d) {
            deleteAll(d);
            // The deletions were made on the standard page, but OK is given on the comic page, so
            // they are dropped and the file keeps all twenty records.
            d->tabs()->setCurrentIndex(1);
            d->accept();
        },
        request));
    EXPECT_EQ(readNewCanvasHistory(historyPath()), old);

    ASSERT_TRUE(run(
        [&](DialogNew* d) {
            deleteAll(d);
            d->tabs()->setCurrentIndex(0); // the last run left the comic page current
            d->accept();
        },
        request));
    const NewCanvasHistory now = readNewCanvasHistory(historyPath());
    // All old records are deleted, then the accepted size is added to the empty list, leaving
    // exactly one. It is the default 1600 * 1200 because the runs before it stored no standard
    // size.
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0], (NewCanvasHistoryEntry{1600, 1200, 0, 0, 350}));

    // A twenty-first size pushes the oldest out; the same size twice is kept once.
    ASSERT_TRUE(writeNewCanvasHistory(historyPath(), old));
    ASSERT_TRUE(run([](DialogNew* d) { d->accept(); }, request));
    ASSERT_TRUE(run([](DialogNew* d) { d->accept(); }, request));
    const NewCanvasHistory capped = readNewCanvasHistory(historyPath());
    ASSERT_EQ(capped.size(), 20u);
    EXPECT_EQ(capped[0], (NewCanvasHistoryEntry{1600, 1200, 0, 0, 350}));
    EXPECT_EQ(capped[1].width, 100.0);
    // The new size takes position 0 and shifts the others down by one, so 118 ends up last and 119
    // has dropped out. The second identical run must not push out another.
    EXPECT_EQ(capped[19].width, 118.0);
}

// ---- Comic page ---------------------------------------------------------------------

TEST(NewCanvas_ComicPage, TemplatesSpreadAndFrameControlsFollowTheUser)
{
    WidgetNewComic page(0);
    EXPECT_EQ(page.resolutionCombo()->currentText(), "600");
    // The page adds 0.6 cm of bleed to the finished 20.0 cm: 20.6 * 600 / 2.54 = 4866.1. The
    // result is rounded to the nearest pixel.
    EXPECT_EQ(page.pageWidthPixels(), 4866);
    EXPECT_EQ(page.pageHeightPixels(), 7228);
    EXPECT_EQ(page.frameCaption()->text(), "0.68 mm");
    EXPECT_FALSE(page.spineField()->isEnabled());
    page.updateFrameControls();
    EXPECT_FALSE(page.frameWidthSpin()->isEnabled());

    page.templateCombo()->setCurrentIndex(kComicTemplateDoujinshi);
    EXPECT_EQ(page.finishWidthField()->text(), "18.2");
    EXPECT_EQ(page.safeHeightField()->text(), "22.0");
    // 18.8 * 600 / 2.54 = 4440.9, which rounds up to 4441; the standard page would have cut it to
    // 4440.
    EXPECT_EQ(page.pageWidthPixels(), 4441);
    QTest::mouseClick(page.spreadBox(), Qt::LeftButton);
    EXPECT_TRUE(page.spreadBox()->isChecked());
    EXPECT_TRUE(page.spineField()->isEnabled());
    EXPECT_EQ(page.spineField()->text(), "0");
    EXPECT_EQ(page.templateCombo()->currentIndex(), kComicTemplateDoujinshi);
    // A spread doubles the finished width but adds the bleed once: (2 * 18.2 + 0.6) * 600 / 2.54 =
    // 8740.2. Ticking the box keeps the template.
    EXPECT_EQ(page.pageWidthPixels(), 8740);
    typeInto(page.spineField(), "5");
    EXPECT_EQ(page.templateCombo()->currentIndex(), kComicTemplateBlank);
    // The spine is typed in millimetres, so 5 adds 0.5 cm: 37.5 * 600 / 2.54 = 8858.3. Unlike the
    // spread box, a typed spine turns the template to blank.
    EXPECT_EQ(page.pageWidthPixels(), 8858);
    QTest::mouseClick(page.spreadBox(), Qt::LeftButton);
    EXPECT_TRUE(page.spineField()->text().isEmpty());
    EXPECT_EQ(page.pageWidthPixels(), 4441);

    // A four-panel template clears the spread and enables the frame width;
    // the spread box then returns the template to blank.
    QTest::mouseClick(page.spreadBox(), Qt::LeftButton);
    page.templateCombo()->setCurrentIndex(kComicTemplateYonkoma);
    EXPECT_FALSE(page.spreadBox()->isChecked());
    EXPECT_TRUE(page.frameWidthSpin()->isEnabled());
    EXPECT_EQ(page.finishWidthField()->text(), "22.0");
    QTest::mouseClick(page.spreadBox(), Qt::LeftButton);
    EXPECT_EQ(page.templateCombo()->currentIndex(), kComicTemplateBlank);
    EXPECT_FALSE(page.frameWidthSpin()->isEnabled());

    // Bleed and resolution edits keep the template.
    page.templateCombo()->setCurrentIndex(kComicTemplateProfessional);
    typeInto(page.bleedField(), "5");
    page.resolutionCombo()->setEditText("350");
    EXPECT_EQ(page.templateCombo()->currentIndex(), kComicTemplateProfessional);
    // The caption is the frame width in mm at the current resolution: 16 * 25.4 / 350 = 1.161. It
    // has to follow both a new resolution and a new frame width.
    EXPECT_EQ(page.frameCaption()->text(), "1.16 mm");
    page.frameWidthSpin()->setValue(32);
    EXPECT_EQ(page.frameCaption()->text(), "2.32 mm");
}

TEST_F(NewCanvas_FileNew, TheComicPageMakesItsCanvasGuideAndPanelsAndStoresItsOwnKeys)
{
    NewCanvasRequest request;
    ASSERT_TRUE(run(
        [](DialogNew* d) {
            d->tabs()->setCurrentIndex(1);
            WidgetNewComic& comic = *d->comicPage();
            comic.templateCombo()->setCurrentIndex(kComicTemplateYonkoma);
            comic.frameWidthSpin()->setValue(12);
            comic.setBackgroundIndex(1);
            d->accept();
        },
        request));
    EXPECT_EQ(request.tab, 1);
    EXPECT_EQ(request.dpi, 600);
    // The expected size is computed with the same rounding as the page: 22.6 cm gives 5339 px and
    // 31.6 cm gives 7465 px.
    EXPECT_EQ(request.width, std::lround((22.0 + 0.6) * 600 / 2.54));
    EXPECT_EQ(request.height, std::lround((31.0 + 0.6) * 600 / 2.54));
    EXPECT_EQ(request.layerKind, vorn::kLayer32bpp);

    vorn::CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(request.width, request.height, request.layerKind));
    doc.SetResolution(request.dpi);
    ASSERT_TRUE(finishNewCanvasDocument(request, doc));
    EXPECT_EQ(doc.checkerBG, 0);
    EXPECT_DOUBLE_EQ(doc.comicGuide.innerWidth, 18.0);
    EXPECT_DOUBLE_EQ(doc.comicGuide.outerHeight, 31.0);
    // The panels go into a layer of their own at index 0, and the layer to draw on stays active
    // above it at index 1.
    ASSERT_EQ(doc.LayerCount(), 2);
    EXPECT_EQ(doc.GetLayer(0)->name, L"Panels");
    EXPECT_EQ(doc.GetLayer(0)->materials.Count(), 8);
    EXPECT_EQ(doc.ActiveIndex(), 1);

    EXPECT_EQ(config->value("newDialog/tabIndex").toInt(), 1);
    EXPECT_EQ(config->value("newDialog/comicTemplate").toInt(), 3);
    // The comic page stores its sizes under keys ending in 2, as texts. Both pages can thus be
    // remembered side by side without overwriting each other.
    EXPECT_EQ(config->value("newDialog/width2").toString(), "22.0");
    EXPECT_EQ(config->value("newDialog/dpi2").toString(), "600");
    EXPECT_EQ(config->value("newDialog/frameWidth").toInt(), 12);
    EXPECT_EQ(config->value("newDialog/bgIndex2").toInt(), 1);
    EXPECT_FALSE(config->contains("newDialog/width"));
    // Only the standard page feeds the size history, so accepting the comic page does not even
    // create the file.
    EXPECT_FALSE(QFile::exists(historyPath()));

    // Restored at the next run, with the frame controls of the template.
    ASSERT_FALSE(run(
        [](DialogNew* d) {
            EXPECT_EQ(d->tabs()->currentIndex(), 1);
            const WidgetNewComic& comic = *d->comicPage();
            EXPECT_EQ(comic.templateCombo()->currentIndex(), kComicTemplateYonkoma);
            EXPECT_EQ(comic.frameWidthSpin()->value(), 12);
            EXPECT_TRUE(comic.frameWidthSpin()->isEnabled());
            // 12 * 25.4 / 600 = 0.508, so the caption is already computed from the restored frame
            // width and resolution.
            EXPECT_EQ(comic.frameCaption()->text(), "0.51 mm");
            EXPECT_EQ(comic.backgroundIndex(), 1);
            d->reject();
        },
        request));
}

// ---- Screenshots --------------------------------------------------------------------

TEST(NewCanvas_Screenshots, BothTabsAreGrabbedForALook)
{
    const QString folder = test_support::artifactsFolder();
    DialogNew dialog(nullptr, 0, NewCanvasEnvironment{true, nullptr, {}});
    dialog.standardPage()->paperCombo()->setCurrentIndex(3);
    dialog.show();
    dialog.adjustSize();
    // The paper's size on the first tab, the finished size on the second.
    const QLineEdit* fields[] = {dialog.standardPage()->widthField(), dialog.comicPage()->finishWidthField()};
    EXPECT_EQ(dialog.standardPage()->widthField()->text(), "21.0");
    EXPECT_EQ(dialog.standardPage()->heightField()->text(), "29.7");
    for (int tab : {0, 1}) {
        dialog.tabs()->setCurrentIndex(tab);
        // Pending layout and paint events are handled before the grab, so the picture shows the
        // tab that was just selected.
        QCoreApplication::processEvents();
        const QImage shot = dialog.grab().toImage();
        EXPECT_GT(shot.width(), 0);
        EXPECT_TRUE(shot.save(folder + QString("/new_canvas_tab%1.png").arg(tab)));
        const QLineEdit& field = *fields[tab];
        // A widget on a tab that is not current counts as hidden, so this also proves that the
        // switch took place.
        ASSERT_TRUE(field.isVisible()) << tab;
        EXPECT_FALSE(field.text().isEmpty()) << tab;
        // More than three colours in the field's area mean that something beyond a flat background
        // was painted there.
        EXPECT_GT(test_support::coloursIn(shot, test_support::areaIn(field, dialog)), 3) << tab;
    }
    dialog.hide();
}

}  // namespace new_canvas_dialog_test
