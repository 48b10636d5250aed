// The Color menu's commands on the main window: swap, initialise, the
// transparent colour (also chosen and left by the colour dock's swatches,
// which the menu's states and keys follow), the colour panel's picker
// switched between bar and wheel and the palette lock, both of which the
// next start shows again; the colour and reference docks are made by the
// start-up step.
#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/desktop_opener.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/widget_reference.h"
#include "ui/panels/panel_registry.h"
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"
#include "tests/support/fresh_app_data.h"

#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace colour_commands_test {

class ColourCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::FreshAppData();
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
        window.reset();
        tools().transparentColor = false;
        EXPECT_EQ(panelRegistry().colorPanel, nullptr);
        EXPECT_EQ(panelRegistry().referencePanel, nullptr);
    }
    static vorn::CToolSettings& tools() { return *vorn::GetEngineContext()->tools; }
    // A normal close and a new start on the same settings folder.
    void restart()
    {
        EXPECT_TRUE(window->close());
        window.reset();
        window = std::make_unique<MainWindow>();
        window->startupStep();
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(ColourCommandsTest, DocksExistAndCommandsActOnTheColours)
{
    ASSERT_NE(window->findChild<QDockWidget*>(QStringLiteral("DockColor")), nullptr);
    ASSERT_NE(window->findChild<QDockWidget*>(QStringLiteral("DockReference")), nullptr);
    WidgetColor* panel = panelRegistry().colorPanel;
    ASSERT_NE(panel, nullptr);
    Ui_MainWindow& ui = *window->ui;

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

TEST_F(ColourCommandsTest, TheTransparentCheckFollowsTheSwatchesWhenTheMenuOpens)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    WidgetColor* panel = panelRegistry().colorPanel;
    ASSERT_NE(panel, nullptr);
    Ui_MainWindow& ui = *window->ui;
    struct MenuState {
        bool transparentChecked;
        bool swapEnabled;
    };
    const auto openColorMenu = [&] {
        ui.menu_Color->popup(window->mapToGlobal(QPoint(10, 10)));
        const MenuState shown{ui.action_ColorTrans->isChecked(), ui.action_ColorSwap->isEnabled()};
        ui.menu_Color->hide();
        return shown;
    };

    ui.action_ColorTrans->trigger(); // the menu's own choice: checked
    ASSERT_TRUE(tools().transparentColor);
    // Each swatch press flips the flag behind the menu's back.
    for (const bool transparent : {false, true, false}) {
        QWidget* swatch = transparent ? static_cast<QWidget*>(panel->info->transparent)
                                      : static_cast<QWidget*>(panel->info->foreBack);
        QTest::mouseClick(swatch, Qt::LeftButton);
        ASSERT_EQ(tools().transparentColor, transparent);
        const MenuState shown = openColorMenu();
        EXPECT_EQ(shown.transparentChecked, transparent);
        EXPECT_EQ(shown.swapEnabled, !transparent);
    }
}

TEST_F(ColourCommandsTest, ColourKeysActOnTheColourTheSwatchesChose)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    WidgetColor* panel = panelRegistry().colorPanel;
    ASSERT_NE(panel, nullptr);
    Ui_MainWindow& ui = *window->ui;
    ASSERT_EQ(ui.action_ColorTrans->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Z));
    ASSERT_EQ(ui.action_ColorSwap->shortcut(), QKeySequence(Qt::Key_X));

    // Chosen by its key, left by the fore/back swatch: the swap key, which
    // no modifier press precedes, swaps.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ShiftModifier);
    ASSERT_TRUE(tools().transparentColor);
    QTest::mouseClick(panel->info->foreBack, Qt::LeftButton);
    ASSERT_FALSE(tools().transparentColor);
    QTest::keyClick(window.get(), Qt::Key_X);
    EXPECT_EQ(tools().ForeColor(), 0xffddeeffu);
    EXPECT_EQ(tools().BackColor(), 0xff112233u);

    // Chosen by the transparent swatch. A key that reaches the commands
    // without passing the main window first (from a floating dock, or a
    // user's key without a modifier) triggers the actions directly: the
    // swap does nothing and the transparent command leaves the colour.
    QTest::mouseClick(panel->info->transparent, Qt::LeftButton);
    ASSERT_TRUE(tools().transparentColor);
    ui.action_ColorSwap->trigger();
    EXPECT_EQ(tools().ForeColor(), 0xffddeeffu) << "no swap while the transparent colour is chosen";
    ui.action_ColorTrans->trigger();
    EXPECT_FALSE(tools().transparentColor);
    EXPECT_FALSE(ui.action_ColorTrans->isChecked());
    EXPECT_TRUE(ui.action_ColorSwap->isEnabled());
    // And its own key leaves it too.
    QTest::mouseClick(panel->info->transparent, Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_FALSE(tools().transparentColor);
}

TEST_F(ColourCommandsTest, ThePickerChosenFromTheMenuIsKeptAtOnceAndShownAfterARestart)
{
    // A restart before the start-up step's end would open the settings
    // folder in a file browser.
    setDesktopOpener([](const QUrl&) { return true; });
    const auto stored = [this] {
        return QSettings(window->paths.configIniPath, QSettings::IniFormat).value(QStringLiteral("color/type"));
    };
    for (const int type : {1, 0}) {
        (type == 1 ? window->ui->action_ColorWheel : window->ui->action_ColorBar)->trigger();
        EXPECT_EQ(stored().toInt(), type) << "written without waiting for the close";
        restart();
        WidgetColor* panel = panelRegistry().colorPanel;
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->pickerType(), type);
        EXPECT_EQ(window->ui->action_ColorWheel->isChecked(), type == 1);
        EXPECT_EQ(window->ui->action_ColorBar->isChecked(), type == 0);
    }
    setDesktopOpener({});
}

TEST_F(ColourCommandsTest, ThePaletteLockHoldsAcrossARestart)
{
    setDesktopOpener([](const QUrl&) { return true; });
    const auto locked = [] {
        WidgetPalette* palette = panelRegistry().palettePanel;
        return palette && palette->list->view.locked;
    };
    ASSERT_NE(panelRegistry().palettePanel, nullptr);
    EXPECT_FALSE(locked()) << "a first start leaves the palette unlocked";
    for (const bool lock : {true, false}) {
        window->ui->action_ColorLockPalette->trigger();
        ASSERT_EQ(locked(), lock);
        restart();
        EXPECT_EQ(locked(), lock);
        EXPECT_EQ(window->ui->action_ColorLockPalette->isChecked(), lock);
    }
    setDesktopOpener({});
}

} // namespace colour_commands_test
