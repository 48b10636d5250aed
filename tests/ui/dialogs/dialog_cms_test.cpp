// The colour-management dialog edits a manager live: profile choices,
// which boxes can be clicked, redraws, the remembered position, and Cancel
// putting everything back.
#include "ui/dialogs/dialog_cms.h"

#include "../../engine/file/psd_test_profiles.h"
#include "engine/compose/colour_manager.h"
#include "engine/file/icc_profile_list.h"
#include "tests/support/refused_in_child.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace dialog_cms_test {

// True when the file could be opened and the whole buffer was written. A short write gives a
// smaller number and an error gives -1, and neither equals the size.
bool SaveBytes(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// Each test gets its own folder with one RGB and one CMYK profile, a list of them, and a manager
// that starts with no profile chosen. The target ties these together and counts redraws, which is
// how the tests see whether a change took effect.
class DialogCMSTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString rgb = dir_.filePath(QStringLiteral("rgb.icc"));
        const QString cmyk = dir_.filePath(QStringLiteral("cmyk.icc"));
        ASSERT_TRUE(SaveBytes(rgb, vorn::test::SrgbProfileBytes()));
        ASSERT_TRUE(SaveBytes(cmyk, vorn::test::MakeCmykProfile()));
        list_.AddFile(rgb.toStdWString());
        list_.AddFile(cmyk.toStdWString());
        // A listed file that has gone since the start.
        list_.rgbPaths.push_back(dir_.filePath(QStringLiteral("gone.icc")).toStdWString());
        // Paths and names are parallel lists, so both get an entry. The path has no file behind
        // it, which makes a choice that can be made but not loaded.
        list_.rgbNames.push_back("gone");
        ASSERT_EQ(list_.rgbPaths.size(), 2u);
        ASSERT_EQ(list_.cmykPaths.size(), 1u);
        // The target holds pointers to members of the fixture, and its redraw callback captures
        // the fixture, so dialogs using it must not outlive the test.
        target_.manager = &manager_;
        target_.profiles = &list_;
        target_.profileFolder = dir_.path();
        target_.redraw = [this] { ++redraws_; };
    }

    // Finds a control by its object name, so renaming a control in the dialog breaks these tests.
    // It uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
    template <class T>
    static T* Child(const DialogCMS& dialog, const char* name)
    {
        T* child = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QTemporaryDir dir_;
    vorn::CIccProfileList list_;
    vorn::CColorManager manager_;
    DialogCMSTarget target_;
    int redraws_ = 0;
};

TEST_F(DialogCMSTest, ProfileChoicesFollowTheCombos)
{
    DialogCMS dialog;
    dialog.setTarget(target_);
    dialog.loadSettings(&manager_);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Management Settings"));
    auto* rgbCombo = Child<QComboBox>(dialog, "rgbCombo");
    // The prompt and the "-----" row come before the two listed profiles, so row 2 is the first
    // profile and row 3 the missing file.
    ASSERT_EQ(rgbCombo->count(), 4);
    EXPECT_EQ(rgbCombo->itemText(0), QStringLiteral("[ Select the RGB Profile ]"));
    EXPECT_EQ(rgbCombo->itemText(1), QStringLiteral("-----"));
    auto* enable = Child<QCheckBox>(dialog, "enable");
    auto* proof = Child<QCheckBox>(dialog, "proof");
    auto* rgbName = Child<QLabel>(dialog, "rgbName");
    EXPECT_FALSE(enable->isEnabled()) << "no RGB profile, no display transform";
    EXPECT_EQ(rgbName->text(), QStringLiteral("-----"));

    // The slot is called with a row number directly, which also lets the test pass a row such as 9
    // that the combo does not have.
    dialog.onComboRGB(2);
    EXPECT_TRUE(manager_.HasRgbProfile());
    EXPECT_TRUE(enable->isEnabled());
    EXPECT_NE(rgbName->text(), QStringLiteral("-----"));
    EXPECT_EQ(redraws_, 1);

    dialog.onComboRGB(0);
    EXPECT_TRUE(manager_.HasRgbProfile()) << "the prompt changes nothing";
    // Still 1: choosing the prompt neither changes the manager nor asks for a redraw.
    EXPECT_EQ(redraws_, 1);
    dialog.onComboRGB(3);
    EXPECT_TRUE(manager_.HasRgbProfile()) << "a file that is gone changes nothing";
    dialog.onComboRGB(9);
    EXPECT_TRUE(manager_.HasRgbProfile()) << "beyond the list";

    // The soft proof needs colour management on and both profiles.
    EXPECT_FALSE(proof->isEnabled());
    dialog.onComboCMYK(2);
    // The label shows the name stored in the profile and not the name of its file.
    EXPECT_EQ(Child<QLabel>(dialog, "cmykName")->text(), QStringLiteral("Test CMYK"));
    EXPECT_FALSE(proof->isEnabled()) << "colour management is still off";
    // With both profiles loaded, switching colour management on is the last thing the soft proof
    // was waiting for.
    enable->click();
    EXPECT_TRUE(manager_.IsEnabled());
    EXPECT_TRUE(proof->isEnabled());
    proof->click();
    EXPECT_TRUE(manager_.IsCmykView());

    dialog.onComboRGB(1);
    EXPECT_FALSE(manager_.HasRgbProfile()) << "\"-----\" removes the profile";
    EXPECT_EQ(rgbName->text(), QStringLiteral("-----"));
    // Removing the RGB profile also takes away the choice to switch the display transform on.
    EXPECT_FALSE(enable->isEnabled());
    dialog.onComboCMYK(1);
    EXPECT_FALSE(manager_.HasCmykProfile());
}

