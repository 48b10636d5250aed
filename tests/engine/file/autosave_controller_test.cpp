// The auto-save controller: gates, the per-tick budget, what a completed run
// publishes, backups, unique window folders and what recovery offers.
#include "engine/file/autosave_controller.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/history/manga_history.h"
#include "engine/support/file.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"
#include "support/ended_process.h"
#include "tests/support/failing_new.h"
#include "tests/support/multithreading_switch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace vorn {
namespace autosave_controller_test {

class AutoSaveControllerTest : public PackFileTest {
public:
    void SetUp() override
    {
        PackFileTest::SetUp();
        base = dir_.path() + QStringLiteral("/settings/");
        controller.SetFolders(base);
    }

    // A session whose clock is `now` and whose memory check costs
    // `probeCostMs` of that clock (so layer steps take that long).
    std::unique_ptr<CAutoSaveSession> NewSession()
    {
        return std::make_unique<CAutoSaveSession>(
            controller, [this] { return now; },
            [this] {
                now += probeCostMs;
                return true;
            });
    }

    static void MakeDocument(CMangaDocument& doc, int layers)
    {
        ASSERT_TRUE(doc.Reset(200, 150));
        for (int i = 0; i < layers; ++i) {
            CMangaLayer* layer = test::Append(doc, kLayer32bpp, i, L"Layer", 200, 150);
            layer->store32.SetPixel(i, i, 0xff000000u | static_cast<TBpp32>(i + 1));
        }
        doc.name = L"/work/page one.kvx";
    }

    static void Change(CMangaDocument& doc, CMangaHistory& history)
    {
        history.RecordResolution(doc.dpi, doc.dpi, "");
        doc.modified = 1;
    }

    // Sees the change, then lets a minute and the quiet pass.
    TAutoSaveTick ArmAndWait(CAutoSaveSession& session, CMangaDocument& doc, CMangaHistory& history)
    {
        const TAutoSaveTick first = controller.Tick(session, doc, history, TAutoSaveGates());
        now += 65000;
        return first;
    }

    // Ticks until a run is published or fails; a publish under way is
    // waited for before the next tick.
    std::vector<TAutoSaveTick> TickToCompletion(CAutoSaveSession& session, CMangaDocument& doc,
                                                CMangaHistory& history)
    {
        std::vector<TAutoSaveTick> ticks;
        for (int guard = 0; guard < 100; ++guard) {
            ticks.push_back(controller.Tick(session, doc, history, TAutoSaveGates()));
            const TAutoSaveTick& t = ticks.back();
            if (t.publishing)
                session.WaitForPublish();
            else if (t.lastStep != kAutoSaveRunStarted && t.lastStep != kAutoSaveLayerWritten)
                break;
        }
        return ticks;
    }

    QString FolderFile(const CAutoSaveSession& session, const char* name) const
    {
        return controller.AutoSaveDir() + session.Folder() + QLatin1Char('/') + QString::fromUtf8(name);
    }

