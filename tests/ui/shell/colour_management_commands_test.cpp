// View > Color Management Settings, Display with Applying Color Profile and
// CMYK Soft Proof on a real canvas window: Cancel puts the document's colour
// management back as it was, OK keeps it, marks the document changed and
// remembers the monitor choice; the two switches follow the menu's states
// and the window's title; none of it touches a pixel of the document.
#include "canvas_window_fixture.h"
#include "../../engine/file/psd_test_profiles.h"

#include "engine/compose/colour_manager.h"
#include "engine/history/manga_history.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/dialog_cms.h"

#include <QCheckBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

namespace colour_management_commands_test {

using canvas_window_fixture::CanvasWindowTest;

// Returns true only when the file opens and the write reports the full byte count, so a short
// write fails the assertion in SetUp instead of leaving a cut-off profile to be read. The QFile
// closes on return, before the profile is added to the lists.
bool saveBytes(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// Gives the fixture's window one RGB and one CMYK profile and runs the settings dialog to its end,
// so a test can compare the document before, during and after it.
class ColourManagementCommandsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        // Profiles in the user's own folder, as the start-up scan lists them.
        const QString folder = window->paths.iccProfileFolder;
        // saveBytes makes no folders. mkpath creates the missing parents too and also succeeds
        // when the folder is already there.
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString rgb = folder + QStringLiteral("/screen-rgb.icc");
        const QString cmyk = folder + QStringLiteral("/press-cmyk.icc");
        ASSERT_TRUE(saveBytes(rgb, vorn::test::SrgbProfileBytes()));
        ASSERT_TRUE(saveBytes(cmyk, vorn::test::MakeCmykProfile()));
        window->iccProfiles.AddFile(rgb.toStdWString());
        window->iccProfiles.AddFile(cmyk.toStdWString());
        // One entry in each list shows that AddFile told the two colour spaces apart.
        // profilesOnAndProof picks by fixed index, so it relies on a known set of profiles.
        ASSERT_EQ(window->iccProfiles.rgbPaths.size(), 1u);
        ASSERT_EQ(window->iccProfiles.cmykPaths.size(), 1u);
    }

    // Runs the settings dialog through the View menu: `choose` works the
    // dialog's controls, then OK or Cancel.
    void runSettings(bool ok, std::function<void(DialogCMS*)> choose)
    {
        bool shown = false;
        // Set up before the trigger, because the dialog is modal and trigger() comes back only
        // once the answer has closed it. That is also why `shown` can be captured by reference and
        // tested right after.
        test::answerNextModal<DialogCMS>([&shown, ok, choose](DialogCMS* dialog) {
            shown = true;
            choose(dialog);
            ok ? dialog->accept() : dialog->reject();
        });
        // Refreshes the enabled states for the current document. A disabled QAction ignores
        // trigger(), so with a stale state no dialog would open.
        window->onViewMenu();
        ASSERT_TRUE(window->ui->action_ViewCMSSettings->isEnabled());
        window->ui->action_ViewCMSSettings->trigger();
        EXPECT_TRUE(shown);
    }

    // Calls the dialog's handlers directly instead of working its widgets. The profiles are chosen
    // before the switches are turned on, and index 2 must name a real profile in both boxes, which
    // the HasRgbProfile and HasCmykProfile checks after OK confirm.
    static void profilesOnAndProof(DialogCMS* dialog)
    {
        dialog->onComboRGB(2);
        dialog->onComboCMYK(2);
        dialog->onEnabled(true);
        dialog->onProof(true);
    }
};

