/*
 * Checks how RGB and CMYK profiles are offered, chosen, shown and loaded, using real ICC files
 * written with Little CMS. The fixture writes three profiles into a temporary directory and
 * registers them in a profile list, from which the widget fills its two combos. Choosing an entry
 * sets a path and a label, and applyTo carries the paths into a colour manager. The path is the
 * state that counts: a label can show "-----" while its path is still set.
 */
#include "ui/dialogs/widget_select_color_profile.h"

#include "engine/compose/colour_manager.h"
#include "engine/file/icc_profile_list.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>

namespace color_profile_choice_test {

// cmsWriteTag stores its own copy of the text, so the text object is freed here while the profile
// stays open for the caller.
void describe(cmsHPROFILE profile, const char* description)
{
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
}

// An sRGB profile, or a CMYK output profile without tables, under its own
// description.
QString writeProfile(const QString& path, bool cmyk, const char* description)
{
    cmsHPROFILE profile = nullptr;
    if (cmyk) {
        // A placeholder starts without a class or colour space, so these are set by hand. The CMYK
        // signature is what lets the file be told from an RGB profile, though it could not convert
        // colours.
        profile = cmsCreateProfilePlaceholder(nullptr);
        cmsSetProfileVersion(profile, 4.3);
        cmsSetDeviceClass(profile, cmsSigOutputClass);
        cmsSetColorSpace(profile, cmsSigCmykData);
        cmsSetPCS(profile, cmsSigLabData);
    } else {
        profile = cmsCreate_sRGBProfile();
    }
    describe(profile, description);
    // encodeName gives the file-system form of the path that the C function expects. A failed save
    // is recorded without returning, so the profile still gets closed.
    EXPECT_TRUE(cmsSaveProfileToFile(profile, QFile::encodeName(path).constData()));
    cmsCloseProfile(profile);
    return path;
}

// GoogleTest builds a new fixture for each test, so files and list entries do not carry over; the
// directory is deleted with its QTemporaryDir member.
class ColorProfileChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without its profiles.
        ASSERT_TRUE(dir.isValid());
        // 30 and 29 characters.
        addProfile("long.icc", false, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
        addProfile("short.icc", false, "abcdefghijklmnopqrstuvwxyz012");
        addProfile("press.icc", true, "Press CMYK");
    }
    void addProfile(const char* name, bool cmyk, const char* description)
    {
        list.AddFile(writeProfile(dir.filePath(name), cmyk, description).toStdWString());
    }
    QTemporaryDir dir;
    vorn::CIccProfileList list;
};

