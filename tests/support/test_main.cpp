// Shared entry point of the test programs: every run gets its own empty user
// folders, so no test reads or writes the developer's real settings, and a
// GUI application on the offscreen platform, so image and cursor code work
// without a display (a QApplication for the suites of the user interface).
#ifdef VORN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QTemporaryDir>
#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include "engine/brush/tool_settings.h"
#include "engine/brush/tool_settings_config.h"
#include "engine/edit/engine_context.h"
#include "platform/file_name_codec.h"

#include <memory>
#include <new>

namespace {

// The engine's records are one for the whole program: a test that changed
// the drawing colours or the pen's pressure curve, chose a drawing guide or
// switched the grid off must not decide what the next one paints, so every
// test starts with the defaults and no guide. The tool settings are made
// anew in place, every field of them (windows and tools keep pointers to
// the record, so it cannot be replaced), then read from the defaults' own
// settings file as a start reads the user's.
class FreshEngineRecords : public ::testing::EmptyTestEventListener {
public:
    explicit FreshEngineRecords(const QString& scratchFolder)
        : toolDefaultsFile(QDir(scratchFolder).filePath(QStringLiteral("tool-defaults.ini")))
    {
        QSettings config(toolDefaultsFile, QSettings::IniFormat);
        vorn::SaveToolSettingsConfig(vorn::CToolSettings(), config);
    }

private:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        vorn::CEngineContext& context = *vorn::GetEngineContext();
        vorn::CToolSettings& tools = *context.tools;
        std::destroy_at(&tools);
        ::new (static_cast<void*>(&tools)) vorn::CToolSettings();
        {
            const QSettings config(toolDefaultsFile, QSettings::IniFormat);
            vorn::LoadToolSettingsConfig(config, tools);
        }
        context.snap->SetSnapKind(0);
        context.snap->editing = false;
        context.snap->ResetVanishingPoint();
        *context.settings = vorn::CEngineSettings();
        context.SetEditMode(0);
    }

    const QString toolDefaultsFile;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(dir));
    }
    const QString tmp = home.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    qputenv("TMPDIR", QFile::encodeName(tmp));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // File names as the program decodes them.
    vorn::InstallFileNameCodec();
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngineRecords(home.path()));
    return RUN_ALL_TESTS();
}
