// Saving, opening and closing canvas windows in the real main window: a
// native round trip keeps composite, layers and names; unreadable files
// open nothing and say so with the path; a failed save says so and leaves
// the old file byte for byte.
#include "canvas_window_fixture.h"

#include "app/config_file.h"
#include "engine/file/kvx_container.h"
#include "engine/view/filter_preview.h"
#include "ui/kit/file_dialogs.h"
#include "ui/dialogs/flat_save_image.h"
#include "ui/kit/widget_dnd_info_overlay.h"
#include "ui/kit/widget_file_droppable_base.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMap>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/mount.h>

#include <algorithm>
#include <memory>
#include <random>

namespace canvas_files_test {

using canvas_window_fixture::CanvasWindowTest;

// Answers every save dialog with one path.
class SavePathProvider : public FileDialogProvider {
public:
    // Given back by the open and save dialogs alike. A test clears it to act as a user who
    // cancels.
    QString path;
    // Counts save dialogs only, which lets a test prove that Save As was or was not reached.
    int asked = 0;
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {path}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        ++asked;
        return path;
    }
    QString directory(QWidget*, const QString&, const QString&) override { return {}; }
};

// The text of the next message box, answered with `button`.
void answerMessage(QString* text, QMessageBox::StandardButton button)
{
    // The box opens after this function has returned, so the string behind the pointer must live
    // until then. Call it before the step that raises the box.
    test::answerNextModal<QMessageBox>([text, button](QMessageBox* box) {
        *text = box->text() + box->informativeText();
        // Closes the box with the button's value as its result, without a click.
        box->done(button);
    });
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that
// compares old and new bytes should first make sure the old ones are not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Flattens the document into a separate image, which stays valid after the window is closed.
// EXPECT is used because ASSERT cannot return from a function with a result.
QImage composite(WidgetChild& child)
{
    QImage image;
    EXPECT_TRUE(flatSaveImage(*child.document(), true, true, image));
    return image;
}

class CanvasFilesTest : public CanvasWindowTest {
protected:
    // A painted two-layer document with named layers.
    WidgetChild* paintedCanvas()
    {
        // A failure is recorded here and null handed back; the calling tests assert on it before
        // they go on.
        WidgetChild* child = newCanvas(5, QStringLiteral("72"));
        EXPECT_NE(child, nullptr);
        if (!child)
            return nullptr;
        // Positions are fractions of the window, so the stroke fits any size: at 1000 by 800 it
        // runs from (300, 240) to (600, 400).
        drag(child, QPointF(child->width() * 0.3, child->height() * 0.3),
             QPointF(child->width() * 0.6, child->height() * 0.5));
        // Added between the two strokes, so that the document has two layers when they are named
        // below.
        window->ui->action_LayerAdd32->trigger();
        drag(child, QPointF(child->width() * 0.2, child->height() * 0.6),
             QPointF(child->width() * 0.5, child->height() * 0.6));
        vorn::CMangaDocument& doc = *child->document();
        // Written straight to the layers; the second name has a letter outside ASCII, so a round
        // trip that loses Unicode shows up.
        doc.layers.Get(0)->name = L"Sketch";
        doc.layers.Get(1)->name = L"Ink ü";
        return child;
    }

    int windowCount() const { return static_cast<int>(window->documentWindows().size()); }

    QTemporaryDir folder;
    SavePathProvider provider;
};

TEST_F(CanvasFilesTest, SaveAsNativeCloseAndReopenGiveTheSameDocument)
{
    const ScopedFileDialogProvider scoped(&provider);
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->document()->layers.Count(), 2);
    // Taken before the save, as the reference for the reopened document.
    const QImage before = composite(*child);
    // Checked first so that the false after the save means the save cleared it.
    EXPECT_TRUE(child->hasUnsavedChanges());

    provider.path = folder.filePath(QStringLiteral("page.kvx"));
    window->ui->action_FileSaveAs->trigger();
    ASSERT_TRUE(QFile::exists(provider.path));
    EXPECT_EQ(child->windowTitle(), "page.kvx");
    EXPECT_FALSE(child->hasUnsavedChanges());
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of the index.
    EXPECT_EQ(window->recentFiles.value(0), provider.path);

    // Saved: the close asks nothing (a question would fail the test by
    // waiting for an answer that never comes).
    window->ui->action_FileClose->trigger();
    // Lets the close finish before the windows are counted. From here on child must not be used.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);

    WidgetChild* reopened = window->openDocument(provider.path, true);
    ASSERT_NE(reopened, nullptr);
    const vorn::CMangaDocument& doc = *reopened->document();
    ASSERT_EQ(doc.layers.Count(), 2);
    EXPECT_EQ(doc.layers.Get(0)->name, L"Sketch");
    EXPECT_EQ(doc.layers.Get(1)->name, L"Ink ü");
    // QImage compares size and pixels, so this covers the whole flattened picture.
    EXPECT_EQ(composite(*reopened), before);
    EXPECT_FALSE(reopened->hasUnsavedChanges());
    EXPECT_EQ(reopened->windowTitle(), "page.kvx");
}