    void PutFile(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray ReadFile(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString base;
    std::int64_t now = 5000;
    std::int64_t probeCostMs = 0;
    CAutoSaveController controller;
};

TEST_F(AutoSaveControllerTest, GatesKeepTheTickAway)
{
    struct Case {
        const char* what;
        bool enabled;
        TAutoSaveGates gates;
        bool locked;
    };
    TAutoSaveGates press;
    press.toolPressActive = true;
    TAutoSaveGates keys;
    keys.keysHeld = true;
    TAutoSaveGates floating;
    floating.transformFloating = true;
    TAutoSaveGates preview;
    preview.filterPreview = true;
    const Case cases[] = {
        {"switched off", false, TAutoSaveGates(), false}, {"press", true, press, false},
        {"keys", true, keys, false},                        {"floating", true, floating, false},
        {"preview", true, preview, false},                  {"locked", true, TAutoSaveGates(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMangaDocument doc(nullptr, nullptr);
        MakeDocument(doc, 2);
        CMangaHistory history;
        auto session = NewSession();
        Change(doc, history);
        controller.enabled = true;
        ArmAndWait(*session, doc, history);
        controller.enabled = c.enabled;
        doc.documentLock = c.locked ? 1 : 0;
        for (int i = 0; i < 5; ++i) {
            const TAutoSaveTick tick = controller.Tick(*session, doc, history, c.gates);
            EXPECT_FALSE(tick.ran);
        }
        EXPECT_FALSE(QFileInfo::exists(controller.AutoSaveDir() + session->Folder()));
        controller.enabled = true;
        doc.documentLock = 0;
        EXPECT_TRUE(TickToCompletion(*session, doc, history).back().completed) << "the gate let go";
    }
}

TEST_F(AutoSaveControllerTest, TickWritesLayersUntilTheBudgetIsSpent)
{
    struct Case {
        std::int64_t msPerLayer;
        int layers;
        std::vector<int> perTick;
    };
    const Case cases[] = {
        {40, 10, {0, 3, 3, 3, 1, 0}}, // 40, 80, 120: the third step ends a tick
        {150, 3, {0, 1, 1, 1, 0, 0}}, // a step is never cut
        {1, 5, {0, 5, 0}},            // everything fits: the run completes in the same tick
        {30, 2, {0, 2, 0, 0}},        // 60 ms of layers leave too little for the XML part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msPerLayer);
        CMangaDocument doc(nullptr, nullptr);
        MakeDocument(doc, c.layers);
        CMangaHistory history;
        auto session = NewSession();
        Change(doc, history);
        probeCostMs = 0;
        ArmAndWait(*session, doc, history);
        probeCostMs = c.msPerLayer;
        const std::vector<TAutoSaveTick> ticks = TickToCompletion(*session, doc, history);
        std::vector<int> perTick;
        for (const TAutoSaveTick& t : ticks)
            perTick.push_back(t.layersWritten);
        EXPECT_EQ(perTick, c.perTick);
        EXPECT_FALSE(ticks.front().showStatus) << "the starting tick sets no status";
        EXPECT_TRUE(ticks[ticks.size() - 2].publishing) << "the files are written off the tick";
        EXPECT_FALSE(ticks[ticks.size() - 2].completed);
        EXPECT_TRUE(ticks.back().completed);
        EXPECT_TRUE(ticks.back().showStatus);
    }
}

TEST_F(AutoSaveControllerTest, CompletedRunPublishesContainerInformationAndBackup)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildFixture(doc);
    doc.name = L"/art/\u6f2b.kvx";
    CMangaHistory history;
    auto session = NewSession();
    Change(doc, history);
    ArmAndWait(*session, doc, history);
    ASSERT_TRUE(TickToCompletion(*session, doc, history).back().completed);

    const std::wstring container = FolderFile(*session, "auto_save.kvx").toStdWString();
    EXPECT_TRUE(VerifyKvxFile(container));
    EXPECT_EQ(ReadKvwappPath(FolderFile(*session, "auto_save_path.xml").toStdWString()), doc.name);
    const QString backup = controller.BackupDir() + session->Folder() + QStringLiteral(".kvx");
    EXPECT_EQ(ReadFile(backup), ReadFile(QString::fromStdWString(container)));
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, container, nullptr, info, nullptr));
    test::ExpectSameDocument(doc, back);

    const std::vector<TAutoSaveRecoverable> offered = controller.FindRecoverable();
    EXPECT_TRUE(offered.empty()) << "a live window's folder is never offered";

    session->DocumentSaved();
    EXPECT_FALSE(QFileInfo::exists(controller.AutoSaveDir() + session->Folder()));
    EXPECT_TRUE(QFileInfo::exists(backup)) << "backups outlive the save";
}

TEST_F(AutoSaveControllerTest, SixthBackupEvictsTheOldestWindowButNeverItself)
{
    struct Case {
        const char* what;
        QStringList existing;
        QString own;
        QString evicted;
    };
    const Case cases[] = {
        {"numbers", {"1700000003", "1700000001", "1700000005", "1700000002", "1700000004"}, "1700000009",
         "1700000001"},
        {"own is oldest", {"1700000003", "1700000001", "1700000005", "1700000002", "1700000004"}, "1600000000",
         "1700000001"},
        {"no numbers", {"b", "a", "d", "c", "e"}, "1700000009", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(controller.BackupDir()).removeRecursively();
        QDir().mkpath(controller.BackupDir());
        for (const QString& name : c.existing)
            PutFile(controller.BackupDir() + name + QStringLiteral(".kvx"), "old");
        CMangaDocument doc(nullptr, nullptr);
        MakeDocument(doc, 1);
        ASSERT_TRUE(SaveKvxDocument(doc, controller.FilePaths(c.own).container, TKvxSaveOptions()));
        ASSERT_TRUE(controller.MakeBackup(c.own));
        QStringList left = QDir(controller.BackupDir()).entryList({"*.kvx"}, QDir::Files);
        EXPECT_EQ(left.size(), CAutoSaveController::kMaxBackups);
        EXPECT_FALSE(left.contains(c.evicted + QStringLiteral(".kvx")));
        EXPECT_TRUE(left.contains(c.own + QStringLiteral(".kvx")));
        controller.RemoveFiles(c.own, true);
    }
}

// A process killed while it copies a backup leaves the previous backup
// whole (the copy waits in a temporary) and a temporary that no rotation
// counts; the next start and the next backup take away what no running
// writer owns, and nothing else.
TEST_F(AutoSaveControllerTest, CopiesAKilledProcessLeftAreClearedAndTheOldBackupStays)
{
    const QString own = QStringLiteral("1700000010");
    CMangaDocument doc(nullptr, nullptr);
    MakeDocument(doc, 1);
    ASSERT_TRUE(SaveKvxDocument(doc, controller.FilePaths(own).container, TKvxSaveOptions()));
    ASSERT_TRUE(controller.MakeBackup(own));
    const QString backup = controller.BackupDir() + own + QStringLiteral(".kvx");
    const QByteArray whole = ReadFile(backup);
    ASSERT_FALSE(whole.isEmpty());

    // Killed half-way through the next copy of the same backup.
    const pid_t killed = ::fork();
    if (killed == 0) {
        CFile out;
        if (out.OpenWrite(backup.toStdWString()) && out.Write(whole.constData(), whole.size() / 2) && out.Flush())
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copying child was not killed";
    EXPECT_EQ(ReadFile(backup), whole) << "the old backup was replaced by a partial copy";
    const QStringList left = QDir(controller.BackupDir()).entryList({QStringLiteral("*.tmp*")}, QDir::Files);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();

    const QString ended = QString::number(::test::endedProcessId());
    const QString mine = QString::number(::getpid());
    const struct {
        QString name;
        bool stale;
    } planted[] = {
        {left.front(), true},
        {QStringLiteral("1600000000.kvx.tmp%1-4-0").arg(ended), true},
        {QStringLiteral("1700000099.kvx.tmp%1-0-0").arg(mine), false}, // this process writes it now
        {QStringLiteral("notes.txt.tmp%1-0-0").arg(ended), false},    // not a backup's
        {QStringLiteral("1700000011.kvx.tmp%1").arg(ended), false},   // not a writer's name
    };
    for (const auto& p : planted)
        if (!QFileInfo::exists(controller.BackupDir() + p.name))
            PutFile(controller.BackupDir() + p.name, "partial");
    const auto present = [&](const QString& name) { return QFileInfo::exists(controller.BackupDir() + name); };

    // The next start clears them ...
    CAutoSaveController restarted;
    restarted.SetFolders(base);
    for (const auto& p : planted)
        EXPECT_EQ(present(p.name), !p.stale) << p.name.toStdString();
    EXPECT_EQ(ReadFile(backup), whole);

    // ... and so does the next backup, in a run that never restarts.
    for (const auto& p : planted)
        if (p.stale)
            PutFile(controller.BackupDir() + p.name, "partial");
    ASSERT_TRUE(controller.MakeBackup(own));
    for (const auto& p : planted)
        EXPECT_EQ(present(p.name), !p.stale) << p.name.toStdString();
    EXPECT_EQ(ReadFile(backup), whole);
    EXPECT_EQ(QDir(controller.BackupDir()).entryList({QStringLiteral("*.kvx")}, QDir::Files),
              QStringList{own + QStringLiteral(".kvx")});
}

TEST_F(AutoSaveControllerTest, WindowsOfTheSameSecondGetTheirOwnFolders)
{
    std::vector<std::unique_ptr<CAutoSaveSession>> sessions;
    QSet<QString> names;
    for (int i = 0; i < 4; ++i) {
        sessions.push_back(NewSession());
        names.insert(sessions.back()->Folder());
    }
    EXPECT_EQ(names.size(), 4);
    // A folder an earlier run left is never taken over by a new window.
    const qlonglong next = QDateTime::currentSecsSinceEpoch() + 100;
    QDir().mkpath(controller.AutoSaveDir() + QString::number(next));
    PutFile(controller.BackupDir() + QString::number(next + 1) + QStringLiteral(".kvx"), "x");
    for (int i = 0; i < 150; ++i) {
        auto s = NewSession();
        EXPECT_NE(s->Folder(), QString::number(next));
        EXPECT_NE(s->Folder(), QString::number(next + 1));
        sessions.push_back(std::move(s));
    }
    // Two windows that paint write only into their own folders.
    CMangaDocument a(nullptr, nullptr);
    CMangaDocument b(nullptr, nullptr);
    MakeDocument(a, 2);
    MakeDocument(b, 3);
    a.name = L"a.kvx";
    b.name = L"b.kvx";
    CMangaHistory ha;
    CMangaHistory hb;
    Change(a, ha);
    Change(b, hb);
    ArmAndWait(*sessions[0], a, ha);
    ArmAndWait(*sessions[1], b, hb);
    ASSERT_TRUE(TickToCompletion(*sessions[0], a, ha).back().completed);
    ASSERT_TRUE(TickToCompletion(*sessions[1], b, hb).back().completed);
    EXPECT_EQ(ReadKvwappPath(FolderFile(*sessions[0], "auto_save_path.xml").toStdWString()), L"a.kvx");
    EXPECT_EQ(ReadKvwappPath(FolderFile(*sessions[1], "auto_save_path.xml").toStdWString()), L"b.kvx");
    sessions[0]->Discard();
    EXPECT_TRUE(QFileInfo::exists(FolderFile(*sessions[1], "auto_save.kvx"))) << "another window's files stay";
}

TEST_F(AutoSaveControllerTest, RecoveryOffersCompleteFoldersOldestFirstAndSweepsTheRest)
{
    CMangaDocument doc(nullptr, nullptr);
    MakeDocument(doc, 1);
    const auto complete = [&](const QString& name, const std::wstring& path) {
        const TAutoSavePaths p = controller.FilePaths(name);
        ASSERT_TRUE(SaveKvxDocument(doc, p.container, TKvxSaveOptions()));
        ASSERT_TRUE(WriteKvwappPath(p.info, path));
    };
    complete("1700000200", L"/b/second.kvx");
    complete("1700000100", L"Untitled");
    // Killed before the first join: parts only, no information file.
    const TAutoSavePaths parts = controller.FilePaths("1700000300");
    PutFile(QString::fromStdWString(parts.xmlPart), "<Kvwapp/>");
    // An information file beside a cut container.
    const TAutoSavePaths cut = controller.FilePaths("1700000400");
    ASSERT_TRUE(SaveKvxDocument(doc, cut.container, TKvxSaveOptions()));
    ASSERT_TRUE(WriteKvwappPath(cut.info, L"/c.kvx"));
    QFile::resize(QString::fromStdWString(cut.container), 30);
    // Not a window folder.
    QDir().mkpath(controller.AutoSaveDir() + QStringLiteral("notes"));

    const std::vector<TAutoSaveRecoverable> offered = controller.FindRecoverable();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].folder, QStringLiteral("1700000100"));
    EXPECT_EQ(offered[0].documentPath, L"Untitled");
    EXPECT_EQ(offered[1].folder, QStringLiteral("1700000200"));
    EXPECT_EQ(offered[1].documentPath, L"/b/second.kvx");
    EXPECT_FALSE(QFileInfo::exists(controller.AutoSaveDir() + QStringLiteral("1700000300")));
    EXPECT_FALSE(QFileInfo::exists(controller.AutoSaveDir() + QStringLiteral("1700000400")));
    EXPECT_TRUE(QFileInfo::exists(controller.AutoSaveDir() + QStringLiteral("notes")));

    // Declining removes that folder only; a recovered window adopts its own.
    controller.DeclineRecovery(offered[0]);
    EXPECT_FALSE(QFileInfo::exists(controller.AutoSaveDir() + QStringLiteral("1700000100")));
    auto session = NewSession();
    session->AdoptFolder(offered[1].folder);
    EXPECT_EQ(session->Folder(), offered[1].folder);
    EXPECT_TRUE(controller.FindRecoverable().empty()) << "an adopted folder belongs to a live window";
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdWString(offered[1].container)));
}

