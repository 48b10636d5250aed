#pragma once
// The real program on a virtual X server with a window manager, for tests
// that keep a picture of what a painter sees: xvfb-run with openbox on a
// 1280 x 800 screen, the program started with its own empty settings and
// temporary folders, and ImageMagick's `import` taking the whole screen.

#include "support/instance_segment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace test_support {

inline QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../app/tobrelunix"));
}

// Why a picture cannot be taken here (a tool or the program missing), or
// an empty text when it can.
inline QString programScreenshotUnavailable()
{
    for (const char* tool : {"xvfb-run", "openbox", "import"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool) + QStringLiteral(" is not installed; no picture under a window manager");
    if (!QFileInfo::exists(programPath()))
        return QStringLiteral("the program is not built: ") + programPath();
    return QString();
}

// The program's environment for a first start on the X server: its own
// empty data, configuration, cache, runtime and temporary folders under
// `root`, English texts, and the X platform rather than the tests'
// offscreen one.
inline QProcessEnvironment freshStartEnvironment(const QTemporaryDir& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString dir = root.filePath(QLatin1String(name));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QLatin1String(name), dir);
    }
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// The screen once `shown` holds for it: the program starts in `env` with
// `arguments` (files to open), the screen is taken every second, and the
// first picture `shown` accepts ends the run; after `limitSeconds` the last
// picture is returned as it is. Null when no picture came, with the reason
// in `error`. Waiting for what should show, rather than a fixed time, keeps
// a loaded machine from taking the picture before the window has painted.
inline QImage programScreenshot(const QTemporaryDir& root, QProcessEnvironment env, const QStringList& arguments,
                                const std::function<bool(const QImage&)>& shown, int limitSeconds, QString* error)
{
    const QString shots = root.filePath(QStringLiteral("screens"));
    const QString stop = root.filePath(QStringLiteral("stop"));
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);
    QFile::remove(stop);
    env.insert(QStringLiteral("PROGRAM"), programPath());
    env.insert(QStringLiteral("SHOTS"), shots);
    env.insert(QStringLiteral("STOP"), stop);
    env.insert(QStringLiteral("LIMIT"), QString::number(limitSeconds));
    // The window manager first, then the program with the arguments after
    // the script's name; a picture each second, each complete before it
    // takes its number, until the test asks to stop.
    const QString script = QStringLiteral(
        "openbox >/dev/null 2>&1 & wm=$!; sleep 1; "
        "\"$PROGRAM\" \"$@\" >/dev/null 2>&1 & app=$!; "
        "n=0; while [ ! -e \"$STOP\" ] && [ $n -lt \"$LIMIT\" ]; do sleep 1; "
        "import -window root \"$SHOTS/next.png\" && mv \"$SHOTS/next.png\" \"$SHOTS/$n.png\"; n=$((n+1)); done; "
        "kill $app; wait $app 2>/dev/null; kill $wm; wait $wm 2>/dev/null; true");
    QStringList command = {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24 -br"),
                           QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("screenshot")};
    command += arguments;
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("xvfb-run"), command);
    if (!run.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("xvfb-run did not start");
        return QImage();
    }
    QImage picture;
    int next = 0;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    while (!done) {
        const bool ended = run.waitForFinished(250);
        for (QImage taken(QDir(shots).filePath(QStringLiteral("%1.png").arg(next))); !taken.isNull();
             taken = QImage(QDir(shots).filePath(QStringLiteral("%1.png").arg(next)))) {
            ++next;
            picture = taken;
            if (shown(picture)) {
                QFile(stop).open(QIODevice::WriteOnly);
                done = true;
                break;
            }
        }
        if (ended || clock.elapsed() > (limitSeconds + 60) * 1000)
            break;
    }
    if (!run.waitForFinished(30000)) {
        run.kill();
        run.waitForFinished(5000);
    }
    freeInstanceSegment(env.value(QStringLiteral("TMPDIR")));
    if (picture.isNull() && error)
        *error = QStringLiteral("no picture taken: ") + QString::fromLocal8Bit(run.readAllStandardError());
    return picture;
}

}  // namespace test_support