TEST_F(CanvasFilesTest, OpeningAnOpenFileAgainAsksFirst)
{
    const ScopedFileDialogProvider scoped(&provider);
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    provider.path = folder.filePath(QStringLiteral("twice.kvx"));
    // Saved by path, so no file dialog is involved and the window now holds this file name.
    ASSERT_TRUE(child->saveToPath(provider.path));

    QString question;
    answerMessage(&question, QMessageBox::Cancel);
    // Cancel gives null and adds no window.
    EXPECT_EQ(window->openDocument(provider.path, true), nullptr);
    EXPECT_TRUE(question.contains(QStringLiteral("twice.kvx is already opened")));
    EXPECT_EQ(windowCount(), 1);

    // The answer serves one box only, so the second opening needs a new one.
    answerMessage(&question, QMessageBox::Ok);
    EXPECT_NE(window->openDocument(provider.path, true), nullptr);
    EXPECT_EQ(windowCount(), 2);
}

// Opening by path: a second opening of an open file asks, Cancel brings the
// open window forward and leaves the recent list, Ok opens another window
// and moves the path to the top; while a filter previews nothing opens; an
// unknown suffix opens nothing but its folder is remembered; a PNG takes its
// resolution from its dots per metre.
TEST_F(CanvasFilesTest, OpeningByPathAsksRefusesAndKeepsTheRecentList)
{
    WidgetChild* first = paintedCanvas();
    ASSERT_NE(first, nullptr);
    const QString kvx = folder.filePath(QStringLiteral("first.kvx"));
    ASSERT_TRUE(first->saveToPath(kvx));
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(0xff336699u);
    // 11811 * 0.0254 is 299.9994, so the document reaches 300 only if the resolution is rounded
    // and not cut off.
    picture.setDotsPerMeterX(11811); // 300 dpi
    picture.setDotsPerMeterY(11811);
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(png));
    WidgetChild* second = window->openDocument(png, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->document()->GetResolution(), 300);
    // Newest first: the KVX file entered the list when it was saved, the PNG when it was opened
    // after it. Only the first two entries are compared, whatever follows them.
    EXPECT_EQ(window->recentFiles.mid(0, 2), QStringList({png, kvx}));
    // The PNG's window must be in front now, or the check that Cancel brings the first one forward
    // would prove nothing.
    ASSERT_EQ(dynamic_cast<WidgetChild*>(window->currentChild()), second);

    QString message;
    answerMessage(&message, QMessageBox::Cancel);
    EXPECT_EQ(window->openDocument(kvx, true), nullptr);
    EXPECT_EQ(dynamic_cast<WidgetChild*>(window->currentChild()), first) << "the open window comes forward";
    // The order is the same as before the cancelled opening.
    EXPECT_EQ(window->recentFiles.mid(0, 2), QStringList({png, kvx}));
    EXPECT_EQ(windowCount(), 2);
    answerMessage(&message, QMessageBox::Ok);
    ASSERT_NE(window->openDocument(kvx, true), nullptr);
    EXPECT_EQ(windowCount(), 3);
    EXPECT_EQ(window->recentFiles.mid(0, 2), QStringList({kvx, png}));
    // The path is moved to the top, not entered a second time.
    EXPECT_EQ(window->recentFiles.count(kvx), 1);

    // A filter dialog previewing on the active window.
    auto* active = dynamic_cast<WidgetChild*>(window->currentChild());
    ASSERT_NE(active, nullptr);
    // Puts the active window into a filter preview without a dialog. Clear must follow before the
    // next opening, which would otherwise be refused for this reason and not for its suffix.
    active->editor().View()->filterPreview->Refresh(32);
    answerMessage(&message, QMessageBox::Ok);
    EXPECT_EQ(window->openDocument(png, true), nullptr);
    active->editor().View()->filterPreview->Clear();
    EXPECT_EQ(message, "Cannot open another while filtering.");
    EXPECT_EQ(windowCount(), 3);

    // A suffix the program does not open.
    QDir().mkpath(folder.filePath(QStringLiteral("elsewhere")));
    const QString tif = folder.filePath(QStringLiteral("elsewhere/scan.tif"));
    // A real TIFF, so the refusal cannot come from a damaged picture.
    ASSERT_TRUE(picture.save(tif, "TIFF"));
    answerMessage(&message, QMessageBox::Ok);
    EXPECT_EQ(window->openDocument(tif, true), nullptr);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to open"))) << message.toStdString();
    EXPECT_TRUE(message.contains(tif));
    EXPECT_EQ(windowCount(), 3);
    // A refused file does not enter the recent list, although its folder is remembered just below.
    EXPECT_EQ(window->recentFiles.value(0), kvx);
    EXPECT_EQ(window->configSettings()->value(QStringLiteral("main/openFolder")).toString(),
              folder.filePath(QStringLiteral("elsewhere")));
}

