// The grid settings dialog: the settings shown on opening and the current
// tab's values written back within their limits.
#include "ui/dialogs/dialog_grid.h"

#include "engine/document/engine_settings.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace dialog_grid_test {

// Drives the grid dialog without running it modally: a test fills a settings object, hands it over
// with showSettings, edits the page widgets and reads the object back after storeSettings. The tab
// that is current at the time of storing decides both gridUnit and which pair of sizes is written.
// The case tables pair typed text with the stored number, so limits and unreadable text go through
// the same path.
TEST(DialogGrid, OpensOnTheSettingsUnitWithTheirValues)
{
    vorn::CEngineSettings settings;
    settings.gridUnit = 0;
    settings.gridPixelX = 100;
    settings.gridPixelY = 80;
    settings.gridSub = 4;
    settings.gridCmX = 1.0;
    settings.gridCmY = 0.5;
    DialogGrid d;
    d.showSettings(settings);
    EXPECT_EQ(d.currentTab(), 0);
    EXPECT_EQ(d.pixelPage()->xEdit->text(), "100");
    EXPECT_EQ(d.pixelPage()->yEdit->text(), "80");
    EXPECT_EQ(d.pixelPage()->subdivisions->currentText(), "4");
    EXPECT_EQ(d.cmPage()->xEdit->text(), "1");
    EXPECT_EQ(d.cmPage()->yEdit->text(), "0.5");
    settings.gridUnit = 1;
    d.showSettings(settings);
    EXPECT_EQ(d.currentTab(), 1);
    // An index without a page is ignored, so the tab chosen by showSettings stays at 1.
    d.setCurrentTab(2);
    EXPECT_EQ(d.currentTab(), 1);
}

TEST(DialogGrid, PixelValuesAreKeptWithinFiveToAThousand)
{
    // Text that is no number ends at the lower limit, like a number below it: "abc" and "" both
    // store 5, while "5000" stops at 1000.
    const struct {
        const char* x;
        const char* y;
        int storedX;
        int storedY;
    } kCases[] = {{"3", "5000", 5, 1000}, {"abc", "", 5, 5}, {"64", "32", 64, 32}, {"-20", "1000", 5, 1000}};
    for (const auto& c : kCases) {
        vorn::CEngineSettings settings;
        settings.gridCmX = 2.5;
        DialogGrid d;
        d.showSettings(settings);
        d.setCurrentTab(0);
        d.pixelPage()->xEdit->setText(c.x);
        d.pixelPage()->yEdit->setText(c.y);
        // Index 9 is the tenth entry and stores 10.
        d.pixelPage()->subdivisions->setCurrentIndex(9);
        d.storeSettings(settings);
        EXPECT_EQ(settings.gridUnit, 0);
        EXPECT_EQ(settings.gridPixelX, c.storedX) << c.x;
        EXPECT_EQ(settings.gridPixelY, c.storedY) << c.y;
        EXPECT_EQ(settings.gridSub, 10);
        EXPECT_DOUBLE_EQ(settings.gridCmX, 2.5); // the other tab's values stay
    }
}

TEST(DialogGrid, CentimetreValuesAreKeptWithinATenthToAHundred)
{
    // "nan" has to end at 0.1 although it compares false with both limits; "inf" is taken as a
    // number and stops at 100.
    const struct {
        const char* x;
        const char* y;
        double storedX;
        double storedY;
    } kCases[] = {{"0.05", "250", 0.1, 100.0}, {"x", "nan", 0.1, 0.1}, {"2.54", "1", 2.54, 1.0}, {"inf", "-1", 100.0, 0.1}};
    for (const auto& c : kCases) {
        vorn::CEngineSettings settings;
        settings.gridUnit = 0;
        // A value set beforehand shows whether storing the centimetre tab leaves the pixel tab's
        // numbers alone.
        settings.gridPixelX = 64;
        DialogGrid d;
        d.showSettings(settings);
        d.setCurrentTab(1);
        d.cmPage()->xEdit->setText(c.x);
        d.cmPage()->yEdit->setText(c.y);
        d.storeSettings(settings);
        EXPECT_EQ(settings.gridUnit, 1);
        EXPECT_DOUBLE_EQ(settings.gridCmX, c.storedX) << c.x;
        EXPECT_DOUBLE_EQ(settings.gridCmY, c.storedY) << c.y;
        EXPECT_EQ(settings.gridPixelX, 64);
    }
}

} // namespace dialog_grid_test
