// The program killed while it paints and auto-saves: each round starts the
// program, built with the auto-save drill (tests/autosave_drill), on a small
// document with the drill's switch that keeps changing the document and lets auto-save write without its minute's wait, kills it
// with SIGKILL at a random moment, and starts it again with the switch that
// takes the recovery offer and saves what it recovered. The recovered
// document equals, layer by layer and pixel by pixel, the last complete
// auto-save the killed run left; a kill before any complete auto-save leaves
// nothing to offer; and the files of another window's folder are never
// touched.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "support/instance_segment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace auto_save_kill_test {

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("tobrelunix_autosave_drill"));
}

QProcessEnvironment environmentIn(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString dir = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QLatin1String(name), dir);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QString autoSaveFolder(const QString& root)
{
    return root + QStringLiteral("/XDG_DATA_HOME/Tobrelunix/Tobrelunix/autosave");
}

bool loadDocument(vorn::CMangaDocument& document, const QString& path)
{
    vorn::TKvxReadInfo info;
    return vorn::LoadKvxDocument(document, path.toStdWString(), nullptr, info, nullptr);
}

// Layer count, kinds, names and every pixel of every 32-bit layer.
void expectSameDocument(const vorn::CMangaDocument& a, const vorn::CMangaDocument& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.LayerCount(), b.LayerCount());
    for (int i = 0; i < a.LayerCount(); ++i) {
        SCOPED_TRACE(i);
        const vorn::CMangaLayer& la = *a.GetLayer(i);
        const vorn::CMangaLayer& lb = *b.GetLayer(i);
        ASSERT_EQ(la.kind, lb.kind);
        EXPECT_EQ(la.name, lb.name);
        if (la.kind != vorn::kLayer32bpp)
            continue;
        int wrong = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                wrong += la.store32.GetPixel(x, y) != lb.store32.GetPixel(x, y) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "pixels differ";
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitForLine(QProcess& process, const QByteArray& line, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
    while (clock.elapsed() < timeoutMs && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
        if (seen.contains(line))
            return true;
    }
    return false;
}

// One round: its own settings folders, document and processes.
struct Round {
    int seed = 0;
    std::unique_ptr<QTemporaryDir> root = std::make_unique<QTemporaryDir>();
    QProcessEnvironment env;
    QString document;
    QString foreign;
    QByteArray foreignBytes;
    std::unique_ptr<QProcess> painter = std::make_unique<QProcess>();
    std::unique_ptr<QProcess> recoverer = std::make_unique<QProcess>();
    int killAtMs = 0;
    QString kept;   // copy of the last complete auto-save; empty without one
    QString output; // what the recovering start saved
};

void prepare(Round& r)
{
    ASSERT_TRUE(r.root->isValid());
    r.env = environmentIn(r.root->path());
    r.document = r.root->filePath(QStringLiteral("page.kvx"));
    vorn::CMangaDocument page(nullptr, nullptr);
    ASSERT_TRUE(page.Create(64, 48, vorn::kLayer32bpp));
    ASSERT_TRUE(vorn::SaveKvxDocument(page, r.document.toStdWString(), vorn::TKvxSaveOptions()));
    // Another window's folder, left by an earlier run.
    r.foreign = autoSaveFolder(r.root->path()) + QStringLiteral("/1000000001");
    ASSERT_TRUE(QDir().mkpath(r.foreign));
    ASSERT_TRUE(QFile::copy(r.document, r.foreign + QStringLiteral("/auto_save.kvx")));
    r.foreignBytes = fileBytes(r.foreign + QStringLiteral("/auto_save.kvx"));
    r.output = r.root->filePath(QStringLiteral("recovered.kvx"));
}

// After the kill: the other window's folder is as it was (then removed, so
// that only the killed window's folder is offered), and the last complete
// auto-save is copied aside. A save is complete once its information file
// stands beside the container: the container is published first, so a kill
// between the two leaves a container that is rightly not offered.
void collect(Round& r)
{
    EXPECT_EQ(fileBytes(r.foreign + QStringLiteral("/auto_save.kvx")), r.foreignBytes)
        << "another window's recovery file was touched";
    EXPECT_EQ(QDir(r.foreign).entryList(QDir::Files).size(), 1);
    ASSERT_TRUE(QDir(r.foreign).removeRecursively());
    QString container;
    QDirIterator it(autoSaveFolder(r.root->path()), {QStringLiteral("auto_save.kvx")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString found = it.next();
        if (QFileInfo::exists(QFileInfo(found).dir().filePath(QStringLiteral("auto_save_path.xml"))))
            container = found;
    }
    const QString kept = r.root->filePath(QStringLiteral("last_auto_save.kvx"));
    if (!container.isEmpty() && QFile::copy(container, kept))
        r.kept = kept;
}

TEST(AutoSave_KilledProgram, RecoveryGivesTheLastCompleteAutoSave)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "the drill program is not built: " << programPath().toStdString();
    constexpr int kRounds = 20;
    constexpr int kAtOnce = 5; // rounds are independent: a few run side by side
    std::mt19937 random(20261212);
    int recoveredRounds = 0;
    for (int first = 1; first <= kRounds; first += kAtOnce) {
        std::vector<Round> rounds(kAtOnce);
        for (int i = 0; i < kAtOnce; ++i) {
            Round& r = rounds[static_cast<std::size_t>(i)];
            r.seed = first + i;
            prepare(r);
            r.painter->setProcessEnvironment(r.env);
            r.painter->start(programPath(), {QStringLiteral("--autosave-drill=%1:%2").arg(r.document).arg(r.seed)});
            r.killAtMs = std::uniform_int_distribution<int>(200, 2500)(random);
        }
        for (Round& r : rounds) {
            SCOPED_TRACE(r.seed);
            ASSERT_TRUE(r.painter->waitForStarted(10000));
            ASSERT_TRUE(waitForLine(*r.painter, "painting", 30000)) << r.painter->readAllStandardError().toStdString();
        }
        // Each is killed at its own random moment after all are painting.
        QElapsedTimer clock;
        clock.start();
        for (int killed = 0; killed < kAtOnce;) {
            for (Round& r : rounds)
                if (r.painter->state() != QProcess::NotRunning && clock.elapsed() >= r.killAtMs) {
                    r.painter->kill();
                    ASSERT_TRUE(r.painter->waitForFinished(10000));
                    ++killed;
                }
            QThread::msleep(5);
        }
        for (Round& r : rounds) {
            SCOPED_TRACE(r.seed);
            collect(r);
            r.recoverer->setProcessEnvironment(r.env);
            r.recoverer->start(programPath(), {QStringLiteral("--autosave-recover=%1").arg(r.output)});
        }
        for (Round& r : rounds) {
            SCOPED_TRACE(r.seed);
            ASSERT_TRUE(r.recoverer->waitForFinished(60000)) << "the recovering start did not end";
            test_support::freeInstanceSegment(r.env.value(QStringLiteral("TMPDIR")));
            if (r.kept.isEmpty()) {
                EXPECT_EQ(r.recoverer->exitCode(), 3) << "recovery offered without a complete auto-save";
                continue;
            }
            ASSERT_EQ(r.recoverer->exitCode(), 0) << r.recoverer->readAllStandardError().toStdString();
            ++recoveredRounds;
            vorn::CMangaDocument expected(nullptr, nullptr);
            vorn::CMangaDocument recovered(nullptr, nullptr);
            ASSERT_TRUE(loadDocument(expected, r.kept));
            ASSERT_TRUE(loadDocument(recovered, r.output));
            expectSameDocument(expected, recovered);
        }
    }
    std::printf("  %d of %d kills came after a complete auto-save\n", recoveredRounds, kRounds);
    // All of them missing one would mean the drill never let auto-save write.
    EXPECT_GT(recoveredRounds, kRounds / 2);
}

} // namespace auto_save_kill_test
