// A start without any way to show a window ends with one plain line and a
// non-zero code instead of Qt's abort; a start that names another platform,
// or reaches its display, goes on.
#include "app/graphical_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace graphical_session_test {

// Checks the refusal at two levels. The first test calls missingGraphicalSessionMessage in this
// process, with ScopedEnv setting the platform and display variables for one case at a time and
// putting them back afterwards. The second starts the built executable as a child with its own
// environment and judges its exit code and output. That executable is looked up relative to the
// test binary's folder, so the working directory does not matter, and the test is skipped when it
// is absent.
QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../app/tobrelunix"));
}

// An X display number nobody runs.
const QString kDeadDisplay = QStringLiteral(":7391");

// Sets (or with a null value removes) an environment variable for the
// lifetime of the object.
class ScopedEnv {
public:
    // The old value and the was-set flag are both read before the body changes the variable. The
    // flag is needed because an unset variable and an empty one both give an empty byte array.
    ScopedEnv(const char* name, const QString& value) : name(name), old(qgetenv(name)), had(qEnvironmentVariableIsSet(name))
    {
        // Null and empty differ here: QString() unsets the variable, while QStringLiteral("") is
        // not null and sets it to an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the string must outlive the object; the callers pass literals.
    const char* name;
    QByteArray old;
    bool had;
};

TEST(GraphicalSession_Message, OnlyAnUnreachableX11StartIsRefused)
{
    struct Case {
        const char* what;
        QString platformEnv; // null: unset
        QString displayEnv;  // null: unset
        QStringList extraArguments;
        bool refused;
    };
    // Where an argument competes with the variable, the two call for opposite results: offscreen
    // in the variable alone would pass, so a refusal with "-platform xcb" proves the argument was
    // used. In the last row "-platform" has no value after it, so the default platform still
    // applies.
    const Case cases[] = {
        {"default platform, no DISPLAY", QString(), QString(), {}, true},
        {"xcb, no DISPLAY", QStringLiteral("xcb"), QString(), {}, true},
        {"xcb with a plug-in option, empty DISPLAY", QStringLiteral("xcb:nograb"), QStringLiteral(""), {}, true},
        {"xcb, dead display", QStringLiteral("xcb"), kDeadDisplay, {}, true},
        {"offscreen", QStringLiteral("offscreen"), QString(), {}, false},
        {"minimal", QStringLiteral("minimal"), QString(), {}, false},
        {"a fallback list is Qt's to try", QStringLiteral("xcb;offscreen"), QString(), {}, false},
        {"-platform offscreen beats the variable", QStringLiteral("xcb"), QString(),
         {QStringLiteral("-platform"), QStringLiteral("offscreen")}, false},
        {"-platform xcb beats the variable", QStringLiteral("offscreen"), QString(),
         {QStringLiteral("-platform"), QStringLiteral("xcb")}, true},
        {"-display names the dead display", QStringLiteral("xcb"), QString(),
         {QStringLiteral("-display"), kDeadDisplay}, true},
        {"a document named -platform is not an option", QString(), QString(), {QStringLiteral("-platform")}, true},
    };
    for (const Case& c : cases) {
        // Both guards end with the loop body, so each case starts from the original environment.
        ScopedEnv platform("QT_QPA_PLATFORM", c.platformEnv);
        ScopedEnv display("DISPLAY", c.displayEnv);
        // The program's name comes first, as in argv, and the options follow it.
        const QString message =
            missingGraphicalSessionMessage(QStringList{QStringLiteral("tobrelunix")} + c.extraArguments);
        // An empty message means that the start may go on.
        EXPECT_EQ(!message.isEmpty(), c.refused) << c.what << ": " << message.toStdString();
        if (c.refused) {
            EXPECT_FALSE(message.contains(QLatin1Char('\n'))) << c.what;
            EXPECT_TRUE(message.contains(QStringLiteral("graphical session"))) << c.what;
            EXPECT_TRUE(message.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen"))) << c.what;
            EXPECT_TRUE(message.contains(QStringLiteral("xvfb-run"))) << c.what;
        }
    }
}

// The built program, as a user without a display starts it.
TEST(GraphicalSession_Program, WithoutADisplayEndsWithOneLineAndCodeOne)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "the program is not built: " << programPath().toStdString();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct Case {
        const char* what;
        QString platform; // null: unset
        QString display;  // null: unset
    };
    const Case cases[] = {
        {"no DISPLAY, no platform", QString(), QString()},
        {"QT_QPA_PLATFORM=xcb, dead display", QStringLiteral("xcb"), kDeadDisplay},
    };
    for (const Case& c : cases) {
        // This is a copy, so the edits below reach only the child and need no restoring.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each folder is named after its variable under the temporary root, which keeps the child
        // away from the user's real settings and gives the last check a known place to look.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString dir = root.filePath(QLatin1String(name));
            QDir().mkpath(dir);
            env.insert(QLatin1String(name), dir);
        }
        // An inherited Wayland display could let the child open a window after all.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        if (!c.platform.isNull())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        if (!c.display.isNull())
            env.insert(QStringLiteral("DISPLAY"), c.display);

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(programPath(), QStringList());
        // This also fails if the program could not be started, not only after 30 seconds.
        ASSERT_TRUE(program.waitForFinished(30000)) << c.what << ": the program did not end";
        // The exit code means something only after a normal exit, so the two are checked together.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.what << ": ended by a signal (an abort)";
        EXPECT_EQ(program.exitCode(), 1) << c.what;
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // Skipping empty parts drops the piece after the final newline: "text\n" counts as one
        // line, not two.
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << c.what << ": " << err.toStdString();
        EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Tobrelunix needs a graphical session"))) << err.toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty()) << c.what;
        // It never got as far as its settings folder.
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("XDG_DATA_HOME/Tobrelunix")))) << c.what;
    }
}

} // namespace graphical_session_test