TEST_F(ColorProfileChoice, CombosOfferPromptNoneAndShortenedDescriptions)
{
    ASSERT_EQ(list.rgbPaths.size(), 2u);
    ASSERT_EQ(list.cmykPaths.size(), 1u);
    WidgetSelectColorProfile choice(&list);
    // Entry 0 is the prompt and entry 1 means no profile, so profiles begin at index 2, in the
    // order they were added.
    QComboBox* rgb = choice.rgbCombo();
    ASSERT_EQ(rgb->count(), 4);
    EXPECT_EQ(rgb->itemText(0), "[ Select the RGB Profile ]");
    EXPECT_EQ(rgb->itemText(1), "-----");
    // The dots appear from 30 characters on, though at exactly 30 nothing has been cut away; 29
    // characters are shown unchanged. The item data keeps the full description.
    EXPECT_EQ(rgb->itemText(2), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123...");
    EXPECT_EQ(rgb->itemData(2).toString(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_EQ(rgb->itemText(3), "abcdefghijklmnopqrstuvwxyz012");
    EXPECT_EQ(choice.cmykCombo()->itemText(0), "[ Select the CMYK Profile ]");
    EXPECT_EQ(choice.cmykCombo()->itemText(2), "Press CMYK");
    EXPECT_EQ(choice.rgbLabel()->text(), "-----");
    EXPECT_TRUE(choice.rgbLabel()->font().bold());

    // A null list is accepted and leaves just the prompt and the "-----" entry in both combos.
    WidgetSelectColorProfile none(nullptr);
    EXPECT_EQ(none.rgbCombo()->count(), 2);
    EXPECT_EQ(none.cmykCombo()->count(), 2);
    EXPECT_EQ(none.cmykLabel()->text(), "-----");
}

TEST_F(ColorProfileChoice, ChoosingSetsThePathAndLabelPromptKeepsItNoneClearsIt)
{
    WidgetSelectColorProfile choice(&list);
    QSignalSpy rgbChanged(&choice, &WidgetSelectColorProfile::selectionChangedRGB);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so it
    // is emitted by hand.
    auto pick = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    pick(choice.rgbCombo(), 2);
    EXPECT_EQ(choice.rgbPath, dir.filePath("long.icc"));
    EXPECT_EQ(choice.rgbLabel()->text(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123...");
    EXPECT_EQ(choice.rgbLabel()->toolTip(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_EQ(rgbChanged.count(), 1);

    // Picking the prompt is not a choice: path and label stay as they were.
    pick(choice.rgbCombo(), 0);
    EXPECT_EQ(choice.rgbPath, dir.filePath("long.icc"));
    EXPECT_EQ(choice.rgbLabel()->toolTip(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");

    pick(choice.cmykCombo(), 2);
    EXPECT_EQ(choice.cmykLabel()->text(), "Press CMYK");
    pick(choice.rgbCombo(), 1);
    EXPECT_TRUE(choice.rgbPath.isEmpty());
    EXPECT_EQ(choice.rgbLabel()->text(), "-----");
    // The RGB picks of 2, 0 and 1 each signal, even the prompt that changed nothing. The CMYK pick
    // in between adds none.
    EXPECT_EQ(rgbChanged.count(), 3);
    EXPECT_EQ(choice.cmykPath, dir.filePath("press.icc"));
}

TEST_F(ColorProfileChoice, RestoredPathsShowOnlyProfilesOfTheirOwnColourSpace)
{
    WidgetSelectColorProfile choice(&list);
    QFile junk(dir.filePath("junk.icc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a profile at all");
    junk.close();
    // Row by row: both paths right, both valid but swapped, then one missing file and one that is
    // no profile. The good row comes first, so the later "-----" must replace names already shown.
    const struct {
        QString rgb;
        QString cmyk;
        const char* rgbShown;
        const char* cmykShown;
    } cases[] = {
        {dir.filePath("short.icc"), dir.filePath("press.icc"), "abcdefghijklmnopqrstuvwxyz012", "Press CMYK"},
        {dir.filePath("press.icc"), dir.filePath("short.icc"), "-----", "-----"},
        {dir.filePath("gone.icc"), junk.fileName(), "-----", "-----"},
    };
    for (const auto& c : cases) {
        choice.rgbPath = c.rgb;
        choice.cmykPath = c.cmyk;
        // Assigning the public path fields does not touch the labels, so they are refreshed
        // explicitly.
        choice.updateLabels();
        EXPECT_EQ(choice.rgbLabel()->text(), c.rgbShown);
        EXPECT_EQ(choice.cmykLabel()->text(), c.cmykShown);
        EXPECT_EQ(choice.rgbPath, c.rgb); // the path stays set
    }
}

TEST_F(ColorProfileChoice, ApplyingLoadsTheFilesAndLeavesUnusableOnesOut)
{
    vorn::CColorManager manager;
    WidgetSelectColorProfile choice(&list);
    choice.rgbPath = dir.filePath("short.icc");
    choice.cmykPath = dir.filePath("press.icc");
    // Loads both files first, so the failing call below has held profiles to preserve.
    ASSERT_TRUE(choice.applyTo(manager));
    EXPECT_EQ(manager.GetRgbProfileName(), "abcdefghijklmnopqrstuvwxyz012");
    EXPECT_EQ(manager.GetCmykProfileName(), "Press CMYK");

    // A file that is gone, or no profile, keeps what the manager holds.
    QFile junk(dir.filePath("junk.icc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a profile at all");
    junk.close();
    choice.rgbPath = dir.filePath("gone.icc");
    choice.cmykPath = junk.fileName();
    EXPECT_FALSE(choice.applyTo(manager));
    EXPECT_EQ(manager.GetRgbProfileName(), "abcdefghijklmnopqrstuvwxyz012");
    EXPECT_EQ(manager.GetCmykProfileName(), "Press CMYK");

    // Empty paths change nothing and are no failure.
    choice.rgbPath.clear();
    choice.cmykPath.clear();
    EXPECT_TRUE(choice.applyTo(manager));
    // An empty path means leave alone, not remove: the RGB profile loaded earlier is still there.
    EXPECT_TRUE(manager.HasRgbProfile());
}

}  // namespace color_profile_choice_test
