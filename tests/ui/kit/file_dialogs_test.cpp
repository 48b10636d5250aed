/*
 * Checks the functions that ask the user for a file or folder, first with a recording provider in
 * place of any dialog, then with Qt's own widget dialogs on screen. The provider tests compare
 * what was passed in with what was recorded, and what was answered with what came back. The dialog
 * tests register a callback before each call, because the call blocks in the modal dialog until
 * that callback accepts or rejects it. Every dialog test works in its own temporary folder with
 * two empty files and a subfolder.
 */
#include "ui/kit/file_dialogs.h"

#include "support/scoped_home.h"
#include "tests/ui/dialogs/modal_driver.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace file_dialogs_test {

// The arguments of one provider call. The recorder fills it by brace lists in field order, so a
// field added or moved here has to be matched in each push_back.
struct Call {
    QString kind;
    QWidget* parent = nullptr;
    QString caption;
    QString folder;
    QString filter;
};

class RecordingProvider : public FileDialogProvider {
public:
    // Shared by open, save and directory, so the returned text can't tell which of them ran; only
    // the recorded kind can. Left unset it is empty, which callers see as a cancelled dialog.
    QString answer;
    QStringList answers;
    std::vector<Call> calls;

    QString openFile(QWidget* p, const QString& c, const QString& d, const QString& f) override
    {
        calls.push_back({"open", p, c, d, f});
        return answer;
    }
    QStringList openFiles(QWidget* p, const QString& c, const QString& d, const QString& f) override
    {
        calls.push_back({"openMany", p, c, d, f});
        return answers;
    }
    QString saveFile(QWidget* p, const QString& c, const QString& d, const QString& f) override
    {
        calls.push_back({"save", p, c, d, f});
        return answer;
    }
    QString directory(QWidget* p, const QString& c, const QString& d) override
    {
        // A folder choice has no filter, so that field is recorded empty.
        calls.push_back({"dir", p, c, d, {}});
        return answer;
    }
};

TEST(FileDialogs_Provider, WrappersHandTheirArgumentsToTheInstalledProviderAndReturnItsAnswer)
{
    RecordingProvider provider;
    provider.answer = "/tmp/picked.png";
    // Deliberately not in alphabetical order: a wrapper that sorted the list would fail the
    // comparison.
    provider.answers = QStringList{"/b.png", "/a.png"};
    QWidget parent;
    {
        // Declared after the provider, and in a block that ends before the recorded calls are
        // read, so the installed pointer never outlives its object.
        ScopedFileDialogProvider scope(&provider);
        EXPECT_EQ(openFileDialog(&parent, "Open", "/start", "PNG (*.png)"), "/tmp/picked.png");
        EXPECT_EQ(openFilesDialog(nullptr, "", "/x", "A (*.a);;B (*.b)"), QStringList({"/b.png", "/a.png"}));
        EXPECT_EQ(saveFileDialog(&parent, "Export Image", "/desk", "JPEG (*.jpg)"), "/tmp/picked.png");
        EXPECT_EQ(directoryDialog(nullptr, "Folder", "/home"), "/tmp/picked.png");
        // A nested scope restores the outer provider.
        RecordingProvider inner;
        {
            ScopedFileDialogProvider nested(&inner);
            // The inner provider has no answer set, so the result is empty. It is not replaced by
            // the outer provider's answer.
            EXPECT_TRUE(saveFileDialog(nullptr, "", "", "").isEmpty());
        }
        EXPECT_EQ(inner.calls.size(), 1u);
        EXPECT_EQ(saveFileDialog(nullptr, "again", "", ""), "/tmp/picked.png");
    }
    // Four calls before the nested scope and one after it make 5; the nested call went to the
    // inner recorder. Fatal on failure because the lines below index into the vector.
    ASSERT_EQ(provider.calls.size(), 5u);
    const Call& save = provider.calls[2];
    EXPECT_EQ(save.kind, "save");
    EXPECT_EQ(save.parent, &parent);
    EXPECT_EQ(save.caption, "Export Image");
    EXPECT_EQ(save.folder, "/desk");
    EXPECT_EQ(save.filter, "JPEG (*.jpg)");
    EXPECT_EQ(provider.calls[1].filter, "A (*.a);;B (*.b)");
    EXPECT_EQ(provider.calls[3].kind, "dir");
    // Out of scope Qt's dialogs answer again: nothing installed.
    EXPECT_EQ(setFileDialogProvider(nullptr), nullptr);
}

