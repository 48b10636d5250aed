// The text dialog driven as a user would: loading and writing styles, the
// size steps and limits, the one-second preview pause, the colour swatch,
// presets that keep the typed text, and a text layer made through the
// dialog that is one undo step and survives a save.
#include "support/artifacts.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/widget_text_color.h"

#include "app/config_file.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/text_layer_commands.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/history/manga_history.h"
#include "engine/text/gdi/text_engine_win.h"
#include "tests/ui/dialogs/modal_driver.h"
#include "tests/support/text_redraw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace dialog_text_test {

using namespace vorn;

// Works the text dialog through its widgets and checks the style it hands out, the preview it
// draws into a layer and the values it remembers. A change marks the dialog as pending; a timer
// tick then writes the style to the target layer and calls the refresh function once the pause is
// over. The tests replace the clock and deliver the ticks themselves, so no test waits in real
// time. Font, size and similar choices live in static members shared by all dialogs, which is why
// they are reset before each test.
class DialogTextTest : public ::testing::Test {
public:
    // The order of the three faces fixes the font indices used below: 0 is the default, 1 its
    // vertical "@" face and 2 the serif one. The static values must be reset before a dialog is
    // built, as a new dialog starts from them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ConfigFile>(dir.filePath(QStringLiteral("Config.ini")));
        engine.BuildFromListing({{L"DejaVu Sans", 0}, {L"@DejaVu Sans", 0}, {L"DejaVu Serif", 0}});
        SetCurrentTextEngine(&engine);
        DialogText::lastFontIndex = 0;
        DialogText::lastFontEngine = nullptr;
        DialogText::lastCharSize = 10.0;
        DialogText::lastUnitIndex = 0;
        DialogText::lastAntiAlias = true;
        DialogText::lastVertical = false;
        DialogText::lastCharSpacing = 0;
        DialogText::lastLineSpacing = 0;
        DialogText::lastPosition = {};
    }
    // The current engine is a pointer to a member of the fixture, so it is withdrawn before that
    // member is destroyed.
    void TearDown() override { SetCurrentTextEngine(nullptr); }

    // A document with one new text layer that the preview writes into.
    CMangaLayer* AddTextLayer(CMangaDocument& doc)
    {
        // The fatal ASSERT macros need a function returning void, so this helper can only use
        // EXPECT.
        EXPECT_TRUE(doc.Reset(300, 200));
        int index = 0;
        CMangaLayer* layer = doc.AddTextLayer(&index, false);
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    void Target(DialogText& dialog, CMangaLayer* layer, int* refreshes)
    {
        // Both pointers are kept in the callbacks, so the layer and the counter must stay alive as
        // long as the dialog can still tick.
        dialog.setPreviewTarget({[layer] { return layer; }, [refreshes] { ++*refreshes; }});
    }

    // The dialog's pause is measured on `nowMs`, which only the test moves.
    void UseTestClock(DialogText& dialog) { dialog.clock = [this] { return nowMs; }; }

    // One step of the dialog's preview timer, as the event loop would deliver it.
    static void Tick(DialogText& dialog)
    {
        // Carries the dialog's own timer id, by which a timer handler can tell its events from
        // those of other timers.
        QTimerEvent tick(dialog.applyTimerId);
        QCoreApplication::sendEvent(&dialog, &tick);
    }

    QTemporaryDir dir;
    std::unique_ptr<ConfigFile> config;
    CTextEngineWin engine;
    // Milliseconds. Tests only ever add to it.
    std::int64_t nowMs = 5000;
};