TEST_F(ColourManagementCommandsTest, CancelPutsItBackOkKeepsItAndTheSwitchesFollowTheMenu)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    // Comes before the pixels, the change flag and the step count are read, so whatever the drag
    // does belongs to the state compared against.
    drag(child, QPointF(80, 80), QPointF(220, 140));
    const std::vector<vorn::TBpp32> pixels = layerPixels(*child);
    vorn::CColorManager& colours = *child->document()->colorManager;
    QMdiSubWindow* sub = window->central->mdiArea->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    const bool changedBefore = child->unsavedExtraChange;
    const int steps = child->editor().History()->count;

    window->onViewMenu();
    EXPECT_FALSE(window->ui->action_ViewCMS->isEnabled()) << "no RGB profile: nothing to apply";
    EXPECT_FALSE(window->ui->action_ViewCMSProof->isEnabled());

    // Live while the dialog runs, gone after Cancel.
    bool liveOn = false;
    // The state is sampled inside the callback, while the dialog is still open, because Cancel has
    // undone it by the time runSettings returns.
    runSettings(false, [&](DialogCMS* dialog) {
        profilesOnAndProof(dialog);
        liveOn = colours.IsEnabled() && colours.HasRgbProfile() && colours.IsCmykView();
    });
    // Without this the checks after Cancel would also pass for a dialog that never touched the
    // document.
    EXPECT_TRUE(liveOn);
    EXPECT_FALSE(colours.HasRgbProfile());
    EXPECT_FALSE(colours.HasCmykProfile());
    EXPECT_FALSE(colours.IsEnabled());
    EXPECT_FALSE(colours.IsCmykView());
    EXPECT_EQ(child->unsavedExtraChange, changedBefore);
    EXPECT_FALSE(sub->windowTitle().contains(QLatin1Char('<')));

    runSettings(true, profilesOnAndProof);
    EXPECT_TRUE(colours.HasRgbProfile());
    EXPECT_TRUE(colours.HasCmykProfile());
    EXPECT_TRUE(colours.IsEnabled());
    EXPECT_TRUE(colours.IsCmykView());
    EXPECT_TRUE(child->unsavedExtraChange) << "the profiles travel with the document";
    // The title names the proof's profile while the CMYK view is on.
    const QString proofName = QString::fromStdString(colours.GetCmykProfileName());
    EXPECT_TRUE(sub->windowTitle().endsWith(QStringLiteral(" < ") + proofName + QStringLiteral(" >")))
        << sub->windowTitle().toStdString();

    window->onViewMenu();
    EXPECT_TRUE(window->ui->action_ViewCMS->isEnabled());
    EXPECT_TRUE(window->ui->action_ViewCMS->isChecked());
    EXPECT_TRUE(window->ui->action_ViewCMSProof->isEnabled());
    EXPECT_TRUE(window->ui->action_ViewCMSProof->isChecked());

    // Only the proof goes off here. Colour management stays on, so the title changes from the CMYK
    // profile's name to the RGB one instead of losing its suffix.
    window->ui->action_ViewCMSProof->trigger();
    EXPECT_FALSE(colours.IsCmykView());
    const QString rgbName = QString::fromStdString(colours.GetRgbProfileName());
    EXPECT_TRUE(sub->windowTitle().endsWith(QStringLiteral(" < ") + rgbName + QStringLiteral(" >")));
    window->ui->action_ViewCMS->trigger();
    EXPECT_FALSE(colours.IsEnabled());
    EXPECT_FALSE(sub->windowTitle().contains(QLatin1Char('<')));
    window->onViewMenu();
    EXPECT_FALSE(window->ui->action_ViewCMS->isChecked());
    EXPECT_FALSE(window->ui->action_ViewCMSProof->isEnabled()) << "no proof while colour management is off";
    // Works without choosing a profile again, since switching off keeps the RGB profile in the
    // document.
    window->ui->action_ViewCMS->trigger();
    EXPECT_TRUE(colours.IsEnabled());

    // Compared last, so that both dialog runs and the three switch triggers are covered.
    EXPECT_EQ(layerPixels(*child), pixels) << "colour management changes the display only";
    EXPECT_EQ(child->editor().History()->count, steps) << "and records no undo step";
}

TEST_F(ColourManagementCommandsTest, TheMonitorChoiceAfterOkHoldsForWindowsOpenedLater)
{
    WidgetChild* first = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(first, nullptr);
    // The starting value must be true, or the check after Cancel would prove nothing.
    EXPECT_TRUE(first->document()->colorManager->GetUseOutputProfile());
    // Cancel forgets the choice.
    runSettings(false, [](DialogCMS* dialog) { dialog->onCheckMonitor(false); });
    EXPECT_TRUE(window->options.useMonitorProfile);
    EXPECT_TRUE(first->document()->colorManager->GetUseOutputProfile());

    // After OK the choice has to reach the window's options, the settings file and the colour
    // manager of each document opened later; the checks below take them in that order.
    runSettings(true, [](DialogCMS* dialog) { dialog->onCheckMonitor(false); });
    EXPECT_FALSE(window->options.useMonitorProfile);
    EXPECT_FALSE(QSettings(window->paths.configIniPath, QSettings::IniFormat)
                     .value(QStringLiteral("env/useMonitorProfile"))
                     .toBool());
    WidgetChild* second = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(second, nullptr);
    // Has to be a new window: the first document had its setting changed through the dialog itself
    // and would not show that the option is applied on opening.
    ASSERT_NE(second, first);
    EXPECT_FALSE(second->document()->colorManager->GetUseOutputProfile());
}

TEST_F(ColourManagementCommandsTest, WithoutADocumentTheCommandsDoNothing)
{
    ASSERT_EQ(window->currentChild(), nullptr);
    // The disabled entry covers the way through the menu; the direct calls below cover the
    // handlers' own test for a missing document.
    window->onViewMenu();
    EXPECT_FALSE(window->ui->action_ViewCMSSettings->isEnabled());
    // Called directly, as code may: no dialog, no failure.
    window->onViewCMSSettings();
    window->onViewCMS();
    window->onViewCMSProof();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace colour_management_commands_test
