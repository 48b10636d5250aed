// The key capture dialog driven by key events: naming, reserved keys,
// conflicts and taking a combination over.
#include "app/app_context.h"
#include "ui/dialogs/dialog_shortcut_input.h"
#include "ui/dialogs/dialog_shortcut_texts.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace dialog_shortcut_input_test {

// Feeds key events straight into the capture dialog and reads the outcome from its labels, its
// buttons and the captured entry. Each test opens the dialog on one row of the shortcut table in
// the context, presses keys, and then checks the shown combination, the status and the conflicting
// row. Overwriting writes to that same table, so its effect is read back through the table and not
// through the dialog. Labels and buttons are found by object name, which ties the tests to those
// names.
class DialogShortcutInputTest : public ::testing::Test {
protected:
    // The catalogue needs its captions and categories before a conflict can be shown, because the
    // conflict text is built from them.
    void SetUp() override
    {
        localizeShortcutCatalog(context);
    }

    // A shown capture dialog editing the row with this id.
    DialogShortcutInput& open(const char* id)
    {
        // Replaces the dialog of an earlier call, so a loop over cases starts each one without
        // held keys or an old capture. The table in the context is not reset.
        dialog = std::make_unique<DialogShortcutInput>(nullptr, &context);
        // The id must exist in the table: the result of find is dereferenced without a check.
        dialog->setEntry(*context.shortcuts.find(QLatin1String(id)));
        dialog->show();
        return *dialog;
    }

    // Needs open() first, since the dialog pointer is null until then.
    QString text(const char* label) const { return dialog->findChild<QLabel*>(QLatin1String(label))->text(); }
    bool okEnabled() const
    {
        return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
    }
    QPushButton* overwrite() const { return dialog->findChild<QPushButton*>(QStringLiteral("overwriteButton")); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The modifier mask has to be passed with every event, because a synthetic press does not
        // leave a modifier held for the next call.
        QTest::keyPress(dialog.get(), key, modifiers);
    }
    void release(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyRelease(dialog.get(), key, modifiers);
    }
    QString keyText(const char* id) { return context.shortcuts.keySequenceText(QLatin1String(id)); }

    AppContext context;
    std::unique_ptr<DialogShortcutInput> dialog;
};

