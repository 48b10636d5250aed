// The save and restore dialogs of the presets, driven through their
// widgets: what saving lists, what the table shows, restoring the chosen
// row into the dialog, deleting (never the last preset, files only after
// the index was written) and the messages for a missing or broken index.
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_preset_files.h"
#include "ui/dialogs/dialog_settings_presets.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/modal_driver.h"
#include "ui/kit/widget_trackbar_step.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dialog_preset_files_test {

// Runs the real save and restore dialogs against a temporary settings folder, with the levels or
// text dialog as the owner of the settings. Saving goes from the owner's current values through
// the save dialog's Ok button to a preset file and an index entry; the restore dialog reads the
// index into its table and gives the chosen row back to the owner. The folder must be redirected
// before the first dialog touches the disk. Message boxes are answered by a handler that is set up
// before the step that raises them.
class PresetFileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without its temporary
        // folder.
        ASSERT_TRUE(dir.isValid());
        dialog_presets::setSettingsFolderForTest(dir.path());
        folder = dir.path() + QStringLiteral("/dialogSettings/DialogLevel/level/");
    }
    // Runs before the fixture's members are destroyed, so the override is changed while the folder
    // still exists.
    void TearDown() override { dialog_presets::setSettingsFolderForTest(QString()); }

    // Saves the levels dialog's points under a name through the save dialog.
    void save(DialogLevel& levels, const QString& title, const QString& note)
    {
        DialogSaveDialogSettings dialog(&levels);
        dialog.lineEditTitle->setText(title);
        dialog.plainTextEditNote->setPlainText(note);
        // The dialog is never executed modally; the click runs the save at once, so the index can
        // be read as soon as this method returns.
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    }

    // Passes only the "in" member, in the order black, middle, white. The tests read the bar back
    // by the same positions: 0 is black and 2 is white.
    static void setInput(DialogLevel& levels, double black, double middle, double white)
    {
        levels.fromJson({{QStringLiteral("in"), QJsonArray{black, middle, white}}});
    }

    // Gathers the texts in row order, so one comparison checks the number of rows, their order and
    // their contents.
    static QStringList column(const DialogRestoreDialogSettings& dialog, int c)
    {
        QStringList texts;
        for (int row = 0; row < dialog.model->rowCount(); ++row)
            texts << dialog.model->item(row, c)->text();
        return texts;
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(PresetFileDialogsTest, SaveListsInOrderAndRestoreBringsTheChosenRowBack)
{
    DialogLevel levels(0);
    // This dialog is never accepted, so it adds nothing to the index: the count of 2 further down
    // comes from the two calls of save alone.
    DialogSaveDialogSettings offered(&levels);
    EXPECT_EQ(offered.plainTextEditNote->toPlainText(), QStringLiteral("IN: 0 / 128 / 255\nOUT: 0 / 255"));
    EXPECT_TRUE(offered.lineEditTitle->text().isEmpty());

    setInput(levels, 10, 100, 200);
    save(levels, QStringLiteral("Dunkel \u00e9"), QStringLiteral("low\nend"));
    setInput(levels, 30, 128, 220);
    // An empty title is allowed and is listed as an empty cell.
    save(levels, QString(), QStringLiteral("second"));
    const QJsonArray index = dialog_presets::readIndex(folder);
    ASSERT_EQ(index.size(), 2);
    for (const QJsonValue& entry : index)
        EXPECT_TRUE(QFile::exists(folder + entry.toObject().value(QStringLiteral("fileName")).toString()));

    // Moves the bar away from both presets, so that 30 and 220 at the end can only come from the
    // second file.
    setInput(levels, 0, 128, 255);
    DialogRestoreDialogSettings restore(&levels);
    restore.show();
    EXPECT_EQ(column(restore, 0), (QStringList{QStringLiteral("Dunkel \u00e9"), QString()}));
    EXPECT_EQ(column(restore, 1), (QStringList{QStringLiteral("low\nend"), QStringLiteral("second")}));
    EXPECT_EQ(restore.selection->selectedRows().value(0).row(), 0) << "the first row starts selected";
    // ClearAndSelect drops the first row's selection; without it two rows could be selected and
    // the choice would not be clear.
    restore.selection->setCurrentIndex(restore.model->index(1, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    restore.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(restore.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(levels.inputBar->model.GetValue(0), 30);
    EXPECT_DOUBLE_EQ(levels.inputBar->model.GetValue(2), 220);
}

TEST_F(PresetFileDialogsTest, DeleteKeepsTheLastPresetAndRemovesOnlyListedFiles)
{
    DialogLevel levels(0);
    setInput(levels, 10, 100, 200);
    save(levels, QStringLiteral("a"), QString());
    setInput(levels, 20, 100, 200);
    save(levels, QStringLiteral("b"), QString());
    // The name has to be fetched before the removal, because afterwards entry 0 is preset "b".
    const QString firstFile = dialog_presets::readIndex(folder).at(0).toObject().value("fileName").toString();

    DialogRestoreDialogSettings restore(&levels);
    restore.show();
    ASSERT_EQ(restore.model->rowCount(), 2);
    // Nothing is selected by hand here: the row selected on opening is the first one, so "a" goes.
    restore.buttonRemove->click();
    EXPECT_EQ(column(restore, 0), QStringList{QStringLiteral("b")});
    EXPECT_FALSE(QFile::exists(folder + firstFile));
    EXPECT_EQ(dialog_presets::readIndex(folder).size(), 1);
    EXPECT_TRUE(restore.buttonBox->button(QDialogButtonBox::Ok)->isEnabled()) << "the remaining row is selected";

    bool warned = false;
    // Must be set up before the click, since a modal box keeps click() from returning until it is
    // answered.
    test::answerNextModal<QMessageBox>([&warned](QMessageBox* box) {
        warned = box->text() == QStringLiteral("Cannot delete all settings.");
        box->accept();
    });
    restore.buttonRemove->click();
    EXPECT_TRUE(warned);
    EXPECT_EQ(restore.model->rowCount(), 1);
    EXPECT_EQ(dialog_presets::readIndex(folder).size(), 1);
}

TEST_F(PresetFileDialogsTest, MissingOrBrokenIndexShowsItsMessageAndLeavesNothingToRestore)
{
    // Held in a variable of its own because the case table stores only a pointer to the bytes,
    // which must stay valid through the loop.
    const QByteArray nested = "[" + QByteArray(100000, '{') + "]";
    struct Case {
        const char* name;
        const char* index;  // null: no index file
        const char* message;
    } const cases[] = {
        {"missing", nullptr, "No previous data was found."},
        {"not JSON", "[{\"title\": ", "A system error has occurred."},
        {"nested 100,000 deep", nested.constData(), "A system error has occurred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote; the case with a null index then has neither file
        // nor folder.
        QDir(folder).removeRecursively();
        if (c.index) {
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("files.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.index);
        }
        DialogLevel levels(0);
        setInput(levels, 40, 128, 200);
        QString shown;
        // Set up before the restore dialog is built, so the box is caught whether construction or
        // show() raises it.
        test::answerNextModal<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        DialogRestoreDialogSettings restore(&levels);
        restore.show();
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.message))) << shown.toStdString();
        EXPECT_EQ(restore.model->rowCount(), 0);
        EXPECT_FALSE(restore.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        // Called directly because a click on the disabled Ok button would do nothing. Accepting
        // without a row must leave the owner's black point at 40.
        restore.accept();
        EXPECT_DOUBLE_EQ(levels.inputBar->model.GetValue(0), 40) << "nothing was restored";
    }
}

TEST_F(PresetFileDialogsTest, TextDialogPresetRestoredThroughTheDialogsKeepsTheTypedText)
{
    DialogText text(nullptr);
    text.textEdit->setPlainText(QStringLiteral("Preset"));
    text.boldCheck->setChecked(true);
    DialogSaveDialogSettings saver(&text);
    saver.buttonBox->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(dialog_presets::readIndex(dir.path() + QStringLiteral("/dialogSettings/DialogText/")).size(), 1);

    // Both values are changed after the save. The tick must come back from the preset, while the
    // text must stay as typed, which shows that a restore does not touch the text.
    text.boldCheck->setChecked(false);
    text.textEdit->setPlainText(QStringLiteral("typed later"));
    DialogRestoreDialogSettings restore(&text);
    restore.show();
    restore.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(text.boldCheck->isChecked());
    EXPECT_EQ(text.textEdit->toPlainText(), QStringLiteral("typed later"));
}

} // namespace dialog_preset_files_test
