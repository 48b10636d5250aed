// The notice-widget auto-save driven through a fake program with real
// documents, and the texts and recovery flow of the step-wise auto-save.
#include "ui/dialogs/auto_save_messages.h"
#include "ui/dialogs/widget_auto_save.h"

#include "engine/document/manga_document.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace widget_auto_save_test {

// Puts a real document and history behind the window interface, so change detection and saving
// work on real data, while the states that hold a save back are plain flags a test sets.
struct FakeWindow : AutoSaveNoticeWindow {
    QUuid id = QUuid::createUuid();
    vorn::CMangaDocument doc{nullptr, nullptr};
    vorn::CMangaHistory hist;
    bool navigating = false;
    bool stroke = false;
    int titleUpdates = 0;

    FakeWindow()
    {
        // The assertions that return early cannot be used in a constructor, so a failure is
        // recorded and construction goes on.
        EXPECT_TRUE(doc.Create(160, 120, vorn::kLayer32bpp));
        // The name holds a character outside ASCII, so reading it back from the information file
        // also checks its encoding.
        doc.name = L"/pages/\u6f2b.kvx";
    }
    QUuid uuid() const override { return id; }
    vorn::CMangaDocument& document() override { return doc; }
    vorn::CMangaHistory& history() override { return hist; }
    bool isViewNavigating() const override { return navigating; }
    bool hasPendingPaste() const override { return false; }
    bool isStrokeInProgress() const override { return stroke; }
    // Needs both a recorded step and the modified flag, so a freshly created window counts as
    // unchanged.
    bool hasUnsavedChanges() const override { return hist.changeCounter != 0 && doc.modified; }
    void updateLayout() override {}
    void updateWindowTitle(const QString&) override { ++titleUpdates; }

    void Paint(int x)
    {
        vorn::TiledImage32& store = doc.GetLayer(0)->store32;
        // The history takes the old pixels, so it must record before the pixel is written. The
        // rectangle covers one pixel, its right and bottom edges excluded.
        hist.RecordPixels32(store, vorn::TRect{x, 0, x + 1, 1}, 0, "Pen");
        // The colour depends on the column: Paint(3) writes 0xff000004 at (3, 0). A pixel read
        // back from a file thus tells which call made it.
        store.SetPixel(x, 0, 0xff000000u | static_cast<vorn::TBpp32>(x + 1));
        doc.modified = 1;
    }
};

struct FakeHost : AutoSaveNoticeHost {
    // Borrowed, not owned: the tests point it at a window of their own, or at null for no current
    // window.
    FakeWindow* current = nullptr;
    bool saving = true;
    std::vector<std::unique_ptr<FakeWindow>> opened;
    bool openFails = false;

    AutoSaveNoticeWindow* currentWindow() override { return current; }
    bool savingSwitch() const override { return saving; }
    int intervalMinutes() const override { return 1; }
    AutoSaveNoticeWindow* openDocument(const QString& path) override
    {
        // Refuses before the file is touched, so a test can tell a failed open from a damaged
        // file.
        if (openFails)
            return nullptr;
        auto w = std::make_unique<FakeWindow>();
        vorn::TKvxReadInfo info;
        if (!vorn::LoadKvxDocument(w->doc, path.toStdWString(), nullptr, info, nullptr))
            return nullptr;
        opened.push_back(std::move(w));
        // The vector holds owning pointers, so when it grows the windows stay where they are and
        // the returned address remains valid.
        return opened.back().get();
    }
};

class WidgetAutoSaveTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + QStringLiteral("/");
    }

    std::unique_ptr<WidgetAutoSave> NewWidget()
    {
        // The clock reads the fixture's counter, so tests move time by adding milliseconds to it
        // instead of sleeping. One interval of the fake host is 60000.
        auto w = std::make_unique<WidgetAutoSave>(nullptr, &host, [this] { return now; });
        w->noticeDelayMs = 0;
        // Widgets made in the same test share this folder, which lets a second one find what the
        // first left behind.
        w->setFolder(base, 1);
        return w;
    }

    QTemporaryDir dir;
    QString base;
    std::int64_t now = 1000;
    FakeHost host;
};

