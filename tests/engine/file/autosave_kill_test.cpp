// Auto-save against sudden death: a separate process paints into two
// windows and auto-saves on a fast clock; it is killed with SIGKILL at
// random moments. Before every next start the folders it left must be
// offered for recovery, and each recovered document must equal, pixel for
// pixel, the state of that window's last complete auto-save. The next
// process recovers the documents and paints on.
//
// The painting process is this test program itself, started again with the
// painter's environment variable set (AutoSaveKillPainter.Run).
#include "engine/file/autosave_controller.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/clock.h"
#include "kvx_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn {
namespace autosave_kill_test {

constexpr const char* kPainterVariable = "VORN_AUTOSAVE_PAINTER";
constexpr int kWindows = 2;
constexpr int kKills = 20;
// The painter's clock runs this many times faster than real time, so a
// minute of waiting takes 30 ms.
constexpr std::int64_t kClockSpeed = 2000;

// Every pixel of every layer, the layer names, kinds and sizes, and the
// document's name.
std::uint64_t StateChecksum(const CMangaDocument& doc)
{
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (wchar_t c : doc.name)
        mix(static_cast<std::uint64_t>(c));
    mix(static_cast<std::uint64_t>(doc.LayerCount()));
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer* layer = doc.GetLayer(i);
        for (wchar_t c : layer->name)
            mix(static_cast<std::uint64_t>(c));
        mix(layer->kind);
        mix(static_cast<std::uint64_t>(layer->store32.width) << 32 | static_cast<std::uint32_t>(layer->store32.height));
        for (int y = 0; y < layer->store32.height; ++y)
            for (int x = 0; x < layer->store32.width; ++x)
                mix(layer->store32.GetPixel(x, y));
    }
    return h;
}

// One line per event, written straight to the file so that a kill loses
// nothing already written: "cand <folder> <sum>" before a tick of a run in
// progress, "done <folder> <sum>" after a tick that completed one.
void AppendLog(int fd, const char* kind, const QString& folder, std::uint64_t sum)
{
    const QByteArray line = QByteArray(kind) + ' ' + folder.toUtf8() + ' ' + QByteArray::number(static_cast<qulonglong>(sum), 16) + '\n';
    ASSERT_EQ(::write(fd, line.constData(), static_cast<std::size_t>(line.size())), line.size());
}

struct Window {
    std::unique_ptr<CMangaDocument> doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    CMangaHistory history;
    std::unique_ptr<CAutoSaveSession> session;
};