TEST_F(DialogShortcutInputTest, StartsWithPromptAndDisabledOk)
{
    open("FileExport");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Shortcut Settings"));
    EXPECT_EQ(text("promptLabel"), QStringLiteral("Enter the shortcut key"));
    EXPECT_TRUE(text("comboLabel").isEmpty());
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(overwrite()->isVisible());
    // isVisible is true only when the parents are shown too, so this relies on open() having shown
    // the dialog.
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("imageView"))->isVisible());
    EXPECT_EQ(dialog->sizeHint(), QSize(400, 200));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(DialogShortcutInputTest, ConflictIsShownAndOverwriteMovesTheKey)
{
    open("FileOpen");
    // Ctrl on its own already counts as input: the label shows the unfinished combination and the
    // picture gives way to it.
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(text("comboLabel"), QStringLiteral("Ctrl + "));
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("imageView"))->isVisible());
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(text("comboLabel"), QStringLiteral("Ctrl + N"));
    EXPECT_EQ(text("statusLabel"), QStringLiteral("The key exists already"));
    EXPECT_EQ(text("conflictLabel"), QStringLiteral("File -> New"));
    // In a conflict OK stays off, so Overwrite is the button that can take the key.
    EXPECT_FALSE(okEnabled());
    ASSERT_TRUE(overwrite()->isVisible());
    EXPECT_EQ(overwrite()->text(), QStringLiteral("Overwrite"));

    // The click both closes the dialog as accepted and changes the table: Ctrl+N leaves FileNew
    // and lands on FileOpen. The label writes "Ctrl + N" while the table's text form is "Ctrl+N".
    QTest::mouseClick(overwrite(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(keyText("FileNew"), QString());
    EXPECT_EQ(keyText("FileOpen"), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(dialog->capturedEntry().id, QStringLiteral("FileOpen"));
}

// A row conflicts even with its own key, so Ctrl+N on FileNew reports "File -> New". Taking the
// key over must not end with the row cleared, which could happen if the old holder were emptied
// after the assignment.
TEST_F(DialogShortcutInputTest, OverwritingWithItsOwnCombinationKeepsIt)
{
    open("FileNew");
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(text("conflictLabel"), QStringLiteral("File -> New"));
    QTest::mouseClick(overwrite(), Qt::LeftButton);
    EXPECT_EQ(keyText("FileNew"), QStringLiteral("Ctrl+N"));
}

TEST_F(DialogShortcutInputTest, CaptureCases)
{
    struct Step {
        bool press;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // One key sequence with the state expected after its last step; the states in between are not
    // checked.
    struct Case {
        const char* what;
        const char* id;
        std::vector<Step> steps;
        // Expected label text. It can be empty while the dialog is open, as for a key without a
        // name.
        const char* combo;
        const char* status;
        bool ok;
        bool overwriteShown;
        // The captured combination.
        const char* key;
        // Modifiers are expected in the entry even when its key is empty: Ctrl+W leaves an empty
        // key with ctrl set.
        bool ctrl, shift, alt;
    };
    const auto P = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return Step{true, k, m}; };
    const auto R = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return Step{false, k, m}; };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // None of the cases clicks Overwrite, so the shared table keeps its defaults and the order of
    // the cases does not matter. In the F2 case, Ctrl+N first conflicts with New; once both keys
    // are released, F2 starts afresh and the label reads "F2", not "Ctrl + F2". In the last case
    // OK stays enabled although the key was emptied.
    const Case cases[] = {
        {"a free key", "FileExport", {P(Qt::Key_F5)}, "F5", "OK", true, false, "F5", false, false, false},
        {"the reserved Ctrl+W keeps only the modifier", "FileExport", {P(Qt::Key_W, ctrl)}, "Ctrl + ", "", false,
         false, "", true, false, false},
        {"W alone belongs to the magic wand", "FileExport", {P(Qt::Key_W)}, "W", "The key exists already", false,
         true, "W", false, false, false},
        {"Shift with a letter counts", "FileExport", {P(Qt::Key_Shift, shift), P(Qt::Key_A, shift)}, "Shift + A",
         "OK", true, false, "A", false, true, false},
        {"Shift with a symbol does not", "FileExport", {P(Qt::Key_Plus, shift)}, "+", "OK", true, false, "+",
         false, false, false},
        {"Ctrl alone", "FileExport", {P(Qt::Key_Control, ctrl)}, "Ctrl + ", "", false, false, "", true, false,
         false},
        {"all three modifiers, in order", "FileExport", {P(Qt::Key_F9, ctrl | shift | Qt::AltModifier)},
         "Ctrl + Shift + Alt + F9", "OK", true, false, "F9", true, true, true},
        {"a key without a name", "FileExport", {P(Qt::Key_F20)}, "", "", false, false, "", false, false, false},
        {"Escape does not close; Return is a key", "FileExport", {P(Qt::Key_Escape), R(Qt::Key_Escape),
         P(Qt::Key_Return)}, "Return", "OK", true, false, "Return", false, false, false},
        {"released keys end a combination: F2 after a conflict", "FileExport",
         {P(Qt::Key_N, ctrl), R(Qt::Key_N, ctrl), R(Qt::Key_Control), P(Qt::Key_F2)}, "F2", "OK", true, false, "F2",
         false, false, false},
        // A release of a key pressed before the dialog opened must not keep
        // Ctrl of the previous combination on the next one.
        {"a release too many does not join combinations", "FileExport",
         {P(Qt::Key_N, ctrl), R(Qt::Key_N, ctrl), R(Qt::Key_Control), R(Qt::Key_Return), P(Qt::Key_F2)}, "F2", "OK",
         true, false, "F2", false, false, false},
        {"a modifier pressed while a free key is held empties the key", "FileExport",
         {P(Qt::Key_F5), P(Qt::Key_Control, ctrl)}, "Ctrl + ", "OK", true, false, "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.id);
        for (const Step& step : c.steps)
            step.press ? press(step.key, step.modifiers) : release(step.key, step.modifiers);
        EXPECT_EQ(text("comboLabel"), QLatin1String(c.combo));
        EXPECT_EQ(text("statusLabel"), QLatin1String(c.status));
        EXPECT_EQ(okEnabled(), c.ok);
        EXPECT_EQ(overwrite()->isVisible(), c.overwriteShown);
        // When Overwrite is offered the conflict text is left to the conflict tests; here it only
        // has to be blank without a conflict.
        if (!c.overwriteShown) {
            EXPECT_TRUE(text("conflictLabel").isEmpty());
        }
        // This reference points into the dialog and is valid until the next open() replaces it.
        const ShortcutEntry& captured = dialog->capturedEntry();
        EXPECT_EQ(captured.key, QLatin1String(c.key));
        EXPECT_EQ(captured.ctrl, c.ctrl);
        EXPECT_EQ(captured.shift, c.shift);
        EXPECT_EQ(captured.alt, c.alt);
        // A plain QDialog would close on Escape and could accept on Return, so staying visible
        // shows that both keys reach the capture instead.
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(DialogShortcutInputTest, AutoRepeatedPressesChangeNothing)
{
    open("FileExport");
    press(Qt::Key_F5);
    // Built by hand because the QTest key helpers cannot set the auto-repeat flag. Ctrl+N is
    // chosen since a normal press of it would conflict with New: had the event been handled, the
    // label would change and OK would go off.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(dialog.get(), &repeated);
    EXPECT_EQ(text("comboLabel"), QStringLiteral("F5"));
    EXPECT_EQ(dialog->capturedEntry().key, QStringLiteral("F5"));
    EXPECT_TRUE(okEnabled());
}

TEST_F(DialogShortcutInputTest, ConflictTextIsInTheInterfaceLanguage)
{
    context.setLanguageWithoutTranslator(1);
    // SetUp already filled the table in the starting language, and the texts are stored in the
    // rows, so they have to be filled again after the switch.
    localizeShortcutCatalog(context);
    open("FileExport");
    press(Qt::Key_O, Qt::ControlModifier);
    const QString expected = context.shortcuts.find(QStringLiteral("FileOpen"))->category + QStringLiteral(" -> ")
        + context.shortcuts.find(QStringLiteral("FileOpen"))->caption;
    EXPECT_EQ(text("conflictLabel"), expected);
    // The expected text above comes from the same table as the dialog's, so it would also match if
    // both were still English. The literal category rules that out.
    EXPECT_TRUE(text("conflictLabel").startsWith(QStringLiteral("ファイル -> ")));
}

}  // namespace dialog_shortcut_input_test
