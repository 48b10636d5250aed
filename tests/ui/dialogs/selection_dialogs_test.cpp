// The Select menu's border and expand / contract dialogs and the View
// menu's background colour dialog, driven through the real main window: OK
// is one named undo step equal to the engine operation run directly with the
// same values, Cancel leaves the document and its history alone, and the
// dialogs come back with the values their last use left.
#include "edit_dialogs_fixture.h"

#include "ui/dialogs/dialog_bg_color.h"
#include "ui/dialogs/selection_dialogs.h"
#include "ui/panels/widget_color.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/selection_grow_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

namespace selection_dialogs_test {

using edit_dialogs_fixture::EditDialogTest;

// Gives each test a selection, a known fore colour and dialogs that remember nothing. The last
// values and the tool settings live outside the fixture, so they would otherwise carry over from
// test to test.
class SelectionDialogsTest : public EditDialogTest {
protected:
    void SetUp() override
    {
        // The base class goes first: selectBox and the engine context used below work on what it
        // has set up.
        EditDialogTest::SetUp();
        DialogBorder::lastValues() = BorderDialogValues{};
        DialogExpand::lastValues() = ExpandDialogValues{};
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        savedFore = tools.ForeColor();
        // FillBorder is called with this same colour in the border test; the two must stay equal
        // or the pixels will differ.
        tools.SetForeColor(0xff2040c0u);
        selectBox(40, 50, 120, 140);
    }

    // The fore colour is the program's, shared with every later test.
    void TearDown() override
    {
        vorn::GetEngineContext()->tools->SetForeColor(savedFore);
        EditDialogTest::TearDown();
    }