// Qt's own dialogs, answered as a user would: accepted with a name, or
// cancelled. Native dialogs are switched off so the widget dialog shows.
class FileDialogs_Qt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, while TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        setNativeFileDialogs(false);
        for (const char* name : {"a.png", "b.png"}) {
            QFile f(dir.filePath(name));
            // Empty files are enough, as the dialogs only need the names to exist.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QDir(dir.path()).mkdir("sub");
    }
    void TearDown() override { setNativeFileDialogs(true); }

    static void typeAndAccept(QFileDialog* dialog, const QString& text)
    {
        // The object name Qt gives the name field inside its widget dialog. A native dialog has no
        // such child, hence the switch in SetUp.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        // accept is protected in QFileDialog but public in QDialog; the cast makes the call legal
        // and virtual dispatch still reaches the override.
        static_cast<QDialog*>(dialog)->accept(); // runs the file dialog's own accept
    }

    QTemporaryDir dir;
};

TEST_F(FileDialogs_Qt, SaveGivesTheTypedPathWithoutAddingASuffixAndCancelGivesNothing)
{
    test::answerNextModal<QFileDialog>([](QFileDialog* d) { typeAndAccept(d, "drawing"); });
    EXPECT_EQ(saveFileDialog(nullptr, "Export Image", dir.path(), "PNG (*.png)"), dir.filePath("drawing"));

    // Canonical on both sides, since the temporary folder may be reached through a symbolic link
    // and the plain paths would then differ.
    const QString start = QDir(dir.path()).canonicalPath();
    test::answerNextModal<QFileDialog>([start](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Export Image");
        // Two filters are passed below, and the first one starts out selected.
        EXPECT_EQ(d->selectedNameFilter(), "PNG (*.png)");
        EXPECT_EQ(d->directory().canonicalPath(), start);
        d->reject();
    });
    EXPECT_TRUE(saveFileDialog(nullptr, "Export Image", dir.path(), "PNG (*.png);;JPEG (*.jpg)").isEmpty());
}

// A save dialog starts in the folder last used, else Pictures, else home,
// with the suggested name in its name field: never in a folder that does
// not exist, which the dialog would offer as the file's name.
TEST_F(FileDialogs_Qt, ASuggestedNameStartsInAFolderThatExists)
{
    // A home without a Pictures folder, so the search for an existing folder ends at home itself.
    // The Desktop folder named below is not there either.
    const test_support::ScopedHome bare;
    ASSERT_TRUE(bare.isValid());
    EXPECT_EQ(suggestedSavePath(QString(), "Untitled"), bare.filePath("Untitled"));
    EXPECT_EQ(suggestedSavePath(bare.filePath("Desktop"), "Untitled.png"), bare.filePath("Untitled.png"));
    EXPECT_EQ(suggestedSavePath(dir.filePath("sub"), "page.jpg"), dir.filePath("sub/page.jpg"));
    {
        // Replaces the home only for this block. The dialog check further down relies on the bare
        // home being back in place.
        const test_support::ScopedHome pictures({"Pictures"});
        EXPECT_EQ(suggestedSavePath(QString(), "Untitled"), pictures.filePath("Pictures/Untitled"));
        EXPECT_EQ(suggestedSavePath(dir.filePath("gone"), "x.tif"), pictures.filePath("Pictures/x.tif"));
    }

    // What the user sees: the name in the name field, the folder listed.
    const QString start = suggestedSavePath(bare.filePath("Desktop"), "Untitled.png");
    test::answerNextModal<QFileDialog>([&bare](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "Untitled.png");
        EXPECT_EQ(d->directory().canonicalPath(), QDir(bare.path()).canonicalPath());
        d->reject();
    });
    EXPECT_TRUE(saveFileDialog(nullptr, "Export Image", start, "PNG (*.png)").isEmpty());
}

TEST_F(FileDialogs_Qt, OpenReturnsExistingFilesInTheDialogsOrderAndFoldersOnlyForTheFolderDialog)
{
    test::answerNextModal<QFileDialog>([](QFileDialog* d) { typeAndAccept(d, "a.png"); });
    EXPECT_EQ(openFileDialog(nullptr, "Open Image", dir.path(), "PNG (*.png)"), dir.filePath("a.png"));

    // Several names are typed quoted and separated by a space. With b before a, the result shows
    // the typed order is kept rather than sorted.
    test::answerNextModal<QFileDialog>([](QFileDialog* d) { typeAndAccept(d, "\"b.png\" \"a.png\""); });
    EXPECT_EQ(openFilesDialog(nullptr, "", dir.path(), "PNG (*.png)"),
              QStringList({dir.filePath("b.png"), dir.filePath("a.png")}));

    test::answerNextModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_TRUE(openFilesDialog(nullptr, "", dir.path(), "PNG (*.png)").isEmpty());

    test::answerNextModal<QFileDialog>([](QFileDialog* d) {
        EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
        typeAndAccept(d, "sub");
    });
    EXPECT_EQ(directoryDialog(nullptr, "Folder", dir.path()), dir.filePath("sub"));
}

}  // namespace file_dialogs_test
