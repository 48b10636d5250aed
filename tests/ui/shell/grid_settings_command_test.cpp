// View > Grid Settings through the real main window: the tab a painter
// leaves current decides the kind of grid, the values are held to their
// limits, Cancel changes nothing, and what OK stored is in Config.ini at once
// and comes back after a restart.
#include "restart_fixture.h"

#include "engine/document/engine_settings.h"
#include "ui/dialogs/dialog_grid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace grid_settings_command_test {

class GridSettingsCommandTest : public restart_fixture::RestartTest {
protected:
    void SetUp() override
    {
        RestartTest::SetUp();
        resetGrid();
    }

    void TearDown() override
    {
        // The engine's settings outlive a main window; the next test starts
        // from the program's defaults.
        resetGrid();
        RestartTest::TearDown();
    }

    // Only the file can bring the values back.
    void whileClosed() override { resetGrid(); }

    static vorn::CEngineSettings& settings() { return *vorn::GetEngineContext()->settings; }

    static void resetGrid()
    {
        settings().gridUnit = 1;
        settings().gridPixelX = settings().gridPixelY = 100;
        settings().gridSub = 1;
        settings().gridCmX = settings().gridCmY = 1.0;
    }

    void runGrid(std::function<void(DialogGrid*)> answer)
    {
        test::answerNextModal<DialogGrid>(std::move(answer));
        window->ui->action_ViewGridSettings->trigger();
    }

    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    static void clickTab(DialogGrid* dialog, int index)
    {
        auto* bar = dialog->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        ASSERT_EQ(dialog->currentTab(), index);
    }
};

TEST_F(GridSettingsCommandTest, TheCurrentTabDecidesAndOkIsKeptAtOnceAndAfterARestart)
{
    runGrid([](DialogGrid* dialog) {
        EXPECT_EQ(dialog->currentTab(), 1) << "the centimetre grid is the first start's";
        clickTab(dialog, 0);
        typeInto(dialog->pixelPage()->xEdit, QStringLiteral("3"));
        typeInto(dialog->pixelPage()->yEdit, QStringLiteral("5000"));
        dialog->pixelPage()->subdivisions->setCurrentIndex(3);
        dialog->accept();
    });
    EXPECT_EQ(settings().gridUnit, 0);
    EXPECT_EQ(settings().gridPixelX, 5);
    EXPECT_EQ(settings().gridPixelY, 1000);
    EXPECT_EQ(settings().gridSub, 4);
    EXPECT_EQ(stored("view/gridUnit").toInt(), 0) << "written without waiting for the close";
    EXPECT_EQ(stored("view/gridPixelY").toInt(), 1000);

    // Cancel after edits on the other tab changes nothing.
    runGrid([](DialogGrid* dialog) {
        clickTab(dialog, 1);
        typeInto(dialog->cmPage()->xEdit, QStringLiteral("7"));
        dialog->reject();
    });
    EXPECT_EQ(settings().gridUnit, 0);
    EXPECT_DOUBLE_EQ(settings().gridCmX, 1.0);

    restart();
    EXPECT_EQ(settings().gridUnit, 0);
    EXPECT_EQ(settings().gridPixelX, 5);
    EXPECT_EQ(settings().gridPixelY, 1000);
    EXPECT_EQ(settings().gridSub, 4);

    // Reopened on the pixel tab with the kept values; the centimetre tab's
    // values, clamped, take over while the pixel values stay.
    runGrid([](DialogGrid* dialog) {
        EXPECT_EQ(dialog->currentTab(), 0);
        EXPECT_EQ(dialog->pixelPage()->xEdit->text(), QStringLiteral("5"));
        EXPECT_EQ(dialog->pixelPage()->subdivisions->currentText(), QStringLiteral("4"));
        clickTab(dialog, 1);
        typeInto(dialog->cmPage()->xEdit, QStringLiteral("0.05"));
        typeInto(dialog->cmPage()->yEdit, QStringLiteral("250"));
        dialog->accept();
    });
    EXPECT_EQ(settings().gridUnit, 1);
    EXPECT_DOUBLE_EQ(settings().gridCmX, 0.1);
    EXPECT_DOUBLE_EQ(settings().gridCmY, 100.0);
    EXPECT_EQ(settings().gridPixelX, 5);
    restart();
    EXPECT_EQ(settings().gridUnit, 1);
    EXPECT_DOUBLE_EQ(settings().gridCmX, 0.1);
    EXPECT_DOUBLE_EQ(settings().gridCmY, 100.0);
}

} // namespace grid_settings_command_test