TEST_F(WidgetAutoSaveTest, FirstDueTickRegistersAndTheSaveComesOneIntervalLater)
{
    FakeWindow window;
    host.current = &window;
    auto widget = NewWidget();
    const QString path = widget->filePathFor(&window);
    EXPECT_TRUE(path.endsWith(WidgetAutoSave::compactUuid(window.id) + QStringLiteral(".kvx")));
    // The braced form of an id has 38 characters; without its two braces and four dashes 32
    // remain.
    EXPECT_EQ(WidgetAutoSave::compactUuid(window.id).size(), 32);

    widget->timerStep();
    EXPECT_TRUE(widget->entryMap().isEmpty()) << "an unchanged history is never due";
    window.Paint(3);
    widget->timerStep();
    ASSERT_TRUE(widget->entryMap().contains(window.id));
    EXPECT_FALSE(QFileInfo::exists(path)) << "registration saves nothing";
    // Registration happened at 1000, so the save is due at 61000. This tick runs at 60999, one
    // millisecond early, and the next one exactly on time.
    now += 59999;
    window.Paint(4);
    widget->timerStep();
    EXPECT_FALSE(QFileInfo::exists(path));
    now += 1;
    widget->noticeDelayMs = 100; // the notice is painted before the save
    widget->timerStep();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(widget->isVisible()) << "the notice fades out after the save";
    EXPECT_TRUE(vorn::IsCompleteKvxFile(path.toStdWString()));
    EXPECT_TRUE(widget->isUpToDate(&window));
    const std::unique_ptr<QSettings> info = WidgetAutoSave::openInfoSettings(QFileInfo(path));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->value("Info/FilePath").toString(), QString::fromStdWString(window.doc.name));
    EXPECT_EQ(info->value("Info/ArtworkId").toString(), QStringLiteral("-1"));

    vorn::CMangaDocument back(nullptr, nullptr);
    vorn::TKvxReadInfo readInfo;
    ASSERT_TRUE(vorn::LoadKvxDocument(back, path.toStdWString(), nullptr, readInfo, nullptr));
    // Column 4 was painted after registration, so finding it in the file shows that the save took
    // the document as it stood at the later tick.
    EXPECT_EQ(back.GetLayer(0)->store32.GetPixel(4, 0), window.doc.GetLayer(0)->store32.GetPixel(4, 0));
}

TEST_F(WidgetAutoSaveTest, UndoThenNewStepIsAChangeAndGatesHoldTheSave)
{
    FakeWindow window;
    host.current = &window;
    auto widget = NewWidget();
    // The first tick registers the window and the one a minute later saves it, which gives the
    // test an up-to-date state to start from.
    window.Paint(1);
    widget->timerStep();
    now += 60000;
    window.Paint(2);
    widget->timerStep();
    ASSERT_TRUE(widget->isUpToDate(&window));

    int kind = 0;
    ASSERT_NE(vorn::UndoRedoStep(0, nullptr, &window.doc, nullptr, &window.hist, &kind), 0);
    // The history held two steps, the undo left one in effect and this makes it two again. The
    // position equals that of the save although the picture differs.
    window.Paint(5);
    EXPECT_FALSE(widget->isUpToDate(&window)) << "the write position alone would call this unchanged";

    struct Gate {
        const char* what;
        bool navigating, stroke, locked, saving;
    };
    const Gate gates[] = {{"navigating", true, false, false, true},
                          {"stroke", false, true, false, true},
                          {"locked", false, false, true, true},
                          {"switch off", false, false, false, false}};
    // The interval is over before the loop starts, so in each round the one closed gate is what
    // holds the save back.
    now += 60000;
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.what);
        window.navigating = g.navigating;
        window.stroke = g.stroke;
        window.doc.documentLock = g.locked ? 1 : 0;
        host.saving = g.saving;
        widget->timerStep();
        EXPECT_FALSE(widget->isUpToDate(&window));
    }
    window.navigating = window.stroke = false;
    window.doc.documentLock = 0;
    host.saving = true;
    // The clock has not moved since the loop, so this save also shows that the held ticks did not
    // start the interval anew.
    widget->timerStep();
    EXPECT_TRUE(widget->isUpToDate(&window));
}

