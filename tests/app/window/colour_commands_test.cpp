// The Color menu's commands on the main window: swap, initialise, the
// transparent colour, and the colour panel's picker switched between bar and
// wheel, which the next start shows again; the colour and reference docks
// are made by the start-up step.
#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/desktop_opener.h"
#include "app/window/main_window.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_reference.h"
#include "ui_main_window.h"

#include "engine/support/engine_context.h"
#include "engine/support/tool_settings.h"

#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace colour_commands_test {

// Triggers the Color menu's actions on a real MainWindow and checks the outcome in the engine's
// tool settings, the colour panel and the settings file. SetUp clears the data folder, sets known
// colours and builds a window whose start-up step makes the docks. The tool settings and
// AppContext outlive a window, so they are set or checked by hand around each test. A restart is
// played within one process by closing, destroying and rebuilding the window.
class ColourCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tobrelunix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tobrelunix"));
        // The two names set above are part of the AppDataLocation path, so they have to come
        // first. The folder is removed before the window is built, so that no file left there by
        // an earlier test can affect its start.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        AppContext::instance()->setLanguageWithoutTranslator(0);
        DebugLog::instance().setLogging(false);
        tools().SetForeColor(0xff112233u);
        tools().SetBackColor(0xffddeeffu);
        tools().transparentColor = false;
        window = std::make_unique<MainWindow>();
        window->startupStep(); // makes the colour and reference docks
    }
    void TearDown() override
    {
        // The window has to be gone before the checks below: they require that AppContext keeps no
        // pointer to a panel that died with it.
        window.reset();
        tools().transparentColor = false;
        EXPECT_EQ(AppContext::instance()->colorPanel, nullptr);
        EXPECT_EQ(AppContext::instance()->referencePanel, nullptr);
    }
    static vorn::CToolSettings& tools() { return *vorn::GetEngineContext()->tools; }

    std::unique_ptr<MainWindow> window;
};

TEST_F(ColourCommandsTest, DocksExistAndCommandsActOnTheColours)
{
    ASSERT_NE(window->findChild<QDockWidget*>(QStringLiteral("DockColor")), nullptr);
    ASSERT_NE(window->findChild<QDockWidget*>(QStringLiteral("DockReference")), nullptr);
    WidgetColor* panel = AppContext::instance()->colorPanel;
    ASSERT_NE(panel, nullptr);
    Ui_MainWindow& ui = *window->ui;

    // The swap brings 0xffddeeff to the front, and the panel must follow: its red field shows
    // 0xdd, which is 221.
    ui.action_ColorSwap->trigger();
    EXPECT_EQ(tools().ForeColor(), 0xffddeeffu);
    EXPECT_EQ(panel->info->red->text(), QStringLiteral("221"));

    ui.action_ColorTrans->trigger();
    EXPECT_TRUE(tools().transparentColor);
    ui.action_ColorSwap->trigger(); // nothing while the transparent colour is chosen
    EXPECT_EQ(tools().ForeColor(), 0xffddeeffu);
    ui.action_ColorTrans->trigger();
    EXPECT_FALSE(tools().transparentColor);

    ui.action_ColorInitialize->trigger();
    EXPECT_EQ(tools().ForeColor(), 0xff000000u);
    EXPECT_EQ(tools().BackColor(), 0xffffffffu);
    EXPECT_EQ(panel->info->red->text(), QStringLiteral("0"));

    ui.action_ColorWheel->trigger();
    EXPECT_EQ(panel->pickerType(), 1);
    EXPECT_TRUE(ui.action_ColorWheel->isChecked());
    EXPECT_FALSE(ui.action_ColorBar->isChecked());
    ui.action_ColorBar->trigger();
    EXPECT_EQ(panel->pickerType(), 0);
    EXPECT_TRUE(ui.action_ColorBar->isChecked());
}

TEST_F(ColourCommandsTest, ThePickerChosenFromTheMenuIsKeptAtOnceAndShownAfterARestart)
{
    // A restart before the start-up step's end would open the settings
    // folder in a file browser.
    setDesktopOpener([](const QUrl&) { return true; });
    // Goes through the window member on each call, so it reads the ini file of the window that is
    // alive at that moment, also after a restart.
    const auto stored = [this] {
        return QSettings(window->paths.configIniPath, QSettings::IniFormat).value(QStringLiteral("color/type"));
    };
    const auto restart = [this] {
        EXPECT_TRUE(window->close());
        // Destroyed before the next one is built: a plain assignment from make_unique would
        // construct the new window while the old one still lived, and both would share the single
        // panel pointers in AppContext.
        window.reset();
        window = std::make_unique<MainWindow>();
        window->startupStep();
    };
    // The wheel comes first because a missing key also reads as 0. By the time the bar is chosen
    // the file holds 1, so a stored 0 proves a real write.
    for (const int type : {1, 0}) {
        (type == 1 ? window->ui->action_ColorWheel : window->ui->action_ColorBar)->trigger();
        EXPECT_EQ(stored().toInt(), type) << "written without waiting for the close";
        restart();
        // Fetched anew in each round, since the restart destroyed the panel of the previous
        // window.
        WidgetColor* panel = AppContext::instance()->colorPanel;
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->pickerType(), type);
        EXPECT_EQ(window->ui->action_ColorWheel->isChecked(), type == 1);
        EXPECT_EQ(window->ui->action_ColorBar->isChecked(), type == 0);
    }
    // The stub opener is not tied to the window and would outlast this test, so it is taken out
    // here.
    setDesktopOpener({});
}

} // namespace colour_commands_test
