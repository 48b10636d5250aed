// The program binary started as real processes in a private runtime folder:
// a second start while the first runs ends at once with code 0, and a lock
// left by a first copy killed with SIGKILL does not block the next start.
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace single_instance_test {

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../app/tobrelunix"));
}

// Each start gets its own data folder (a killed copy leaves its start-up
// marker, and the next start would show that folder to the user) but all
// share one runtime folder, where the lock lives.
QProcessEnvironment environmentFor(const QTemporaryDir& root, const QString& run)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const QString dir = root.filePath(run + QLatin1Char('/') + QLatin1String(name));
        QDir().mkpath(dir);
        env.insert(QLatin1String(name), dir);
    }
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The pid recorded in the lock file, 0 while there is none.
qint64 lockHolder(const QString& lockPath)
{
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}

bool waitForHolder(const QString& lockPath, qint64 pid, int timeoutMs)
{
    return QTest::qWaitFor([&] { return lockHolder(lockPath) == pid; }, timeoutMs);
}

TEST(SingleInstance_TwoProcesses, SecondStartExitsAtOnceAndAStaleLockIsTakenOver)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "the program is not built: " << programPath().toStdString();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString lockPath = root.filePath(QStringLiteral("runtime/Tobrelunix__32bit_.lock"));

    QProcess first;
    first.setProcessEnvironment(environmentFor(root, QStringLiteral("first")));
    first.start(programPath(), QStringList());
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitForHolder(lockPath, first.processId(), 20000)) << "the first copy never took the lock";

    QProcess second;
    second.setProcessEnvironment(environmentFor(root, QStringLiteral("second")));
    second.start(programPath(), {QStringLiteral("/some/document.kvx")});
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second copy did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // It never built a main window: no settings folder of its own.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("second/XDG_DATA_HOME/Tobrelunix"))));

    first.kill(); // SIGKILL: the lock file stays behind
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(lockPath));

    QProcess third;
    third.setProcessEnvironment(environmentFor(root, QStringLiteral("third")));
    third.start(programPath(), QStringList());
    ASSERT_TRUE(third.waitForStarted(10000));
    EXPECT_TRUE(waitForHolder(lockPath, third.processId(), 20000)) << "the stale lock blocked the next start";
    EXPECT_EQ(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished(10000);
}

TEST(SingleInstance_Lock, PathIsMadeFromTheTitle)
{
    const QString path = singleInstanceLockPath(QStringLiteral("Tobrelunix (32bit)"));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Tobrelunix__32bit_.lock"))) << path.toStdString();
    SingleInstanceLock a(QStringLiteral("lock-test"));
    SingleInstanceLock b(QStringLiteral("lock-test"));
    EXPECT_TRUE(a.tryAcquire());
    EXPECT_FALSE(b.tryAcquire());
}

}  // namespace single_instance_test