TEST_F(AutoSaveControllerTest, RecoveryPassesOverUnreadableInformationFilesAndKeepsTheirFolders)
{
    CMangaDocument doc(nullptr, nullptr);
    MakeDocument(doc, 1);
    const auto complete = [&](const QString& name, const std::string& info) {
        const TAutoSavePaths p = controller.FilePaths(name);
        EXPECT_TRUE(SaveKvxDocument(doc, p.container, TKvxSaveOptions()));
        PutFile(QString::fromStdWString(p.info), QByteArray::fromStdString(info));
        return QString::fromStdWString(p.container);
    };
    std::string nested = "<?xml version=\"1.0\"?><Kvwapp path=\"/deep.kvx\">";
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    const QString deep = complete("1700000100", nested);
    const QString broken = complete("1700000200", "<Kvwapp path=\"cut");
    complete("1700000300", "<?xml version=\"1.0\"?><Kvwapp path=\"/fine.kvx\"/>");

    QStringList unreadable;
    const std::vector<TAutoSaveRecoverable> offered = controller.FindRecoverable(&unreadable);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].folder, QStringLiteral("1700000300"));
    EXPECT_EQ(offered[0].documentPath, L"/fine.kvx");
    EXPECT_EQ(unreadable, QStringList({deep, broken}));
    // Their containers may be the only copy of the work: they stay, and the
    // next scan passes over them again.
    EXPECT_TRUE(IsCompleteKvxFile(deep.toStdWString()));
    EXPECT_TRUE(IsCompleteKvxFile(broken.toStdWString()));
    EXPECT_EQ(controller.FindRecoverable().size(), 1u);
}