// The painter: recovers what the folders offer, fills up to two windows
// with new documents, then paints bursts of strokes with pauses in which
// the 100 ms tick (here every millisecond) auto-saves. Runs until killed.
void RunPainter(const QString& base, unsigned seed)
{
    const auto clock = [] { return ElapsedMs() * kClockSpeed; };
    CAutoSaveController controller;
    controller.SetFolders(base);
    std::vector<std::unique_ptr<Window>> windows;
    for (const TAutoSaveRecoverable& item : controller.FindRecoverable()) {
        auto w = std::make_unique<Window>();
        TKvxReadInfo info;
        if (!LoadKvxDocument(*w->doc, item.container, nullptr, info, nullptr))
            continue;
        w->session = std::make_unique<CAutoSaveSession>(controller, clock);
        w->session->AdoptFolder(item.folder);
        w->doc->name = item.documentPath;
        windows.push_back(std::move(w));
    }
    while (static_cast<int>(windows.size()) < kWindows) {
        auto w = std::make_unique<Window>();
        ASSERT_TRUE(w->doc->Create(200, 140, kLayer32bpp));
        for (int i = 1; i < 5; ++i)
            test::Append(*w->doc, kLayer32bpp, i, L"Layer", 200, 140);
        w->doc->name = L"/pages/window" + std::to_wstring(windows.size()) + L".kvx";
        w->session = std::make_unique<CAutoSaveSession>(controller, clock);
        windows.push_back(std::move(w));
    }
    const int log = ::open((base + QStringLiteral("log")).toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    ASSERT_GE(log, 0);
    const QByteArray ready = "ready " + QByteArray::number(::getpid()) + '\n';
    ASSERT_EQ(::write(log, ready.constData(), static_cast<std::size_t>(ready.size())), ready.size());
    std::mt19937 random(seed);
    // The state each window's publish under way belongs to.
    std::map<const Window*, std::uint64_t> publishing;
    for (int burst = 0;; ++burst) {
        // Mostly the same window, so that its strokes often fall inside its runs.
        Window& w = *windows[static_cast<std::size_t>(burst / 2 % kWindows)];
        CMangaDocument& doc = *w.doc;
        for (int stroke = 0; stroke < 3; ++stroke) {
            const int choice = static_cast<int>(random() % 10);
            int kind = 0;
            if (choice == 0 && w.history.CanUndo()) {
                (void)UndoRedoStep(0, nullptr, &doc, nullptr, &w.history, &kind);
            } else if (choice == 1 && w.history.CanRedo()) {
                (void)UndoRedoStep(1, nullptr, &doc, nullptr, &w.history, &kind);
            } else {
                const int layer = static_cast<int>(random() % static_cast<unsigned>(doc.LayerCount()));
                const int x = static_cast<int>(random() % 180);
                const int y = static_cast<int>(random() % 120);
                TiledImage32& store = doc.GetLayer(layer)->store32;
                w.history.RecordPixels32(store, TRect{x, y, x + 20, y + 20}, layer, "Pen");
                (void)store.FillRect(x, y, 20, 20, 0xff000000u | static_cast<TBpp32>(random() & 0xffffff));
            }
            doc.modified = 1;
            w.session->TouchActivity();
        }
        // A pause: ticks of the active window until the next burst.
        // Short pauses cut runs in the middle, long ones let them complete.
        const std::int64_t pause = random() % 2 ? 2 + random() % 8 : 20 + random() % 10;
        const std::int64_t pauseEnd = ElapsedMs() + pause;
        while (ElapsedMs() < pauseEnd) {
            const std::uint64_t sum = StateChecksum(doc);
            if (w.session->Writer().RunInProgress())
                AppendLog(log, "cand", w.session->Folder(), sum);
            const TAutoSaveTick tick = controller.Tick(*w.session, doc, w.history, TAutoSaveGates());
            if (tick.lastStep == kAutoSaveRunComplete)
                publishing[&w] = sum;
            if (tick.completed || tick.publishFailed)
                AppendLog(log, tick.completed ? "done" : "fail", w.session->Folder(), publishing[&w]);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

TEST(AutoSaveKillPainter, Run)
{
    const QByteArray base = qgetenv(kPainterVariable);
    if (base.isEmpty())
        GTEST_SKIP() << "the painting process of AutoSaveKill runs only when started by it";
    RunPainter(QString::fromLocal8Bit(base), static_cast<unsigned>(::getpid()));
    std::_Exit(3);
}

// The sums a folder's container may hold after a kill: the last "done" one,
// or a candidate logged after it (the kill came after its join but before
// the "done" line).
std::map<QString, std::set<QString>> AllowedSums(const QString& logPath)
{
    std::map<QString, std::set<QString>> allowed;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return allowed;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(' '));
        if (parts.size() != 3)
            continue;
        if (parts[0] == QLatin1String("done"))
            allowed[parts[1]] = {parts[2]};
        else if (parts[0] == QLatin1String("cand"))
            allowed[parts[1]].insert(parts[2]);
    }
    return allowed;
}

QByteArray ReadLog(const QString& base)
{
    QFile log(base + QStringLiteral("log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

int CountInLog(const QString& base, const char* what)
{
    return ReadLog(base).count(what);
}

TEST(AutoSaveKill, EveryKilledRunRecoversItsLastCompleteAutoSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path() + QStringLiteral("/settings/");
    QDir().mkpath(base);
    std::mt19937 random(20261212u);
    int recoveredTotal = 0;
    std::set<QString> recoveredFolders;
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv(kPainterVariable, base.toLocal8Bit().constData(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::execl("/proc/self/exe", "painter", "--gtest_filter=AutoSaveKillPainter.Run", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The moments are random in the painter's own progress, so a busy
        // machine does not starve it: three runs in four first wait for
        // one more completed auto-save, then a random few milliseconds
        // pass; the others are killed at a random moment after start-up.
        const QByteArray ready = "ready " + QByteArray::number(child);
        const int doneBefore = CountInLog(base, "done ");
        const bool awaitSave = random() % 4 != 0;
        for (int wait = 0; wait < 2000; ++wait) {
            const QByteArray log = ReadLog(base);
            if (log.contains(ready) && (!awaitSave || log.count("done ") > doneBefore))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % (awaitSave ? 40 : 200)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the painter stopped by itself: " << status;

        const std::map<QString, std::set<QString>> allowed = AllowedSums(base + QStringLiteral("log"));
        std::map<QString, QString> lastDone;
        {
            QFile file(base + QStringLiteral("log"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly) || run == 0);
            QTextStream in(&file);
            while (!in.atEnd()) {
                const QStringList parts = in.readLine().split(QLatin1Char(' '));
                if (parts.size() == 3 && parts[0] == QLatin1String("done"))
                    lastDone[parts[1]] = parts[2];
            }
        }
        CAutoSaveController controller;
        controller.SetFolders(base);
        const std::vector<TAutoSaveRecoverable> offered = controller.FindRecoverable();
        std::set<QString> offeredFolders;
        for (const TAutoSaveRecoverable& item : offered) {
            offeredFolders.insert(item.folder);
            CMangaDocument doc(nullptr, nullptr);
            TKvxReadInfo info;
            ASSERT_TRUE(LoadKvxDocument(doc, item.container, nullptr, info, nullptr)) << item.folder.toStdString();
            doc.name = item.documentPath;
            const QString sum = QString::number(static_cast<qulonglong>(StateChecksum(doc)), 16);
            const auto it = allowed.find(item.folder);
            ASSERT_NE(it, allowed.end()) << "a folder no window completed: " << item.folder.toStdString();
            EXPECT_EQ(it->second.count(sum), 1u) << "folder " << item.folder.toStdString();
            ++recoveredTotal;
            recoveredFolders.insert(item.folder);
        }
        // Every window with a completed auto-save is offered at the next
        // start (the painter recovers them all and never removes a folder).
        for (const auto& [folder, sum] : lastDone)
            EXPECT_EQ(offeredFolders.count(folder), 1u) << folder.toStdString();
    }
    EXPECT_GT(recoveredTotal, kKills / 2) << "too few runs got as far as a complete auto-save";
    EXPECT_GE(recoveredFolders.size(), static_cast<std::size_t>(kWindows)) << "both windows were recovered";
}

} // namespace autosave_kill_test
} // namespace vorn
