#pragma once
// The real program on a virtual X server with a window manager, for tests
// that keep a picture of what a painter sees: xvfb-run with openbox on a
// 1280 x 800 screen, the program started with its own empty settings and
// temporary folders, and ImageMagick's `import` taking the whole screen once
// the window has had time to map, maximise and paint.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "support/instance_segment.h"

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

// The screen after the program ran `settleSeconds` with `arguments` (files
// to open) in `env`; null when no picture came, with the reason in `error`.
inline QImage programScreenshot(const QTemporaryDir& root, QProcessEnvironment env, const QStringList& arguments,
                                int settleSeconds, QString* error)
{
    const QString shot = root.filePath(QStringLiteral("screen.png"));
    QFile::remove(shot);
    env.insert(QStringLiteral("PROGRAM"), programPath());
    env.insert(QStringLiteral("SHOT"), shot);
    env.insert(QStringLiteral("SETTLE"), QString::number(settleSeconds));
    // The window manager first, then the program with the arguments after
    // the script's name; the picture once the window has been painted.
    const QString script = QStringLiteral(
        "openbox >/dev/null 2>&1 & wm=$!; sleep 1; "
        "\"$PROGRAM\" \"$@\" >/dev/null 2>&1 & app=$!; "
        "sleep \"$SETTLE\"; import -window root \"$SHOT\"; "
        "kill $app; wait $app 2>/dev/null; kill $wm; wait $wm 2>/dev/null; true");
    QStringList command = {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24 -br"),
                           QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("screenshot")};
    command += arguments;
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("xvfb-run"), command);
    if (!run.waitForStarted(10000) || !run.waitForFinished(60000 + settleSeconds * 1000)) {
        run.kill();
        run.waitForFinished(5000);
        if (error)
            *error = QStringLiteral("the virtual display run did not end");
        return QImage();
    }
    freeInstanceSegment(env.value(QStringLiteral("TMPDIR")));
    QImage picture(shot);
    if (picture.isNull() && error)
        *error = QStringLiteral("no picture taken: ") + QString::fromLocal8Bit(run.readAllStandardError());
    return picture;
}

}  // namespace test_support
