// The real program killed while it paints and auto-saves: each round starts
// the program on a small document with its test switch that keeps changing
// the document and lets auto-save write without its minute's wait, kills it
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

#include <random>

namespace auto_save_kill_test {

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../app/tobrelunix"));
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

TEST(AutoSave_KilledProgram, RecoveryGivesTheLastCompleteAutoSave)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "the program is not built: " << programPath().toStdString();
    constexpr int kRounds = 20;
    std::mt19937 random(20261212);
    int recoveredRounds = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QProcessEnvironment env = environmentIn(root.path());

        const QString document = root.filePath(QStringLiteral("page.kvx"));
        {
            vorn::CMangaDocument page(nullptr, nullptr);
            ASSERT_TRUE(page.Create(64, 48, vorn::kLayer32bpp));
            ASSERT_TRUE(vorn::SaveKvxDocument(page, document.toStdWString(), vorn::TKvxSaveOptions()));
        }
        // Another window's folder, left by an earlier run.
        const QString foreign = autoSaveFolder(root.path()) + QStringLiteral("/1000000001");
        ASSERT_TRUE(QDir().mkpath(foreign));
        QFile::copy(document, foreign + QStringLiteral("/auto_save.kvx"));
        const QByteArray foreignBytes = fileBytes(foreign + QStringLiteral("/auto_save.kvx"));

        QProcess painter;
        painter.setProcessEnvironment(env);
        painter.start(programPath(), {QStringLiteral("--autosave-drill=%1:%2").arg(document).arg(round)});
        ASSERT_TRUE(painter.waitForStarted(10000));
        ASSERT_TRUE(waitForLine(painter, "painting", 20000)) << painter.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(std::uniform_int_distribution<int>(200, 2500)(random)));
        painter.kill();
        ASSERT_TRUE(painter.waitForFinished(10000));

        EXPECT_EQ(fileBytes(foreign + QStringLiteral("/auto_save.kvx")), foreignBytes)
            << "another window's recovery file was touched";
        EXPECT_EQ(QDir(foreign).entryList(QDir::Files).size(), 1);
        ASSERT_TRUE(QDir(foreign).removeRecursively());

        // The last complete auto-save of the killed window, if any.
        QString container;
        QDirIterator it(autoSaveFolder(root.path()), {QStringLiteral("auto_save.kvx")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            container = it.next();
        const QString kept = root.filePath(QStringLiteral("last_auto_save.kvx"));
        const bool saved = !container.isEmpty() && QFile::copy(container, kept);

        const QString output = root.filePath(QStringLiteral("recovered.kvx"));
        QProcess recoverer;
        recoverer.setProcessEnvironment(env);
        recoverer.start(programPath(), {QStringLiteral("--autosave-recover=%1").arg(output)});
        ASSERT_TRUE(recoverer.waitForFinished(30000)) << "the recovering start did not end";
        if (!saved) {
            EXPECT_EQ(recoverer.exitCode(), 3) << "recovery offered without a complete auto-save";
            continue;
        }
        ASSERT_EQ(recoverer.exitCode(), 0) << recoverer.readAllStandardError().toStdString();
        ++recoveredRounds;
        vorn::CMangaDocument expected(nullptr, nullptr);
        vorn::CMangaDocument recovered(nullptr, nullptr);
        ASSERT_TRUE(loadDocument(expected, kept));
        ASSERT_TRUE(loadDocument(recovered, output));
        expectSameDocument(expected, recovered);
    }
    // Most kills come after a first auto-save; all of them missing one means
    // the drill never let auto-save write.
    EXPECT_GT(recoveredRounds, kRounds / 2);
}

} // namespace auto_save_kill_test