TEST_F(WidgetAutoSaveTest, ClosedWindowsAndShutDownLeaveNoSavedFile)
{
    FakeWindow a;
    FakeWindow b;
    auto widget = NewWidget();
    for (FakeWindow* w : {&a, &b}) {
        host.current = w;
        w->Paint(1);
        widget->timerStep();
        now += 60000;
        w->Paint(2);
        widget->timerStep();
        ASSERT_TRUE(QFileInfo::exists(widget->filePathFor(w)));
    }
    widget->appendClosedWidgetChild(&a);
    // With no current window the tick has nothing to save, yet it must still remove the files of
    // the closed one.
    host.current = nullptr;
    widget->timerStep();
    EXPECT_FALSE(QFileInfo::exists(widget->filePathFor(&a)));
    EXPECT_FALSE(QFileInfo::exists(widget->filePathFor(&a) + QStringLiteral(".ini")));
    EXPECT_TRUE(QFileInfo::exists(widget->filePathFor(&b)));
    widget->shutDown();
    // Window b was not reported closed, so its files remain until shutDown clears them, the
    // information file included.
    EXPECT_TRUE(QDir(widget->folderPath()).entryList(QDir::Files).isEmpty());
}

TEST_F(WidgetAutoSaveTest, RecoveryReopensCompleteFilesKeepsUnopenableOnesAndRunsOnce)
{
    // Files an earlier run left: one complete with its information, one cut.
    QDir().mkpath(base + QStringLiteral("auto_save"));
    FakeWindow earlier;
    earlier.Paint(7);
    const QString complete = base + QStringLiteral("auto_save/") + WidgetAutoSave::compactUuid(earlier.id) +
                             QStringLiteral(".kvx");
    ASSERT_TRUE(vorn::SaveKvxDocument(earlier.doc, complete.toStdWString(), vorn::TKvxSaveOptions()));
    {
        QSettings info(complete + QStringLiteral(".ini"), QSettings::IniFormat);
        info.setIniCodec("UTF-8");
        info.setValue("Info/FilePath", QStringLiteral("/art/\u6f2b.kvx"));
    }
    const QString cut = base + QStringLiteral("auto_save/cut.kvx");
    // The copy keeps a valid beginning and loses its end, like a save that was interrupted.
    QFile::copy(complete, cut);
    QFile::resize(cut, 40);

    {
        host.openFails = true;
        auto widget = NewWidget();
        int asked = 0;
        // The comma operator counts the question and then answers yes.
        widget->askRecovery = [&] { return ++asked, true; };
        widget->recover();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(QFileInfo::exists(cut)) << "an incomplete file is swept";
        EXPECT_TRUE(QFileInfo::exists(complete)) << "a file that did not open stays for the next start";
        widget->recover();
        EXPECT_EQ(asked, 1) << "recovery runs once";
        // Shutting down must spare the file that did not open, since the second widget below still
        // has to find it.
        widget->shutDown();
    }
    host.openFails = false;
    auto widget = NewWidget();
    widget->askRecovery = [] { return true; };
    widget->recover();
    ASSERT_EQ(host.opened.size(), 1u);
    FakeWindow& reopened = *host.opened.front();
    // The name comes from the information file, so the window carries the artwork's own path and
    // not that of the auto-save file it was loaded from.
    EXPECT_EQ(reopened.doc.name, L"/art/\u6f2b.kvx");
    EXPECT_TRUE(reopened.doc.modified);
    EXPECT_NE(reopened.hist.serial, 0) << "the reopened window counts as changed";
    EXPECT_EQ(reopened.titleUpdates, 1);
    // The reopened window has a new id, and file names derive from the id, so the file leaves its
    // old name and continues under the new one.
    EXPECT_FALSE(QFileInfo::exists(complete));
    EXPECT_TRUE(QFileInfo::exists(widget->filePathFor(&reopened))) << "the file moved to the new window's name";
    EXPECT_TRUE(QFileInfo::exists(widget->filePathFor(&reopened) + QStringLiteral(".ini")));
    EXPECT_EQ(reopened.doc.GetLayer(0)->store32.GetPixel(7, 0), earlier.doc.GetLayer(0)->store32.GetPixel(7, 0));
}

TEST_F(WidgetAutoSaveTest, LongNoticeWrapsAtTheMaximumWidth)
{
    auto widget = NewWidget();
    widget->setNoticeText(QStringLiteral("short"));
    EXPECT_FALSE(widget->noticeLabel()->wordWrap());
    EXPECT_EQ(widget->width(), widget->noticeLabel()->width() + 8);
    // Each of the 60 spaces becomes "word ", which gives 300 characters with places to break the
    // line.
    widget->setNoticeText(QString(60, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("word ")));
    EXPECT_TRUE(widget->noticeLabel()->wordWrap());
    EXPECT_EQ(widget->noticeLabel()->maximumWidth(), WidgetAutoSave::kNoticeMaxWidth);
    EXPECT_LE(widget->width(), WidgetAutoSave::kNoticeMaxWidth + 8);
}