    vorn::TBpp32 savedFore = 0;
};

// Each case runs the border twice from the same pixels, once through the dialog and once directly
// in the engine, with an undo after each run, and compares the results.
TEST_F(SelectionDialogsTest, BorderOkEqualsTheEngineAndIsRememberedCancelChangesNothing)
{
    const auto pixels = layerPixels(*child);
    const int steps = appliedSteps();

    // The first run must show the defaults from SetUp: position 2, width 2, round corners. All
    // three are then changed before the cancel, so a cancel that still applied them would show in
    // the pixels or the step count.
    runCommand<DialogBorder>(window->ui->action_SelectBorder, [&](DialogBorder& d) {
        EXPECT_EQ(d.positionList->currentIndex(), 2) << "the first border of a run lies on the boundary";
        EXPECT_EQ(d.widthSpin->value(), 2);
        EXPECT_TRUE(d.roundCheck->isChecked());
        saveShot(d, QStringLiteral("dialog_border"));
        d.positionList->setCurrentIndex(1);
        d.widthSpin->setValue(7);
        d.roundCheck->setChecked(false);
        d.reject();
    });
    EXPECT_EQ(layerPixels(*child), pixels);
    EXPECT_EQ(appliedSteps(), steps);

    struct Case {
        int position;
        int width;
        bool round;
    };
    for (const Case& c : {Case{0, 5, false}, Case{1, 3, true}, Case{2, 100, false}}) {
        SCOPED_TRACE(c.position);
        // A copy taken before the command runs, because the dialog's own run replaces the
        // remembered values.
        const BorderDialogValues last = DialogBorder::lastValues();
        runCommand<DialogBorder>(window->ui->action_SelectBorder, [&](DialogBorder& d) {
            EXPECT_EQ(d.position(), last.position) << "a cancelled or earlier run left other values";
            EXPECT_EQ(d.width(), last.width);
            EXPECT_EQ(d.roundCorners(), last.roundCorners);
            d.positionList->setCurrentIndex(c.position);
            d.widthSpin->setValue(c.width);
            d.roundCheck->setChecked(c.round);
            d.accept();
        });
        // One step in every pass, not a growing number, since both the dialog's step and the
        // engine's are undone before the next case.
        EXPECT_EQ(appliedSteps(), steps + 1);
        EXPECT_EQ(newestUndoName(), "Fill (Border)");
        const auto viaDialog = layerPixels(*child);
        EXPECT_NE(viaDialog, pixels);
        // The engine has to start from the untouched layer; on top of the dialog's border its
        // result could not be compared.
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(layerPixels(*child), pixels) << "undo did not restore the layer";
        vorn::FillBorder(context(), 0xff2040c0u, c.position, c.width, c.round, nullptr);
        EXPECT_EQ(layerPixels(*child), viaDialog) << "the dialog's values did not reach the engine unchanged";
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(DialogBorder::lastValues().width, c.width);
    }
}

// Each case goes through three dialogs: one cancelled with new values, the opposite command
// showing those values, and the first command accepted with the values it came back with.
TEST_F(SelectionDialogsTest, ExpandAndContractShareTheirValuesAndEqualTheEngine)
{
    struct Case {
        // A pointer to a member, because the table describes the action without tying it to one
        // window; window->ui->*c.action looks it up in the current one.
        QAction* Ui_MainWindow::*action;
        const char* title;
        const char* undoName;
        void (*operation)(const vorn::TEditContext&, int, bool, vorn::TProgressCallback);
        int width;
        bool round;
    };
    // The widths 6, 9 and 100 differ from row to row, so a value left by the previous row cannot
    // pass for the new one. The last row also takes the field's upper limit.
    const Case cases[] = {
        {&Ui_MainWindow::action_SelectExpand, "Expand", "Select (Extend)", vorn::SelectExtend, 6, true},
        {&Ui_MainWindow::action_SelectContract, "Contract", "Select (Shrink)", vorn::SelectShrink, 9, false},
        {&Ui_MainWindow::action_SelectExpand, "Expand", "Select (Extend)", vorn::SelectExtend, 100, false},
    };
    const auto selected = selectionBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.undoName);
        const int steps = appliedSteps();
        // A cancelled run remembers its values too, for either command.
        runCommand<DialogExpand>(window->ui->*c.action, [&](DialogExpand& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.title));
            d.widthSpin->setValue(c.width);
            d.roundCheck->setChecked(c.round);
            d.reject();
        });
        EXPECT_EQ(selectionBytes(), selected);
        EXPECT_EQ(appliedSteps(), steps);

        // The opposite command is opened to show that both read one shared set of values, not one
        // each.
        QAction* other = c.action == &Ui_MainWindow::action_SelectExpand ? window->ui->action_SelectContract
                                                                          : window->ui->action_SelectExpand;
        runCommand<DialogExpand>(other, [&](DialogExpand& d) {
            EXPECT_EQ(d.width(), c.width);
            EXPECT_EQ(d.roundCorners(), c.round);
            d.reject();
        });
        // Nothing is set here before accepting, so the operation runs purely on the remembered
        // width and corners.
        runCommand<DialogExpand>(window->ui->*c.action, [&](DialogExpand& d) {
            EXPECT_EQ(d.width(), c.width);
            d.accept();
        });
        // Only the accepted run adds a step; the two cancelled dialogs before it add none.
        EXPECT_EQ(appliedSteps(), steps + 1);
        EXPECT_EQ(newestUndoName(), c.undoName);
        const auto viaDialog = selectionBytes();
        EXPECT_NE(viaDialog, selected);
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(selectionBytes(), selected);
        c.operation(context(), c.width, c.round, nullptr);
        EXPECT_EQ(selectionBytes(), viaDialog);
        // Brings back the original selection, which the next row starts from and compares with.
        window->ui->action_EditUndo->trigger();
    }
}

TEST_F(SelectionDialogsTest, WidthFieldsKeepOneToHundred)
{
    DialogBorder border;
    DialogExpand expand;
    for (QSpinBox* spin : {border.widthSpin, expand.widthSpin}) {
        // setValue() moves a number outside the range to the nearest limit: 0 and -5 become 1, 101
        // becomes 100, and 55 stays.
        for (const auto& [typed, kept] : {std::pair{0, 1}, std::pair{101, 100}, std::pair{-5, 1}, std::pair{55, 55}}) {
            spin->setValue(typed);
            EXPECT_EQ(spin->value(), kept) << typed;
        }
        for (const char* typed : {"0", "250"}) {
            // Selects the old number so that the typed digits replace it instead of being added to
            // it.
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(typed));
            // Makes the spin box settle on a value now, as Enter or losing the focus would. Only
            // the range is checked afterwards, since the field decides how much of the typed text
            // it takes.
            spin->interpretText();
            EXPECT_GE(spin->value(), 1) << typed;
            EXPECT_LE(spin->value(), 100) << typed;
        }
    }
}