TEST_F(AutoSaveControllerTest, WriterFailureRemovesPartsButKeepsTheLastCompleteSave)
{
    CMangaDocument doc(nullptr, nullptr);
    MakeDocument(doc, 2);
    CMangaHistory history;
    bool memory = true;
    CAutoSaveSession session(controller, [this] { return now; }, [&] { return memory; });
    Change(doc, history);
    ArmAndWait(session, doc, history);
    ASSERT_TRUE(TickToCompletion(session, doc, history).back().completed);
    const QByteArray saved = ReadFile(FolderFile(session, "auto_save.kvx"));

    Change(doc, history);
    ArmAndWait(session, doc, history);
    memory = false;
    const std::vector<TAutoSaveTick> ticks = TickToCompletion(session, doc, history);
    ASSERT_EQ(ticks.back().lastStep, kAutoSaveFailed);
    EXPECT_EQ(ticks.back().failure.kind, EAutoSaveFailure::Memory);
    EXPECT_FALSE(QFileInfo::exists(FolderFile(session, "auto_save.kvw")));
    EXPECT_FALSE(QFileInfo::exists(FolderFile(session, "auto_save.kvwbin")));
    EXPECT_EQ(ReadFile(FolderFile(session, "auto_save.kvx")), saved);
    EXPECT_TRUE(QFileInfo::exists(FolderFile(session, "auto_save_path.xml")));
    memory = true;
    Change(doc, history);
    now += 100000;
    EXPECT_FALSE(controller.Tick(session, doc, history, TAutoSaveGates()).ran) << "warned once, then off";
}