TEST_F(CanvasFilesTest, AFileThatCannotBeReadOpensNothingAndShowsItsPath)
{
    const ScopedFileDialogProvider scoped(&provider);
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    // A copy of the pixels, compared at the end to show that none of the failed openings touched
    // the open document.
    const std::vector<vorn::TBpp32> pixels = layerPixels(*child);
    const QString good = folder.filePath(QStringLiteral("good.kvx"));
    ASSERT_TRUE(child->saveToPath(good));
    // A valid file in memory, from which the two shortened ones are cut.
    const QByteArray bytes = fileBytes(good);

    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xff);
    // The first row lacks a single byte, so a reader that does not check the end of the file would
    // let it through. The noise and empty rows have suffixes of picture formats, so there the
    // content must be refused. The last row is never written to disk.
    const struct {
        const char* name;
        QByteArray content;
        bool create;
        const char* expected;
    } kCases[] = {
        {"cut.kvx", bytes.left(bytes.size() - 1), true, "Invalid KVX file"},
        {"half.kvx", bytes.left(bytes.size() / 2), true, "Invalid KVX file"},
        {"noise.png", noise, true, "Failed to open"},
        {"noise.psd", noise, true, "Failed to open"},
        {"empty.jpg", QByteArray(), true, "Failed to open"},
        {"gone.kvx", QByteArray(), false, "File does not exist"},
    };
    for (const auto& c : kCases) {
        const QString path = folder.filePath(QLatin1String(c.name));
        // The QFile closes at the end of this block, which puts the content on disk before the
        // opening reads it.
        if (c.create) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        // Reached the way the user reaches it: from the recent-file list.
        window->recentFiles.prepend(path);
        QString message;
        answerMessage(&message, QMessageBox::Ok);
        EXPECT_EQ(window->onFileMRU(0), nullptr) << c.name;
        EXPECT_TRUE(message.contains(QLatin1String(c.expected))) << c.name << ": " << message.toStdString();
        // The full path must appear, not just the file name.
        EXPECT_TRUE(message.contains(path)) << c.name << ": " << message.toStdString();
        EXPECT_EQ(windowCount(), 1) << c.name;
    }
    // The open document is untouched and still the active one.
    EXPECT_EQ(dynamic_cast<WidgetChild*>(window->currentChild()), child);
    EXPECT_EQ(layerPixels(*child), pixels);
}

