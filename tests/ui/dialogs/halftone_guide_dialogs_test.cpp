// Layer > Add Halftone and View > Comic Guide Lines Settings through the real
// main window: the dialog's values reach the engine as typed, one named undo
// step per OK, nothing on Cancel; the guide dialog's proposals for a page
// that never had a guide, and the stored guide shown back in its units.
#include "edit_dialogs_fixture.h"

#include "ui/dialogs/dialog_comic_guide.h"
#include "ui/dialogs/dialog_halftone.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace halftone_guide_dialogs_test {

using edit_dialogs_fixture::EditDialogTest;

// Adds nothing to the fixture; it gives these tests their suite name. The comic guide test that
// needs the main window uses it too.
class HalftoneDialogTest : public EditDialogTest {};

TEST_F(HalftoneDialogTest, ValuesReachTheNewLayerAndTheLowResolutionQuestionComesOnce)
{
    // The row of the type box is not the stored type: rows 0, 1 and 2 give types 1, 3 and 2. The
    // density value is stored even when it is not fixed, as the first case shows with 10.
    struct Case {
        int typeIndex;
        const char* lines;
        bool fixed;
        const char* density;
        int wantType;
        int wantLines;
        int wantDensity;
    };
    const Case cases[] = {
        {0, "60", false, "10", 1, 60, 10}, // as opened
        {1, "85", true, "35", 3, 85, 35},
        {2, "3", true, "100", 2, 5, 100}, // a line count below 5 is raised by the layer
    };
    const int layersBefore = document().LayerCount();
    // Counts and declines every resolution question while the runs go on.
    int warnings = 0;
    // Started before the first command, because the timer has to fire inside the modal event loops
    // that run while a command is open.
    QTimer questions;
    questions.setInterval(5);
    QObject::connect(&questions, &QTimer::timeout, [&warnings]() {
        // The active modal widget can also be the halftone dialog itself; the cast lets only
        // message boxes through, so that dialog is neither counted nor rejected.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            ++warnings;
            box->reject();
        }
    });
    questions.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Taken anew for each case, so that each OK is measured against its own start and must add
        // exactly one step.
        const int steps = appliedSteps();
        runCommand<DialogHalftone>(window->ui->action_LayerAddHalftone, [&](DialogHalftone& d) {
            WidgetHalftone& h = *d.halftone;
            // Checked on every opening: the second and third runs would fail here if the dialog
            // kept the values of the run before.
            EXPECT_EQ(h.screenType(), 1) << "the dialog does not start from its defaults";
            EXPECT_EQ(h.lines(), 60);
            EXPECT_FALSE(h.densityFixed());
            EXPECT_FALSE(h.densityCombo->isEnabled());
            h.typeCombo->setCurrentIndex(c.typeIndex);
            // Setting the text from code does not pass through the field's validator as typing
            // does, so "3" gets as far as the layer.
            h.linesCombo->setEditText(QString::fromLatin1(c.lines));
            h.densityCheck->setChecked(c.fixed);
            EXPECT_EQ(h.densityCombo->isEnabled(), c.fixed);
            h.densityCombo->setEditText(QString::fromLatin1(c.density));
            d.accept();
        });
        // Looked up after each command, since every OK adds a layer and makes it the active one.
        const vorn::CMangaLayer& layer = *document().ActiveLayer();
        EXPECT_EQ(layer.kind, vorn::kLayer8bpp);
        EXPECT_EQ(layer.halftoneType, c.wantType);
        EXPECT_EQ(layer.halftoneLine, c.wantLines);
        EXPECT_EQ(layer.halftoneDensityType, c.fixed ? 1 : 0);
        EXPECT_EQ(layer.halftoneDensityValue, c.wantDensity);
        EXPECT_EQ(appliedSteps(), steps + 1);
        EXPECT_EQ(newestUndoName(), "Layer Add (8bpp)");
    }
    EXPECT_EQ(document().LayerCount(), layersBefore + 3);
    // The 72 dpi page asks about its resolution after the first layer only.
    EXPECT_EQ(warnings, 1);
}

