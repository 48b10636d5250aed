// Percent labels, the help-button flag, high-resolution image variants and
// scaled icons.
#include "app/interface_utils.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace interface_utils_test {

// Exercises the interface helpers on real widgets and on real PNG files in temporary folders. This
// function makes those files: a plain red image of the given pixel size, with false returned when
// saving fails. The variant test depends only on which files exist, so it adds them one by one
// between lookups, and the order of its steps matters. The icon test depends on the pixel sizes,
// and its later part reuses a file written by its loop.
bool writeImage(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image.save(path, "PNG");
}

TEST(InterfaceUtils_Percent, Labels)
{
    EXPECT_EQ(percentText(42), QStringLiteral("42 %"));
    EXPECT_EQ(percentText(-3), QStringLiteral("-3 %"));
    // The expected values fit 255 as the whole, rounded to the nearest percent: 1 is 0.39 and
    // gives 0, 2 is 0.78 and gives 1. The last value times 100 does not fit in 32 bits, so it
    // catches an overflow in the calculation.
    const std::pair<int, const char*> alpha[] = {{0, "0 %"}, {1, "0 %"}, {2, "1 %"}, {64, "25 %"},
                                                 {128, "50 %"}, {255, "100 %"},
                                                 {2000000000, "784313725 %"}};
    for (const auto& [value, text] : alpha)
        EXPECT_EQ(alphaPercentText(value), QLatin1String(text)) << value;
}

TEST(InterfaceUtils_Dialog, RemovingTheHelpButtonKeepsOtherFlags)
{
    QDialog dialog;
    // Other flags are set beside the help button's, so that clearing too much would show.
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    const Qt::WindowFlags before = dialog.windowFlags();
    removeContextHelpButton(&dialog);
    EXPECT_EQ(dialog.windowFlags(), before & ~Qt::WindowContextHelpButtonHint);
    // A null dialog must be accepted without a crash.
    removeContextHelpButton(nullptr);
    EXPECT_EQ(uiPixelRatio(&dialog, 5), 1.0);
}

TEST(InterfaceUtils_Images, VariantPathStopsAtTheFirstMissingRatio)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(writeImage(base, 4, 4));
    EXPECT_EQ(pixelRatioImagePath(base, 3.0), base);
    ASSERT_TRUE(writeImage(dir.filePath(QStringLiteral("icon@3x.png")), 4, 4));
    EXPECT_EQ(pixelRatioImagePath(base, 3.0), base); // the 2x variant is missing
    ASSERT_TRUE(writeImage(dir.filePath(QStringLiteral("icon@2x.png")), 4, 4));
    EXPECT_EQ(pixelRatioImagePath(base, 3.0), dir.filePath(QStringLiteral("icon@3x.png")));
    // A fractional ratio goes up to the next whole variant: 1.5 takes the 2x file.
    EXPECT_EQ(pixelRatioImagePath(base, 1.5), dir.filePath(QStringLiteral("icon@2x.png")));
    EXPECT_EQ(pixelRatioImagePath(base, 1.0), base);
    // Two dots: the part before the first and after the last one.
    const QString dotted = dir.filePath(QStringLiteral("tool.dark.png"));
    // No file is written at the dotted path itself, so the variant is found without its base
    // image.
    ASSERT_TRUE(writeImage(dir.filePath(QStringLiteral("tool@2x.png")), 4, 4));
    EXPECT_EQ(pixelRatioImagePath(dotted, 2.0), dir.filePath(QStringLiteral("tool@2x.png")));
}

TEST(InterfaceUtils_Icons, SmallImagesAreScaledUpToTheSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int width, height;
        QSize expected;
    };
    // An image with both sides at least 18 keeps its size. One with a shorter side is fitted into
    // the 18 pixel square with its proportions kept: 32 x 16 becomes 18 wide and 16 * 18 / 32 = 9
    // high.
    const Case cases[] = {{16, 16, QSize(18, 18)}, {32, 32, QSize(32, 32)}, {32, 16, QSize(18, 9)}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("i%1x%2.png").arg(c.width).arg(c.height));
        ASSERT_TRUE(writeImage(path, c.width, c.height));
        QToolBar bar;
        QToolButton button;
        button.setToolTip(QStringLiteral("kept"));
        // The empty tip text must leave the button's existing tool tip alone.
        setScaledIcon(&button, &bar, path, QString(), QString(), 18);
        ASSERT_FALSE(button.icon().isNull());
        // If the icon had no sizes, value(0) would give an invalid size and the comparison would
        // fail instead of crashing.
        EXPECT_EQ(button.icon().availableSizes().value(0), c.expected) << c.width << "x" << c.height;
        EXPECT_EQ(bar.iconSize(), QSize(18, 18));
        EXPECT_EQ(button.toolTip(), QStringLiteral("kept"));
    }
    QAction action(nullptr);
    QToolButton container;
    // The container may be a tool button as well as a tool bar; both take the icon size.
    setScaledIcon(&action, &container, dir.filePath(QStringLiteral("i16x16.png")), QStringLiteral("Tip"),
                  QStringLiteral("Text"), 18);
    EXPECT_FALSE(action.icon().isNull());
    EXPECT_EQ(action.toolTip(), QStringLiteral("Tip"));
    EXPECT_EQ(action.statusTip(), QStringLiteral("Tip"));
    EXPECT_EQ(action.text(), QStringLiteral("Text"));
    EXPECT_EQ(container.iconSize(), QSize(18, 18));

    QAction untouched(nullptr);
    // Without an image nothing is applied, not even the tip that was passed.
    setScaledIcon(&untouched, &container, dir.filePath(QStringLiteral("missing.png")), QStringLiteral("Tip"),
                  QString(), 18);
    EXPECT_TRUE(untouched.icon().isNull());
    EXPECT_TRUE(untouched.statusTip().isEmpty());
    // A null target must be ignored, even though the image exists.
    setScaledIcon(nullptr, &container, dir.filePath(QStringLiteral("i16x16.png")), QString(), QString(), 18);
}

}  // namespace interface_utils_test