// A small tmpfs on a folder for the life of the object; mounted() is false
// where the machine gives no privilege to mount.
class TmpfsMount {
public:
    // Keeps the encoded path, because the destructor needs the same bytes to unmount. A refused
    // mount is no error here; it only leaves mounted() false.
    TmpfsMount(const QString& folder, const char* options) : path(QFile::encodeName(folder))
    {
        done = ::mount("tmpfs", path.constData(), "tmpfs", 0, options) == 0;
    }
    ~TmpfsMount()
    {
        // Without a mount of its own the object must not unmount anything.
        if (done)
            ::umount(path.constData());
    }
    // Not copyable, since two owners would unmount the same folder twice.
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool mounted() const { return done; }
    // A remount changes the flags of the existing tmpfs and keeps its files. The kernel refuses
    // while a file there is open for writing, so files must be closed first.
    bool makeReadOnly() { return ::mount("tmpfs", path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    QByteArray path;
    bool done = false;
};

TEST_F(CanvasFilesTest, AFailedSaveSaysSoAndLeavesTheOldFileAsItWas)
{
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);

    // Full disk: a tmpfs of 64 KiB holding the old save of a small document,
    // then a document of noise that cannot fit.
    const QString disk = folder.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    {
        // Lives in its own block, so the small disk is unmounted before the second half of the
        // test and before the temporary folder is removed.
        TmpfsMount small(disk, "size=64k");
        // The skip leaves the whole test, so the read-only half does not run either.
        if (!small.mounted())
            GTEST_SKIP() << "no small tmpfs can be mounted here";
        const QString target = disk + QStringLiteral("/page.kvx");
        ASSERT_TRUE(child->saveToPath(target));
        const QByteArray old = fileBytes(target);
        // An empty result would also stand for an unreadable file and make the later comparison
        // meaningless.
        ASSERT_FALSE(old.isEmpty());

        std::mt19937 random(3);
        // Random colour hardly compresses. At 3 random bytes a pixel, 64 KiB would hold about
        // 21,800 pixels, a square of some 148 by 148, and the page is larger than that.
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        for (int y = 0; y < child->document()->height; ++y)
            for (int x = 0; x < child->document()->width; ++x)
                layer.store32.SetPixel(x, y, 0xff000000u | (random() & 0xffffff));
        // Set by hand because the pixels are written straight into the layer. The check after the
        // failed save then shows that the mark was not cleared.
        child->document()->modified = 1;
        QString message;
        answerMessage(&message, QMessageBox::Ok);
        EXPECT_FALSE(child->saveToPath(target));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to save"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(target)));
        // Byte for byte, so a target cut short or half overwritten would be noticed.
        EXPECT_EQ(fileBytes(target), old);
        EXPECT_EQ(child->document()->modified, 1);
        EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("page.kvx")}) << "no temporary left";
    }

    // A read-only folder that already holds the file.
    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Large enough for the first save here, although the document is now full of noise. It is
    // declared after the folder was created and goes out of scope before that folder is removed.
    TmpfsMount readOnly(locked, "size=4m");
    // Asserted, not skipped, because mounting has already worked once in this test.
    ASSERT_TRUE(readOnly.mounted());
    const QString lockedTarget = locked + QStringLiteral("/page.kvx");
    ASSERT_TRUE(child->saveToPath(lockedTarget));
    const QByteArray lockedOld = fileBytes(lockedTarget);
    // A read-only mount stops even a privileged process, which permission bits would not. It has
    // to come after the save and the read of the old bytes.
    ASSERT_TRUE(readOnly.makeReadOnly());
    // Changes the document, so a save that got through would leave different bytes.
    child->document()->ActiveLayer()->store32.SetPixel(0, 0, 0xff00ff00u);
    QString message;
    answerMessage(&message, QMessageBox::Ok);
    EXPECT_FALSE(child->saveToPath(lockedTarget));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to save"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(lockedTarget)));
    EXPECT_EQ(fileBytes(lockedTarget), lockedOld);
}