TEST_F(DialogCMSTest, IntentBlackPointAndMonitorReachTheManager)
{
    DialogCMS dialog;
    dialog.setTarget(target_);
    dialog.loadSettings(&manager_);
    auto* monitor = Child<QCheckBox>(dialog, "monitor");
    EXPECT_FALSE(monitor->isEnabled()) << "no monitor profile bytes";
    EXPECT_EQ(Child<QLabel>(dialog, "displayName")->text(),
              QString::fromStdString(manager_.GetProfileName(vorn::kColorSlotSrgb)));

    auto* intent = Child<QComboBox>(dialog, "intent");
    ASSERT_EQ(intent->count(), 4);
    EXPECT_EQ(intent->itemText(2), QStringLiteral("Maintain the relative color gamut"));
    // The row number is the intent number, with no prompt row in front as in the profile combos.
    dialog.onComboIntent(2);
    EXPECT_EQ(manager_.GetIntent(), 2);
    auto* blackPoint = Child<QCheckBox>(dialog, "blackPoint");
    EXPECT_TRUE(blackPoint->isChecked());
    blackPoint->click();
    EXPECT_FALSE(manager_.GetBlackPointCompensation());
    // One redraw for the intent and one for the black point.
    EXPECT_EQ(redraws_, 2);

    const std::vector<std::uint8_t> srgb = vorn::test::SrgbProfileBytes();
    // Given to the manager behind the dialog's back, so loadSettings() must run again before the
    // monitor box can become available.
    ASSERT_TRUE(manager_.SetOutputProfileData(srgb.data(), static_cast<int>(srgb.size())));
    dialog.loadSettings(&manager_);
    EXPECT_TRUE(monitor->isEnabled());
    EXPECT_TRUE(monitor->isChecked());
    monitor->click();
    EXPECT_FALSE(manager_.GetUseOutputProfile());
    // The click on the monitor box adds one. Reloading the settings added none, or this would be
    // more than 3.
    EXPECT_EQ(redraws_, 3);

}

TEST_F(DialogCMSTest, CancelPutsTheManagerBackAndOkKeepsTheChanges)
{
    const auto run = [this](bool accept) {
        // The dialog blocks inside runColorManagementDialog(), so the edits are queued first and
        // run from the dialog's own event loop.
        QTimer::singleShot(0, [this, accept] {
            auto* dialog = qobject_cast<DialogCMS*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->onComboRGB(2);
            dialog->onComboIntent(3);
            accept ? dialog->accept() : dialog->reject();
        });
        return runColorManagementDialog(target_);
    };
    EXPECT_FALSE(run(false));
    EXPECT_FALSE(manager_.HasRgbProfile()) << "Cancel removes the profile it loaded";
    EXPECT_EQ(manager_.GetIntent(), 0);
    // The profile, the intent and the putting back each redraw once, so the canvas does not keep
    // showing the cancelled settings.
    EXPECT_EQ(redraws_, 3) << "two live changes and the restore";

    EXPECT_TRUE(run(true));
    EXPECT_TRUE(manager_.HasRgbProfile());
    EXPECT_EQ(manager_.GetIntent(), 3);

    DialogCMSTarget none = target_;
    none.manager = nullptr;
    EXPECT_FALSE(runColorManagementDialog(none)) << "no document, no dialog";
}