// The tick that writes the XML part and publishes, with this thread's
// allocations failing from the k-th on, for every k until one that fails
// nothing: the tick throws nothing (the window's timer calls it), a run it
// reports complete left a container that opens, and so does a run it
// reports failed, when it left one at all.
TEST_F(AutoSaveControllerTest, TheTickThatPublishesThrowsNothingWhereverMemoryRunsOut)
{
    CMangaDocument doc(nullptr, nullptr);
    MakeDocument(doc, 2);
    CMangaHistory history;
    // A first run unarmed starts the publisher's thread, as the program's
    // first auto-save has long before memory runs out.
    {
        auto warm = NewSession();
        Change(doc, history);
        ArmAndWait(*warm, doc, history);
        ASSERT_TRUE(TickToCompletion(*warm, doc, history).back().completed);
    }
    // Each layer step spends the tick's budget: the layers are written in
    // ticks of their own, and the XML part and the publish in the last.
    probeCostMs = 100000;
    bool reachedNoFailure = false;
    for (int allowed = 0; allowed <= 2000 && !reachedNoFailure; ++allowed) {
        auto session = NewSession();
        Change(doc, history);
        ArmAndWait(*session, doc, history);
        for (int guard = 0; guard < 100 && session->Writer().nextLayer < doc.LayerCount(); ++guard)
            (void)controller.Tick(*session, doc, history, TAutoSaveGates());
        ASSERT_GE(session->Writer().nextLayer, doc.LayerCount());
        TAutoSaveTick tick;
        const test::TRefusedRun run =
            test::RunRefusingFrom(allowed, [&] { tick = controller.Tick(*session, doc, history, TAutoSaveGates()); });
        ASSERT_FALSE(run.threw) << "allocations allowed " << allowed;
        if (tick.publishing) {
            session->WaitForPublish();
            tick = controller.Tick(*session, doc, history, TAutoSaveGates());
        }
        const QString container = FolderFile(*session, "auto_save.kvx");
        if (tick.completed || QFileInfo::exists(container)) {
            EXPECT_TRUE(VerifyKvxFile(container.toStdWString())) << "allocations allowed " << allowed;
        }
        reachedNoFailure = run.refused == 0;
        if (reachedNoFailure) {
            EXPECT_TRUE(tick.completed);
        }
    }
    EXPECT_TRUE(reachedNoFailure) << "the tick made more than 2000 allocations";
}