// --- The step-wise auto-save's texts and recovery ----------------------------

TEST(AutoSaveMessages, StatusAndFailureTextsSayWhatHappened)
{
    vorn::TAutoSaveTick writing;
    writing.showStatus = true;
    writing.layerWriteMs = 42;
    writing.runMs = 1234;
    EXPECT_EQ(AutoSaveStatusText(writing), QStringLiteral("Auto Saving... 42/1234 [ms]"));
    vorn::TAutoSaveTick done;
    done.completed = true;
    EXPECT_EQ(AutoSaveStatusText(done), QStringLiteral("Auto Save Done"));
    EXPECT_TRUE(AutoSaveStatusText(vorn::TAutoSaveTick()).isEmpty());

    vorn::TAutoSaveTick memory;
    memory.lastStep = vorn::kAutoSaveFailed;
    memory.failure.kind = vorn::EAutoSaveFailure::Memory;
    EXPECT_TRUE(AutoSaveFailureText(memory).contains(QStringLiteral("Insufficient Memory")));
    // The copy keeps the failed step, so only the fields that describe the failure need to change.
    vorn::TAutoSaveTick disk = memory;
    disk.failure.kind = vorn::EAutoSaveFailure::LayerImage;
    // The index counts from zero while the text counts from one, so 2 must appear as "layer 3".
    disk.failure.layer = 2;
    disk.failure.path = L"/full/auto_save.kvwbin";
    disk.failure.reason = "No space left on device";
    const QString text = AutoSaveFailureText(disk);
    EXPECT_FALSE(text.contains(QStringLiteral("Memory")));
    EXPECT_TRUE(text.contains(QStringLiteral("layer 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("/full/auto_save.kvwbin")));
    EXPECT_TRUE(text.contains(QStringLiteral("No space left on device")));
    // This tick reports progress and no failed step, so there is no failure text to show.
    EXPECT_TRUE(AutoSaveFailureText(writing).isEmpty());
}

TEST(AutoSaveMessages, RecoveryAsksPerFolderAndNeverDeletesWhatFailedToOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vorn::CAutoSaveController controller;
    controller.SetFolders(dir.path() + QStringLiteral("/"));
    vorn::CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(64, 48, vorn::kLayer32bpp));
    const QStringList names = {"1700000001", "1700000002", "1700000003"};
    const std::vector<std::wstring> paths = {L"Untitled", L"/b.kvx", L"/c.kvx"};
    // Each folder gets a container and an information file with the original path; the path is
    // what the question shows.
    for (int i = 0; i < names.size(); ++i) {
        const vorn::TAutoSavePaths p = controller.FilePaths(names[i]);
        ASSERT_TRUE(vorn::SaveKvxDocument(doc, p.container, vorn::TKvxSaveOptions()));
        ASSERT_TRUE(vorn::WriteKvwappPath(p.info, paths[static_cast<std::size_t>(i)]));
    }
    QStringList questions;
    AutoSaveRecoveryHooks hooks;
    // No to the first, Yes to the others; the second fails to open.
    hooks.ask = [&](const QString& q) {
        questions << q;
        // The question is already in the list when it is counted: the first gives 1 and is
        // declined, the later ones give 2 and 3 and are accepted.
        return questions.size() > 1;
    };
    hooks.open = [](const vorn::TAutoSaveRecoverable& item) { return item.folder != "1700000002"; };
    // The result counts opened documents: the first was declined and the second failed, which
    // leaves the third.
    EXPECT_EQ(RecoverAutoSavedDocuments(controller, nullptr, hooks), 1);
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[0], QStringLiteral("Recover Auto Saved Image?\n\nUntitled"));
    EXPECT_EQ(questions[1], QStringLiteral("Recover Auto Saved Image?\n\n/b.kvx"));
    EXPECT_FALSE(QFileInfo::exists(controller.AutoSaveDir() + names[0])) << "declined";
    EXPECT_TRUE(QFileInfo::exists(controller.AutoSaveDir() + names[1] + "/auto_save.kvx")) << "failed open keeps it";
    // The information file has to stay beside the container, or a later recovery would no longer
    // know the document's path.
    EXPECT_TRUE(QFileInfo::exists(controller.AutoSaveDir() + names[1] + "/auto_save_path.xml"));
}

} // namespace widget_auto_save_test