// --- Background colour ---------------------------------------------------------------------

class BackgroundColorTest : public EditDialogTest {
protected:
    // A click into the middle of the picker's square, as the user picks.
    static void pick(DialogBgColor& d, QPoint at)
    {
        QTest::mousePress(d.picker, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(d.picker, Qt::LeftButton, Qt::NoModifier, at);
    }
};

// Three runs in order: a pick that is cancelled, an OK without a pick, and a pick that is
// accepted. Only the last may leave a step in the history.
TEST_F(BackgroundColorTest, OkRecordsAChangedColourOnlyAndCancelRestoresThePreview)
{
    document().checkerBG = 0;
    const vorn::TBpp32 original = document().bgColor;
    const int steps = appliedSteps();

    // Starts as the original colour, so the check after the cancel also fails if the callback
    // never ran or picked nothing.
    vorn::TBpp32 previewed = original;
    runCommand<DialogBgColor>(window->ui->action_ViewBG, [&](DialogBgColor& d) {
        saveShot(d, QStringLiteral("dialog_bg_color"));
        pick(d, QPoint(d.picker->width() / 3, d.picker->height() / 2));
        // Read while the dialog is still open: a pick writes to the document at once, before OK or
        // Cancel.
        previewed = document().bgColor;
        d.reject();
    });
    EXPECT_NE(previewed, original) << "the picker did not preview on the document";
    EXPECT_EQ(document().bgColor, original) << "Cancel kept the previewed colour";
    EXPECT_EQ(appliedSteps(), steps);

    runCommand<DialogBgColor>(window->ui->action_ViewBG, [&](DialogBgColor& d) {
        // The picker's colour is opaque, so the alpha bits are set in the document's colour before
        // the two are compared.
        EXPECT_EQ(d.selectedColor(), original | 0xff000000u) << "the picker does not start on the document's colour";
        d.accept();
    });
    EXPECT_EQ(appliedSteps(), steps) << "an unchanged colour recorded a step";

    vorn::TBpp32 chosen = 0;
    runCommand<DialogBgColor>(window->ui->action_ViewBG, [&](DialogBgColor& d) {
        pick(d, QPoint(d.picker->width() / 3, d.picker->height() / 2));
        chosen = d.selectedColor();
        d.accept();
    });
    EXPECT_NE(chosen, original);
    EXPECT_EQ(document().bgColor, chosen);
    EXPECT_EQ(appliedSteps(), steps + 1);
    EXPECT_EQ(newestUndoName(), "Change Background Color");
    // The preview had already changed the document before OK, so the recorded step must hold the
    // colour from before the dialog opened, or undo would not return to the original.
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(document().bgColor, original);
}

// The same dialog used without a document: the result goes only to the caller's variable, although
// a document is open in the window.
TEST_F(BackgroundColorTest, TheNewCanvasChooserPreviewsOnNoDocument)
{
    const vorn::TBpp32 original = document().bgColor;
    vorn::TBpp32 picked = 0;
    // Registered first because chooseNewCanvasBackground does not return until its dialog has been
    // answered.
    test::answerNextModal<DialogBgColor>([&](DialogBgColor* d) {
        pick(*d, QPoint(d->picker->width() / 3, d->picker->height() / 2));
        picked = d->selectedColor();
        d->accept();
    });
    vorn::TBpp32 chosen = 0;
    ASSERT_TRUE(chooseNewCanvasBackground(nullptr, 0xff00ff00u, chosen));
    EXPECT_EQ(chosen, picked);
    EXPECT_EQ(document().bgColor, original) << "the open document's background was written";
}

} // namespace selection_dialogs_test