TEST_F(CanvasFilesTest, TheCloseQuestionFollowsTheHistoryAndTheSave)
{
    const ScopedFileDialogProvider scoped(&provider);
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    drag(child, QPointF(100, 100), QPointF(160, 120));
    // Called before each trigger, as when the user opens the Edit menu; a disabled QAction ignores
    // trigger.
    window->onEditMenu();
    window->ui->action_EditUndo->trigger();
    // Undone back to nothing: no question.
    EXPECT_FALSE(child->hasUnsavedChanges());
    window->onEditMenu();
    window->ui->action_EditRedo->trigger();
    // Redo brings the stroke back and with it the question, which the rest of the test depends on.
    ASSERT_TRUE(child->hasUnsavedChanges());

    // Cancel keeps the window; Yes on an untitled document goes through
    // Save As, whose cancel keeps it too.
    QString question;
    answerMessage(&question, QMessageBox::Cancel);
    window->ui->action_FileClose->trigger();
    QCoreApplication::processEvents();
    // answerMessage joins the text and the informative text, so this is the whole wording, with
    // Untitled for a document that has no file yet.
    EXPECT_EQ(question, "Save data before closing?\n\nUntitled");
    EXPECT_EQ(windowCount(), 1);

    // An empty path makes the Save As dialog count as cancelled.
    provider.path.clear();
    answerMessage(&question, QMessageBox::Yes);
    window->ui->action_FileClose->trigger();
    QCoreApplication::processEvents();
    // Exactly one save dialog so far: Yes led to it, and the earlier Cancel did not.
    EXPECT_EQ(provider.asked, 1);
    EXPECT_EQ(windowCount(), 1);

    // The same answer as before, but now with a path, so the save succeeds and the close goes
    // through.
    provider.path = folder.filePath(QStringLiteral("closing.kvx"));
    answerMessage(&question, QMessageBox::Yes);
    window->ui->action_FileClose->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(provider.path));
    EXPECT_EQ(windowCount(), 0);
}

} // namespace canvas_files_test

namespace canvas_files_test {

// The smallest GIF: one white pixel.
const unsigned char kOnePixelGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                      0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00,
                                      0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02,
                                      0x44, 0x01, 0x00, 0x3b};

TEST_F(CanvasFilesTest, AGifIsOpenedButSavedThroughSaveAs)
{
    const ScopedFileDialogProvider scoped(&provider);
    const QString gif = folder.filePath(QStringLiteral("dot.gif"));
    {
        // Scoped so that the file is closed, and its bytes written, before it is opened as a
        // document.
        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(kOnePixelGif), sizeof kOnePixelGif);
    }
    WidgetChild* child = window->openDocument(gif, true);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), "dot.gif");
    EXPECT_EQ(child->document()->width, 1);

    // Save asks for a new name; naming a GIF again is a failure, not a loop.
    provider.path = gif;
    QString message;
    answerMessage(&message, QMessageBox::Ok);
    EXPECT_FALSE(child->save());
    // One dialog for one save: the refused name ends the attempt instead of asking again.
    EXPECT_EQ(provider.asked, 1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to save")));

    provider.path = folder.filePath(QStringLiteral("dot.kvx"));
    // The failed attempt did not settle on a name, so this save asks once more, which brings the
    // count to 2.
    EXPECT_TRUE(child->save());
    EXPECT_EQ(provider.asked, 2);
    // The document now belongs to the new file and no longer to the GIF.
    EXPECT_EQ(child->documentName(), provider.path);
    EXPECT_TRUE(vorn::IsCompleteKvxFile(provider.path.toStdWString()));
}