TEST_F(HalftoneDialogTest, CancelAddsNothingAndTheFieldsRefuseOutOfRangeText)
{
    const int layers = document().LayerCount();
    const int steps = appliedSteps();
    runCommand<DialogHalftone>(window->ui->action_LayerAddHalftone, [&](DialogHalftone& d) {
        saveShot(d, QStringLiteral("dialog_halftone"));
        d.reject();
    });
    EXPECT_EQ(document().LayerCount(), layers);
    EXPECT_EQ(appliedSteps(), steps);

    // A widget on its own, without the dialog, is enough to test the typing rules and the fallback
    // values.
    WidgetHalftone h(true);
    h.show();
    // The density field is disabled until this box is ticked, and a disabled field would ignore
    // the typed keys.
    h.densityCheck->setChecked(true);
    struct Typed {
        QComboBox* combo;
        const char* keys;
        const char* kept;
    };
    // Each key is judged as it arrives and a refused one leaves the text as it was: the third
    // digit of "133" is dropped, the fourth of "1000" too, and "x7" loses only its letter.
    for (const Typed& t : {Typed{h.linesCombo, "133", "13"}, Typed{h.densityCombo, "1000", "100"},
                           Typed{h.linesCombo, "x7", "7"}}) {
        // Empties the field first; otherwise the keys would be added to the text already there.
        t.combo->lineEdit()->clear();
        QTest::keyClicks(t.combo->lineEdit(), QString::fromLatin1(t.keys));
        EXPECT_EQ(t.combo->currentText(), QString::fromLatin1(t.kept)) << t.keys;
    }
    // An empty field can still be read: each getter falls back to its default, 60 lines and
    // density 10.
    h.linesCombo->setEditText(QString());
    h.densityCombo->setEditText(QString());
    EXPECT_EQ(h.lines(), 60) << "an empty line count is not the default";
    EXPECT_EQ(h.densityValue(), 10);
}

// --- Comic guide ----------------------------------------------------------------------------

TEST(ComicGuideDialog, ProposalsFromThePageAndStoredValuesInTheirUnits)
{
    // The finish size is the page in centimetres less 0.6, and the safe size is 2 less again. 2480
    // pixels at 300 dpi are 21.0 cm, giving 20.4 and 18.4. The 100 pixel page is 2.54 cm wide,
    // giving 1.9, and its safe width would be negative, so it stops at 0.0.
    struct Case {
        int width;
        int height;
        int dpi;
        const char* finish[2];
        const char* safe[2];
    };
    // A4 at 300 dpi, and a page narrower than 2.6 cm.
    const Case cases[] = {
        {2480, 3508, 300, {"20.4", "29.1"}, {"18.4", "27.1"}},
        {100, 1200, 100, {"1.9", "29.9"}, {"0.0", "27.9"}},
    };
    for (const Case& c : cases) {
        vorn::CMangaDocument document(nullptr, nullptr);
        ASSERT_TRUE(document.Create(c.width, c.height, 1));
        // Set before the guide is read, because the proposals turn pixels into centimetres with
        // it.
        document.dpi = c.dpi;
        DialogComicGuide d;
        d.readGuide(document);
        EXPECT_EQ(d.finishWidth->text(), QLatin1String(c.finish[0]));
        EXPECT_EQ(d.finishHeight->text(), QLatin1String(c.finish[1]));
        EXPECT_EQ(d.safeWidth->text(), QLatin1String(c.safe[0]));
        EXPECT_EQ(d.safeHeight->text(), QLatin1String(c.safe[1]));
        EXPECT_EQ(d.bleed->text(), QStringLiteral("3.0"));
        EXPECT_EQ(d.spine->text(), QStringLiteral("0"));
        EXPECT_FALSE(d.spine->isEnabled());
    }

    vorn::CMangaDocument document(nullptr, nullptr);
    ASSERT_TRUE(document.Create(64, 64, 1));
    // A reference into the document, so the changes to it below, also those inside the loop, are
    // what readGuide sees.
    vorn::TComicGuide& guide = document.comicGuide;
    guide.enabled = true;
    guide.outerWidth = 21.0;
    guide.outerHeight = 29.7;
    // Bleed and spine are stored in centimetres but shown in millimetres, so 0.3 appears as "3"
    // and 0.5 as "5". The page sizes are shown in centimetres as stored.
    guide.nuritashi = 0.3;
    guide.spineWidth = 0.5;
    for (const bool spread : {true, false}) {
        guide.spread = spread;
        DialogComicGuide d;
        d.readGuide(document);
        EXPECT_EQ(d.finishWidth->text(), QStringLiteral("21"));
        EXPECT_EQ(d.finishHeight->text(), QStringLiteral("29.7"));
        EXPECT_EQ(d.bleed->text(), QStringLiteral("3"));
        // Without a spread the field shows 0 and is disabled, although the guide still holds 0.5.
        EXPECT_EQ(d.spine->text(), spread ? QStringLiteral("5") : QStringLiteral("0"));
        EXPECT_EQ(d.spine->isEnabled(), spread);
    }
}