TEST_F(DialogTextTest, LinesComeBackAsLoadedAndTextCountsAsTyped)
{
    DialogText dialog(config.get());
    TTextStyle style;
    style.lines = {L"A", L"B"};
    style.cs = 24;
    style.bold = 1;
    style.color = 0xff336699u;
    dialog.setTextStyle(style);
    // Every line is followed by a line break when loaded, so two lines give two breaks.
    EXPECT_EQ(dialog.textEdit->toPlainText(), QStringLiteral("A\nB\n"));
    EXPECT_TRUE(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    TTextStyle out;
    dialog.getTextStyle(out);
    EXPECT_EQ(out.lines, (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(out.cs, 24);
    EXPECT_EQ(out.bold, 1);
    EXPECT_EQ(out.color, 0xff336699u);
    EXPECT_EQ(out.engine, &engine);
    ASSERT_NE(out.family, nullptr);
    EXPECT_EQ(out.family, engine.GetDefaultFamily()) << "an empty font name finds the default family";

    // The text as typed and the lines it should give.
    struct Case {
        const char* text;
        bool hasText;
        std::vector<std::wstring> lines;
    };
    // A line break ends a line and does not start another: "A" with two breaks gives "A" and one
    // empty line, not three lines. A lone break counts as text, with one empty line, and so
    // enables OK.
    const Case cases[] = {
        {"", false, {}},
        {"\n", true, {L""}},
        {"A\n\n", true, {L"A", L""}},
        {"x", true, {L"x"}},
    };
    for (const Case& c : cases) {
        dialog.textEdit->setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.hasText(), c.hasText) << c.text;
        EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled(), c.hasText) << c.text;
        // The same output style is reused, so the lines of the previous case must be replaced and
        // not added to.
        dialog.getTextStyle(out);
        EXPECT_EQ(out.lines, c.lines) << c.text;
    }
}

TEST_F(DialogTextTest, SizeStepsHalfPointsBelowTwentyWholeStepsOtherwise)
{
    DialogText dialog(config.get());
    struct Case {
        int unit;
        const char* start;
        bool plus;
        const char* result;
    };
    // With unit 0 the step is a half below 20 and a whole one above it; 20 itself goes down to
    // 19.5 but 21 goes down to 20. A whole step drops the fraction, so 24.5 becomes 23. At the
    // limits 1024 stays, and 1.4 stops at 1.0 because 0.9 would be below 1. With unit 1 each step
    // is whole, so 10.5 goes up to 11.
    const Case cases[] = {
        {0, "10", true, "10.5"},  {0, "19", true, "19.5"},   {0, "19.5", true, "20"},
        {0, "1023.5", true, "1024"}, {0, "1024", true, "1024"}, {0, "21", false, "20"},
        {0, "20", false, "19.5"}, {0, "1.4", false, "1.0"},   {0, "1", false, "1"},
        {0, "24.5", false, "23"}, {1, "10.5", true, "11"},    {1, "10", false, "9"},
    };
    for (const Case& c : cases) {
        dialog.unitCombo->setCurrentIndex(c.unit);
        dialog.sizeCombo->setEditText(QString::fromLatin1(c.start));
        QTest::mouseClick(c.plus ? dialog.sizePlusButton : dialog.sizeMinusButton, Qt::LeftButton);
        EXPECT_EQ(dialog.sizeCombo->currentText(), QString::fromLatin1(c.result)) << c.start << " " << c.plus;
    }
    // The last case goes from 10 to 9, and that value must be left in the static size.
    EXPECT_EQ(DialogText::lastCharSize, 9.0) << "the steps pass through the size slot";
}

TEST_F(DialogTextTest, SizesStopAt1024AndLoadedSizesCarryToTheNextText)
{
    {
        DialogText dialog(config.get());
        // Text set from code is limited at once, without a key event or a change of focus.
        dialog.sizeCombo->setEditText(QStringLiteral("2000"));
        EXPECT_EQ(dialog.sizeCombo->currentText(), QStringLiteral("1024"));
        dialog.sizeCombo->lineEdit()->selectAll();
        // Typed input passes through 2, 20 and 200 first, so just the upper limit is checked and
        // not which digits remain.
        QTest::keyClicks(dialog.sizeCombo->lineEdit(), QStringLiteral("2000"));
        EXPECT_LE(dialog.sizeCombo->currentText().toInt(), 1024);
        TTextStyle loaded;
        loaded.cs = 48;
        // Loading a style counts as choosing its size: 48 goes into the static value, from which
        // the next dialog starts after this one is gone.
        dialog.setTextStyle(loaded);
    }
    DialogText next(config.get());
    EXPECT_EQ(next.sizeCombo->currentText(), QStringLiteral("48"));
    next.sizeCombo->setEditText(QStringLiteral("abc"));
    TTextStyle out;
    next.getTextStyle(out);
    EXPECT_EQ(out.cs, 0) << "a size that is not a number is written as 0";
}

TEST_F(DialogTextTest, VerticalFaceSetsColumnsWhileTheVerticalBoxStaysHidden)
{
    DialogText dialog(config.get());
    EXPECT_FALSE(dialog.verticalCheck->isEnabled());
    EXPECT_FALSE(dialog.verticalCheck->isChecked());
    EXPECT_TRUE(dialog.verticalCheck->isHidden());
    dialog.fontCombo->setCurrentIndex(1);
    // QComboBox sends its activated signal only for a user's pick, not for an index set from code,
    // so the handler is called directly.
    dialog.onFontSelect(1);
    EXPECT_EQ(DialogText::lastFontIndex, 1);
    TTextStyle out;
    dialog.getTextStyle(out);
    EXPECT_EQ(out.font, L"@DejaVu Sans");
    // The column setting comes from the vertical face, although the vertical box is disabled and
    // unchecked.
    EXPECT_EQ(out.column, 1);
}

TEST_F(DialogTextTest, FontIndexIsRememberedAcrossDialogsAndInConfigEvenOnCancel)
{
    {
        DialogText dialog(config.get());
        dialog.fontCombo->setCurrentIndex(2);
        dialog.onFontSelect(2);
        dialog.show();
        // Rejecting must not undo the font choice: it is both kept in the static index and written
        // to the config.
        dialog.reject();
    }
    EXPECT_EQ(config->value(QStringLiteral("textDialog/fontIndex")).toInt(), 2);
    DialogText again(config.get());
    EXPECT_EQ(again.fontCombo->currentIndex(), 2);
    TTextStyle style;
    style.SetFont(L"DejaVu Serif", 0);
    again.setTextStyle(style);
    EXPECT_EQ(again.fontCombo->currentIndex(), 2);
    // Index 2 is selected at this point, so a result of 0 shows a real fallback and not a
    // selection left alone.
    style.SetFont(L"Unknown Face", 0);
    again.setTextStyle(style);
    EXPECT_EQ(again.fontCombo->currentIndex(), 0) << "an unknown name falls back to the default family";
}

TEST_F(DialogTextTest, PreviewWaitsForTextAndAOneSecondPause)
{
    CMangaDocument doc(nullptr, nullptr);
    CMangaLayer* layer = AddTextLayer(doc);
    DialogText dialog(config.get());
    int refreshes = 0;
    Target(dialog, layer, &refreshes);
    UseTestClock(dialog);
    dialog.prepareNewText(true);
    dialog.show();
    EXPECT_FALSE(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    // Well past the pause, so it is the missing text that holds the preview back.
    nowMs += 1300;
    Tick(dialog);
    EXPECT_EQ(refreshes, 0) << "nothing typed: nothing previewed";
    EXPECT_TRUE(layer->textStyle.lines.empty());

    QTest::keyClicks(dialog.textEdit, QStringLiteral("Hi"));
    EXPECT_TRUE(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    // The pause counts from the last key stroke. 500 ms and then 999 ms are too short, and the
    // tick at exactly 1000 ms draws.
    nowMs += 500;
    Tick(dialog);
    EXPECT_EQ(refreshes, 0) << "still inside the pause";
    nowMs += 499;
    Tick(dialog);
    EXPECT_EQ(refreshes, 0) << "still inside the pause at its last millisecond";
    nowMs += 1;
    Tick(dialog);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(layer->textStyle.lines, std::vector<std::wstring>{L"Hi"});
    // The layer must have received a drawn picture and not only the style.
    EXPECT_GT(layer->store32.width, 10);
    EXPECT_EQ(layer->textStyle.color, 0xff000000u) << "a new text takes the fore colour";
}

TEST_F(DialogTextTest, ChosenColourIsAppliedAtTheNextTickAndCancelChangesNothing)
{
    CMangaDocument doc(nullptr, nullptr);
    CMangaLayer* layer = AddTextLayer(doc);
    DialogText dialog(config.get());
    int refreshes = 0;
    Target(dialog, layer, &refreshes);
    UseTestClock(dialog);
    dialog.textEdit->setPlainText(QStringLiteral("Colour"));
    dialog.show();
    // Gets the first preview out of the way, so that the next refresh can only come from the
    // colour.
    nowMs += 1000;
    Tick(dialog);
    ASSERT_EQ(refreshes, 1);

    // The chooser is a replaceable static function, swapped here so that no modal colour dialog
    // opens. It is shared by every swatch and has to be put back; no fatal check stands between
    // the swap and the restore that could skip it.
    const auto previous = WidgetTextColor::chooseColour;
    WidgetTextColor::chooseColour = [](QColor&) { return false; };
    QTest::mouseClick(dialog.colorWidget, Qt::LeftButton);
    EXPECT_FALSE(dialog.changePending) << "a cancelled chooser marks nothing";
    WidgetTextColor::chooseColour = [](QColor& c) {
        c = QColor(200, 30, 40);
        return true;
    };
    QTest::mouseClick(dialog.colorWidget, Qt::LeftButton);
    WidgetTextColor::chooseColour = previous;
    // 200, 30 and 40 are c8, 1e and 28 in hexadecimal, under a full alpha of ff.
    EXPECT_EQ(dialog.colorWidget->swatchColor, 0xffc81e28u);
    // The clock has not moved since the last preview, so a change held to the normal pause would
    // not be drawn yet.
    Tick(dialog);
    EXPECT_EQ(refreshes, 2) << "no one-second pause after a colour choice";
    EXPECT_EQ(layer->textStyle.color, 0xffc81e28u);
}

TEST_F(DialogTextTest, SwatchDrawsARedFrameAroundTheColour)
{
    WidgetTextColor swatch;
    swatch.swatchColor = 0xff00ff00u;
    swatch.resize(18, 18);
    swatch.show();
    // The picture is made while painting, so the widget has to be on screen before its pixels are
    // read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&swatch));
    swatch.repaint();
    ASSERT_EQ(swatch.image.width, 18);
    // Samples a corner, the right edge and the bottom edge for the frame, then the middle for the
    // colour. The mask leaves alpha out of the comparison.
    EXPECT_EQ(swatch.image.GetPixel(0, 0) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(swatch.image.GetPixel(17, 9) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(swatch.image.GetPixel(9, 17) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(swatch.image.GetPixel(9, 9) & 0xffffffu, 0x00ff00u);
    // The image takes its width from the shorter side here: 18 by 18 gives 18, but 18 by 1 gives
    // 1. Painting must also cope with a size that has no room inside the frame.
    swatch.resize(18, 1);
    swatch.repaint();
    EXPECT_EQ(swatch.image.width, 1);
}

TEST_F(DialogTextTest, PresetsKeepTheTypedTextAndRefuseIncompleteStyles)
{
    DialogText dialog(config.get());
    dialog.sizeCombo->setEditText(QStringLiteral("10.5"));
    dialog.boldCheck->setChecked(true);
    dialog.strikeCheck->setChecked(true);
    EXPECT_EQ(dialog.defaultPresetTitle(), QStringLiteral("DejaVu Sans 10.5pt"));
    // The note lists the styles that are switched on, parted by two spaces.
    EXPECT_EQ(dialog.defaultPresetNote(), QStringLiteral("Bold  Strikethrough"));
    const QJsonObject preset = dialog.toJson();
    ASSERT_FALSE(preset.isEmpty());
    // The typed lines are left out of a preset, which is what lets a restore keep the text in the
    // editor.
    EXPECT_FALSE(preset.contains(QStringLiteral("lines")));
    EXPECT_EQ(dialog.settingsKey(), QStringLiteral("dialogSettings/DialogText/"));

    // Moves every stored setting away from the preset, so that the restore below has something to
    // change back.
    dialog.boldCheck->setChecked(false);
    dialog.strikeCheck->setChecked(false);
    dialog.italicCheck->setChecked(true);
    dialog.unitCombo->setCurrentIndex(1);
    dialog.sizeCombo->setEditText(QStringLiteral("40"));
    EXPECT_EQ(dialog.defaultPresetNote(), QStringLiteral("Italic"));
    EXPECT_EQ(dialog.defaultPresetTitle(), QStringLiteral("DejaVu Sans 40px"));

    QJsonObject missing = preset;
    // One missing key is enough to refuse the whole preset, and the check has to come before any
    // widget is touched.
    missing.remove(QStringLiteral("rot"));
    dialog.textEdit->setPlainText(QStringLiteral("typed"));
    // Earlier edits may have set the flag; it is cleared so that only the restore can set it
    // again.
    dialog.changePending = false;
    EXPECT_FALSE(dialog.restorePreset(missing));
    EXPECT_EQ(dialog.sizeCombo->currentText(), QStringLiteral("40")) << "a refused preset changes nothing";
    EXPECT_TRUE(dialog.italicCheck->isChecked());
    EXPECT_FALSE(dialog.changePending);

    ASSERT_TRUE(dialog.restorePreset(preset));
    EXPECT_EQ(dialog.textEdit->toPlainText(), QStringLiteral("typed"));
    EXPECT_EQ(dialog.sizeCombo->currentText(), QStringLiteral("10.5"));
    EXPECT_EQ(dialog.unitCombo->currentIndex(), 0);
    EXPECT_TRUE(dialog.boldCheck->isChecked());
    EXPECT_FALSE(dialog.italicCheck->isChecked());
    EXPECT_TRUE(dialog.changePending);
    EXPECT_EQ(dialog.lastChangeMs, 0u);
}

TEST_F(DialogTextTest, TextLayerMadeThroughTheDialogIsOneStepAndSurvivesSaving)
{
    CMangaDocument doc(nullptr, nullptr);
    CMangaLayer* layer = AddTextLayer(doc);
    const int index = doc.ActiveIndex();
    // The position is set to values other than zero, so that a loss on saving would show.
    layer->tofsx = 12;
    layer->tofsy = 34;
    CMangaHistory history;
    TTextStyle final;
    {
        DialogText dialog(config.get());
        int refreshes = 0;
        Target(dialog, layer, &refreshes);
        UseTestClock(dialog);
        // Passing false turns antialiasing off for the new text. It overrides the remembered
        // value, which SetUp left on, and is checked after loading.
        dialog.prepareNewText(false);
        dialog.show();
        QTest::keyClicks(dialog.textEdit, QStringLiteral("Balloon"));
        // Return has to reach the editor as a line break and not press the default button.
        QTest::keyClick(dialog.textEdit, Qt::Key_Return);
        QTest::keyClicks(dialog.textEdit, QStringLiteral("text"));
        nowMs += 1000;
        Tick(dialog);
        ASSERT_EQ(refreshes, 1);
        // The style is copied out while the dialog is alive; the commit happens after it is gone.
        dialog.getTextStyle(final);
    }
    // The preview already changed the layer without the history being involved, so this commit is
    // what records the new layer and its text as a single step.
    ASSERT_TRUE(CommitNewTextLayer(doc, history, index, final));
    EXPECT_EQ(history.count, 1);
    // The write index points past the newest step, so one less is the step just recorded; Slot
    // turns it into a place in the array.
    EXPECT_EQ(history.undo[CMangaHistory::Slot(history.writeIndex - 1)].name, kUndoAddText);
    // The layer is named after the first line of its text.
    EXPECT_EQ(layer->name, L"Balloon");
    EXPECT_TRUE(layer->IsModified());
    // Taken before saving, to compare with what the loaded layer gives when it is drawn again.
    const int w = layer->store32.width;
    const int h = layer->store32.height;

    const std::wstring path = dir.filePath(QStringLiteral("balloon.kvx")).toStdWString();
    ASSERT_TRUE(SaveKvxDocument(doc, path, TKvxSaveOptions()));
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, path, nullptr, info, nullptr));
    CMangaLayer* read = back.GetLayer(index);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->kind, kLayerText);
    EXPECT_EQ(read->textStyle.lines, (std::vector<std::wstring>{L"Balloon", L"text"}));
    EXPECT_EQ(read->textStyle.antialias, 0);
    EXPECT_EQ(read->tofsx, 12);
    // The engine is a pointer in memory and cannot come from the file, so it is set before the
    // layer is redrawn.
    read->textStyle.engine = &engine;
    test_support::ExpectRedrawnAsStored(*read, back.GetResolution(), w, h);
}

} // namespace dialog_text_test

namespace dialog_text_test {

// The dialog as a person sees it, kept in build/artifacts.
TEST_F(DialogTextTest, ScreenshotForPeople)
{
    DialogText dialog(config.get());
    TTextStyle style;
    style.lines = {L"Speech balloon", L"second line"};
    style.cs = 12;
    style.bold = 1;
    style.color = 0xff2050a0u;
    dialog.setTextStyle(style);
    dialog.resize(420, 320);
    dialog.show();
    // The window must be on screen and laid out before it is grabbed, or the swatch position would
    // not match the picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString folder = test_support::artifactsFolder();
    const QPixmap shot = dialog.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/text_dialog.png")));
    // The picture shows the loaded colour in the swatch and the typed lines.
    const QPoint swatch = dialog.colorWidget->mapTo(&dialog, dialog.colorWidget->rect().center());
    // The swatch centre is translated to dialog coordinates, because the picture covers the whole
    // dialog. The sample lies inside the red frame, so it must show the loaded colour.
    EXPECT_EQ(shot.toImage().pixel(swatch) & 0xffffffu, 0x2050a0u);
    EXPECT_EQ(dialog.textEdit->toPlainText(), QStringLiteral("Speech balloon\nsecond line\n"));
}

} // namespace dialog_text_test