// Files dragged over the window: at every enter and move each of the four
// drop targets says whether it would take the data, wherever the pointer
// is; a leave or a drop clears every flag, and each overlay follows its
// target's flag at its next 200 ms tick.
TEST_F(CanvasFilesTest, EveryDropTargetFollowsTheDragWhereverThePointerIs)
{
    ASSERT_NE(newCanvas(5, QStringLiteral("72")), nullptr);
    QMap<QString, WidgetFileDroppableBase*> targets;
    QMap<QString, WidgetDnDInfoOverlay*> overlays;
    // Both maps use the target's class name as key. Two targets of the same class would fall
    // together, which the check of the four keys below would reveal.
    for (WidgetDnDInfoOverlay* overlay : window->dropOverlays) {
        ASSERT_NE(overlay->target, nullptr);
        const QString kind = QString::fromLatin1(overlay->target->metaObject()->className());
        targets.insert(kind, overlay->target);
        overlays.insert(kind, overlay);
    }
    // QMap keeps its keys sorted, so the expected lists here and below must be in alphabetical
    // order.
    ASSERT_EQ(targets.keys(),
              QStringList({"WidgetBrush", "WidgetCentral", "WidgetLayerList", "WidgetReferenceMain"}));
    // Reads the flags anew at each call and lists the names of the targets that are lit, in key
    // order.
    const auto flags = [&targets] {
        QStringList on;
        for (auto it = targets.cbegin(); it != targets.cend(); ++it)
            if (it.value()->showDropHint)
                on << it.key();
        return on;
    };
    // Holds only a local file address; the test creates no such file. The caller owns the result.
    const auto dataOf = [](const char* file) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QLatin1String(file))});
        return data;
    };
    // Events do not own their data, so these objects must outlive every event that points to them.
    std::unique_ptr<QMimeData> png(dataOf("/a/photo.png"));
    std::unique_ptr<QMimeData> brush(dataOf("/a/pen.kvz"));
    std::unique_ptr<QMimeData> gif(dataOf("/a/anim.gif"));
    std::unique_ptr<QMimeData> text(dataOf("/a/notes.txt"));

    // Sent to the layer list alone, yet all four targets must light up.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, png.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(targets.value(QStringLiteral("WidgetLayerList")), &enter);
    EXPECT_EQ(flags(), QStringList({"WidgetBrush", "WidgetCentral", "WidgetLayerList", "WidgetReferenceMain"}));
    // The overlays poll the flags: wait for their ticks, not a fixed time.
    (void)QTest::qWaitFor(
        [&overlays] {
            // Compared with the target's own visibility, because an overlay on a hidden target
            // stays hidden. The wait ends as soon as all agree, after 5 seconds at most; its
            // result is dropped because the loop below names the overlay that differs.
            return std::all_of(overlays.cbegin(), overlays.cend(), [](WidgetDnDInfoOverlay* overlay) {
                return overlay->isVisible() == overlay->target->isVisible();
            });
        },
        5000);
    // A hidden dock (the reference view's, at a first start) shows no hint.
    for (WidgetDnDInfoOverlay* overlay : overlays)
        EXPECT_EQ(overlay->isVisible(), overlay->target->isVisible()) << overlay->target->metaObject()->className();
    // Equality alone would also hold if everything were hidden, so one overlay must really be
    // visible.
    EXPECT_TRUE(overlays.value(QStringLiteral("WidgetCentral"))->isVisible());

    // The target under the pointer is often one that does not take the file: the brush file passes
    // over the central area, but only WidgetBrush lights up. The last row goes back to the PNG, so
    // flags must also come on again after the text file cleared them.
    const struct {
        QMimeData* data;
        const char* over;
        QStringList accepting;
    } kMoves[] = {
        {brush.get(), "WidgetCentral", {"WidgetBrush"}},
        {gif.get(), "WidgetBrush", {"WidgetLayerList", "WidgetReferenceMain"}},
        {text.get(), "WidgetReferenceMain", {}},
        {png.get(), "WidgetCentral", {"WidgetBrush", "WidgetCentral", "WidgetLayerList", "WidgetReferenceMain"}},
    };
    for (const auto& m : kMoves) {
        // No leave is sent between the moves, so each one has to replace the flags of the one
        // before.
        QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, m.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(targets.value(QLatin1String(m.over)), &move);
        EXPECT_EQ(flags(), m.accepting) << m.over;
    }

    // Sent to one target, but it has to clear all four.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(targets.value(QStringLiteral("WidgetBrush")), &leave);
    EXPECT_TRUE(flags().isEmpty()) << "a leave clears every flag";
    (void)QTest::qWaitFor(
        [&overlays] {
            return std::none_of(overlays.cbegin(), overlays.cend(),
                                [](WidgetDnDInfoOverlay* overlay) { return overlay->isVisible(); });
        },
        5000);
    for (WidgetDnDInfoOverlay* overlay : overlays)
        EXPECT_FALSE(overlay->isVisible());

    // This time the window itself receives the events, not one of the targets. The flags are
    // raised again first, so that the drop has something to clear.
    QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction, png.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &again);
    EXPECT_EQ(flags().size(), 4);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, png.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(flags().isEmpty()) << "so does a drop";
}