TEST_F(HalftoneDialogTest, ComicGuideOkIsOneStepThatUndoTakesBackCancelChangesNothing)
{
    // A copy, not a reference, so it keeps the values from before the commands for the comparisons
    // after cancel and undo.
    const vorn::TComicGuide original = document().comicGuide;
    const int steps = appliedSteps();
    runCommand<DialogComicGuide>(window->ui->action_ViewComicSettings, [&](DialogComicGuide& d) {
        d.finishWidth->setText(QStringLiteral("99"));
        d.reject();
    });
    EXPECT_EQ(appliedSteps(), steps);
    EXPECT_EQ(document().comicGuide.outerWidth, original.outerWidth);
    EXPECT_EQ(document().comicGuide.enabled, original.enabled);

    runCommand<DialogComicGuide>(window->ui->action_ViewComicSettings, [&](DialogComicGuide& d) {
        saveShot(d, QStringLiteral("dialog_comic_guide"));
        d.finishWidth->setText(QStringLiteral("9.5"));
        d.safeWidth->clear();
        d.bleed->setText(QStringLiteral("5"));
        d.spread->setChecked(true);
        // Typed in millimetres like the bleed above, so 12 is stored as 1.2 and the bleed's 5 as
        // 0.5, while the finish width 9.5 goes in unchanged.
        d.spine->setText(QStringLiteral("12"));
        d.accept();
    });
    EXPECT_EQ(appliedSteps(), steps + 1);
    EXPECT_EQ(newestUndoName(), "Change ComicGuide");
    const vorn::TComicGuide& set = document().comicGuide;
    // OK also turns the guide on and makes it visible; the callback sets only the spread itself.
    EXPECT_TRUE(set.enabled && set.visible && set.spread);
    EXPECT_DOUBLE_EQ(set.outerWidth, 9.5);
    EXPECT_DOUBLE_EQ(set.innerWidth, 0.0) << "an emptied field is 0";
    EXPECT_DOUBLE_EQ(set.nuritashi, 0.5);
    EXPECT_DOUBLE_EQ(set.spineWidth, 1.2);

    // Unchanged values still make a step.
    runCommand<DialogComicGuide>(window->ui->action_ViewComicSettings, [](DialogComicGuide& d) { d.accept(); });
    EXPECT_EQ(appliedSteps(), steps + 2);

    // Undone twice because the OK without changes left a step of its own; the first undo takes
    // back only that one.
    window->ui->action_EditUndo->trigger();
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(document().comicGuide.enabled, original.enabled);
    EXPECT_EQ(document().comicGuide.outerWidth, original.outerWidth);
}

} // namespace halftone_guide_dialogs_test