// Cancel while memory runs out puts the profiles back all the same, every
// allocation of the putting back refused in turn, in a child: what Qt
// does as the dialog closes is refused too, and may end the program there.
TEST_F(DialogCMSTest, ACancelWhileMemoryRunsOutLeavesTheProfilesAsTheyWere)
{
    const std::vector<std::uint8_t> rgb = vorn::test::SrgbProfileBytes();
    const std::vector<std::uint8_t> cmyk = vorn::test::MakeCmykProfile();
    ASSERT_TRUE(manager_.SetRgbProfileData(rgb.data(), static_cast<int>(rgb.size())));
    ASSERT_TRUE(manager_.SetCmykProfileData(cmyk.data(), static_cast<int>(cmyk.size())));
    // An intent other than the initial 0, so that a manager merely reset to its defaults does not
    // pass for a restored one.
    manager_.SetIntent(1);
    // The dialog removes both profiles and changes the intent, then is
    // cancelled with allocations refused from `at` on.
    const auto cancel = [this](int at, int refusals) {
        QTimer::singleShot(0, [at, refusals] {
            auto* dialog = qobject_cast<DialogCMS*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->onComboRGB(1);
            dialog->onComboCMYK(1);
            dialog->onComboIntent(3);
            // The limits are set after reject(), so the three edits run with memory to spare and
            // the refusals fall on what happens as runColorManagementDialog() finishes.
            dialog->reject();
            vorn::test::allocationsLeft = at;
            vorn::test::refusalsLeft = refusals;
        });
        (void)runColorManagementDialog(target_);
    };
    // Compares the profile bytes as well as the flags, since a manager could report a profile and
    // still hold different data.
    const auto asBefore = [&] {
        return manager_.GetRgbProfileData() == rgb && manager_.GetCmykProfileData() == cmyk &&
               manager_.HasRgbProfile() && manager_.HasCmykProfile() && manager_.GetIntent() == 1;
    };
    enum : int { kAsBefore, kLost };
    constexpr int kUnlimited = 1 << 30;
    int used = 0;
    {
        // A first run without refusals counts the allocations. If 40 are made, the counter ends 40
        // below kUnlimited and used is 40. The number comes back as the child's code, so it is
        // capped at 200 and 255 is kept to mean that the settings were not restored.
        const vorn::test::TChildRun counted = vorn::test::RunRefusingInChild(
            kUnlimited, -1,
            [&] {
                cancel(kUnlimited, -1);
                used = kUnlimited - vorn::test::allocationsLeft;
            },
            [&](bool) { return asBefore() ? std::min(used, 200) : 255; });
        ASSERT_GE(counted.code, 0);
        ASSERT_NE(counted.code, 255) << "Cancel with memory to spare did not put the manager back";
        used = counted.code;
    }
    // A count of zero would leave the sweep below with no allocation to refuse, and it would pass
    // without testing anything.
    ASSERT_GT(used, 0);
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        vorn::test::TChildRunTally tally;
        // Each run allows one more allocation than the one before. The last, at equal to used,
        // lets all the counted ones through.
        for (int at = 0; at <= used; ++at) {
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                kUnlimited, -1, [&] { cancel(at, sweep.refusals); },
                [&](bool) { return asBefore() ? kAsBefore : kLost; });
            tally.Count(run);
            // A child that ended early is accepted and appears in the tally. The failure is a
            // child that lived on with the settings lost.
            EXPECT_NE(run.code, kLost) << "Cancel lost the profiles: "
                                       << vorn::test::RefusalPoint(sweep.what, at, used);
        }
        std::printf("colour management Cancel, %s: %d runs, %d as before, %d lost, %d ended the program\n",
                    sweep.what, tally.runs, tally[kAsBefore], tally[kLost], tally.ended);
    }
}

TEST_F(DialogCMSTest, ReopensWhereItWasClosed)
{
    {
        DialogCMS first;
        first.setTarget(target_);
        first.show();
        first.move(123, 77);
        first.hide();
    }
    // A separate dialog object, made after the first is destroyed, so the position must have been
    // kept outside the dialog itself.
    DialogCMS second;
    second.setTarget(target_);
    second.show();
    EXPECT_EQ(second.pos(), QPoint(123, 77));
    second.hide();
}

}  // namespace dialog_cms_test