TEST_F(CanvasFilesTest, ADroppedFileOpensInANewWindow)
{
    WidgetChild* child = paintedCanvas();
    ASSERT_NE(child, nullptr);
    const QString path = folder.filePath(QStringLiteral("dropped.kvx"));
    ASSERT_TRUE(child->saveToPath(path));
    // The window holds that file already: the drop asks first.
    QString question;
    answerMessage(&question, QMessageBox::Ok);
    // Goes in through the WindowServices interface instead of sending a drop event.
    EXPECT_NE(static_cast<WindowServices&>(*window).openDocumentFile(path, true), nullptr);
    EXPECT_TRUE(question.contains(QStringLiteral("already opened")));
    EXPECT_EQ(windowCount(), 2);
    // After Ok the path stands at the top of the recent list.
    EXPECT_EQ(window->recentFiles.value(0), path);
}

} // namespace canvas_files_test

namespace canvas_files_test {

// A filter dialog previewing on the window, or a whole-document operation
// holding its document, keeps the window open; a window with nothing to
// save then closes without a question.
TEST_F(CanvasFilesTest, AWindowInAFilterPreviewOrALockedDocumentStaysOpen)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    // With nothing to save there is no question, so the refusals below can only come from the
    // preview and the lock.
    ASSERT_FALSE(child->hasUnsavedChanges());
    // The close goes to the MDI frame around the canvas, which is its parent widget.
    auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    ASSERT_NE(sub, nullptr);
    vorn::CFilterPreview& preview = *child->editor().View()->filterPreview;
    preview.Refresh(32);
    ASSERT_TRUE(preview.IsActive());
    EXPECT_FALSE(sub->close()) << "during a filter preview";
    // Ended before the lock is tried, so that each refusal has a single cause.
    preview.Clear();

    child->document()->documentLock = 1;
    EXPECT_FALSE(sub->close()) << "while the document is locked";
    child->document()->documentLock = 0;
    // Lets pending events run, to show that a refused close does not take effect later.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 1);

    EXPECT_TRUE(sub->close());
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(CanvasFilesTest, ClosingTheProgramAsksForUnsavedDocumentsAndCancelKeepsItOpen)
{
    // Left without changes. Despite its name, this window is gone after the first attempt to close
    // the program, because it closes without a question.
    WidgetChild* kept = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(kept, nullptr);
    WidgetChild* changed = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(changed, nullptr);
    drag(changed, QPointF(100, 100), QPointF(150, 120));

    QString question;
    answerMessage(&question, QMessageBox::Cancel);
    // Cancel on the changed document stops the program from closing, but does not bring back the
    // window that has already closed. The pointer kept must not be used after this.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(question, "Save data before closing?\n\nUntitled");
    QCoreApplication::processEvents();
    ASSERT_EQ(windowCount(), 1);
    // Confirms that the remaining window is the one with the stroke.
    EXPECT_EQ(dynamic_cast<WidgetChild*>(window->documentWindows().front()), changed);

    // No drops the changes, so the second attempt closes the last window and the program without a
    // save dialog.
    answerMessage(&question, QMessageBox::No);
    EXPECT_TRUE(window->close());
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
}

} // namespace canvas_files_test