// A native save with this thread's allocations failing from the k-th on,
// over every allocation a save of the fixture makes (a step through them):
// the save throws nothing (the window's command calls it), a save that
// fails leaves the file as it was, and one that succeeds opens.
TEST_F(AutoSaveControllerTest, ANativeSaveThrowsNothingAndKeepsTheFileWhereverMemoryRunsOut)
{
    // Qt's pool cannot survive a refusal while it starts a thread (one it
    // let expire during a long sweep): the save's bands run on the calling
    // thread instead.
    const test::TMultithreading serial(false);
    const std::wstring path = (dir_.path() + QStringLiteral("/page.kvx")).toStdWString();
    CMangaDocument doc(nullptr, nullptr);
    test::BuildFixture(doc);
    ASSERT_TRUE(SaveKvxDocument(doc, path, TKvxSaveOptions()));
    const QByteArray before = ReadFile(QString::fromStdWString(path));
    doc.GetLayer(0)->store32.SetPixel(3, 3, 0xff123456u);
    const int used = test::CountAllocations([&] { ASSERT_TRUE(SaveKvxDocument(doc, path, TKvxSaveOptions())); });
    ASSERT_GT(used, 0);
    for (const int allowed : test::RefusalPoints(used, 500)) {
        PutFile(QString::fromStdWString(path), before);
        bool saved = false;
        const test::TRefusedRun run =
            test::RunRefusingFrom(allowed, [&] { saved = SaveKvxDocument(doc, path, TKvxSaveOptions()); });
        ASSERT_FALSE(run.threw) << "allocations allowed " << allowed << " of " << used;
        if (!saved) {
            ASSERT_EQ(ReadFile(QString::fromStdWString(path)), before) << "allocations allowed " << allowed;
            continue;
        }
        CMangaDocument back(nullptr, nullptr);
        TKvxReadInfo info;
        ASSERT_TRUE(LoadKvxDocument(back, path, nullptr, info, nullptr)) << "allocations allowed " << allowed;
        EXPECT_EQ(back.GetLayer(0)->store32.GetPixel(3, 3), 0xff123456u) << "allocations allowed " << allowed;
    }
}

} // namespace autosave_controller_test
} // namespace vorn

