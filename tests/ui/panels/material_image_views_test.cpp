// The image views of the material panel: the checkerboard composition, the
// preview fitted or tiled and centred in the widget, the debounced resize
// that re-prepares only when both sides moved by ten pixels, and the drag
// a left press on a previewed material starts.
#include "ui/panels/material_item_preview.h"

#include "engine/file/material_library.h"
#include "ui/kit/material_item_model.h"
#include "support/timer_steps.h"

#include <QDrag>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace material_image_views_test {

// One flat opaque colour, so scaling the tone cannot change a pixel and the fitted area can be
// compared exactly; it differs from both checker colours, which makes the edges of the picture
// testable.
constexpr QRgb kToneColour = 0xFF2050A0u;

QRgb Checker(int x, int y)
{
    // Squares of 4 pixels, repeating after 8: (0,0) and (4,4) have both halves equal and are grey,
    // (4,0) has them unequal and is white.
    return ((x & 7) < 4) == ((y & 7) < 4) ? 0xFFF0F0F0u : 0xFFFFFFFFu;
}

// A colour that differs in every pixel of a w x h picture, so a misplaced
// copy shows.
QRgb Marked(int x, int y)
{
    // In a 64 x 64 tile red alone tells the columns apart, since x * 3 stays at or below 189.
    // Green wraps at y = 40 (40 * 5 % 200 is 0, as for y = 0), and there blue, 40 steps further
    // on, keeps the two rows apart.
    return qRgba(40 + x * 3 % 200, 30 + y * 5 % 200, (x + y) % 256, 255);
}

// Each test gets its own library in a temporary folder, so rows and files of one test cannot reach
// another.
class MaterialImageViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        model = std::make_unique<MaterialItemModel>(dir.path() + "/");
        model->load();
    }

    MaterialItem* add(int kind, const QImage& picture, const QString& name)
    {
        const QString path = dir.filePath(name);
        // An EXPECT, because the ASSERT macros return without a value and this helper has to
        // return the item.
        EXPECT_TRUE(picture.save(path, "PNG"));
        // Kinds count from 1 and the top rows from 0, so kind 2 goes under row 1.
        return model->addMaterialFile(model->index(kind - 1, 0), path, name);
    }

    // A tone of 512 x 256: its stored preview is 256 x 128.
    MaterialItem* addTone()
    {
        QImage tone(512, 256, QImage::Format_ARGB32);
        tone.fill(kToneColour);
        return add(2, tone, "tone.png");
    }

    MaterialItem* addTile()
    {
        QImage tile(64, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                tile.setPixel(x, y, Marked(x, y));
        return add(1, tile, "tile.png");
    }

    // The preview shown at a size, its first rebuild done.
    void show(QSize size)
    {
        preview.resize(size);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    }

    // The preview shown at a size with a material chosen in it.
    void showItem(MaterialItem* item, QSize size)
    {
        // A failed add stops here, before the item is dereferenced for its index.
        ASSERT_NE(item, nullptr);
        // A fatal failure inside show() leaves just show(), so it has to be checked for here to
        // stop this helper too.
        ASSERT_NO_FATAL_FAILURE(show(size));
        preview.setMaterialItem(item->index());
    }

    // Waits for one tick of the resize timer after the resize.
    void resizeAndSettle(QSize size)
    {
        preview.resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview.size() == size; }));
        EXPECT_TRUE(test_support::waitForTimerSteps(preview, 1));
    }

    QRgb shown(int x, int y) const
    {
        // Reads the composed picture, not a screen grab, so colours compare exactly; x and y must
        // lie inside the display.
        return preview.display().Image()->pixel(x, y);
    }

    QTemporaryDir dir;
    std::unique_ptr<MaterialItemModel> model;
    // Declared last and so destroyed first, while the model it points into and the folder with the
    // files still exist.
    MaterialItemPreview preview;
};

TEST_F(MaterialImageViews, AnEmptyViewShowsTheCheckerboardExactly)
{
    // Neither side is a multiple of 4, so the squares cut off at the right and bottom edges are
    // compared as well.
    ASSERT_NO_FATAL_FAILURE(show(QSize(37, 21)));
    ASSERT_EQ(preview.display().width, 37);
    ASSERT_EQ(preview.display().height, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(shown(x, y), Checker(x, y)) << x << "," << y;
    EXPECT_TRUE(preview.placement().IsNull());
}

TEST_F(MaterialImageViews, AToneIsFittedAndCentred)
{
    MaterialItem* tone = addTone();
    ASSERT_NO_FATAL_FAILURE(showItem(tone, QSize(300, 200)));
    EXPECT_EQ(preview.item(), tone);
    // The 256 x 128 preview grows by the smaller of 300 / 256 and 200 / 128, giving 300 x 150; the
    // 50 rows left over are split into 25 above and 25 below.
    EXPECT_EQ(preview.placement(), vorn::TRect(0, 25, 300, 150));
    EXPECT_EQ(preview.prepared().width, 300);
    EXPECT_EQ(preview.prepared().height, 150);
    EXPECT_EQ(shown(150, 24), Checker(150, 24));
    EXPECT_EQ(shown(0, 25), kToneColour);
    EXPECT_EQ(shown(299, 174), kToneColour);
    EXPECT_EQ(shown(299, 175), Checker(299, 175));
}

TEST_F(MaterialImageViews, ATileRepeatsFromTheTopLeftCorner)
{
    MaterialItem* tile = addTile();
    ASSERT_NO_FATAL_FAILURE(showItem(tile, QSize(300, 200)));
    EXPECT_EQ(preview.placement(), vorn::TRect(0, 0, 300, 200));
    // Steps of 7 and 11 share no factor with 64, so the samples fall at differing offsets within
    // the repeated copies.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 11)
            ASSERT_EQ(shown(x, y), Marked(x % 64, y % 64)) << x << "," << y;
}

TEST_F(MaterialImageViews, AResizePreparesAgainOnlyWhenBothSidesMovedByTenPixels)
{
    MaterialItem* tone = addTone();
    ASSERT_NO_FATAL_FAILURE(showItem(tone, QSize(300, 200)));

    // Wider only: the 300 x 150 picture stays and moves to the middle.
    resizeAndSettle(QSize(340, 200));
    // The display follows the new size although the prepared picture does not: the height has not
    // moved, so the width's 40 pixels are not enough.
    EXPECT_EQ(preview.display().width, 340);
    EXPECT_EQ(preview.prepared().width, 300);
    EXPECT_EQ(preview.placement(), vorn::TRect(20, 25, 300, 150));
    EXPECT_EQ(shown(19, 100), Checker(19, 100));
    EXPECT_EQ(shown(20, 100), kToneColour);

    // Both sides: fitted again to 340 x 240.
    resizeAndSettle(QSize(340, 240));
    // The width did not change in this second resize, so the moves count from the size last
    // prepared for: 300 to 340 and 200 to 240. The fit is 340 x 170, with (240 - 170) / 2 = 35
    // rows above.
    EXPECT_EQ(preview.placement(), vorn::TRect(0, 35, 340, 170));
    EXPECT_EQ(shown(0, 35), kToneColour);
    EXPECT_EQ(shown(170, 34), Checker(170, 34));
}

TEST_F(MaterialImageViews, AFolderOrAMissingPreviewClearsToTheCheckerboard)
{
    MaterialItem* tone = addTone();
    MaterialItem* folder = model->addFolder(model->index(1, 0));
    ASSERT_TRUE(tone && folder);
    ASSERT_NO_FATAL_FAILURE(show(QSize(120, 80)));

    struct Case {
        const char* what;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {"a folder", [&] { preview.setMaterialItem(folder->index()); }},
        {"an invalid index", [&] { preview.setMaterialItem(QModelIndex()); }},
        {"a missing preview file", [&] {
             // Has to be the last case, because it deletes the file that the other rounds need to
             // show the tone.
             ASSERT_TRUE(QFile::remove(tone->previewFilePath(model->settingsFolder())));
             preview.setMaterialItem(tone->index());
         }},
    };
    for (const Case& c : cases) {
        // The tone is chosen again in each round, so there is a picture for the case to clear.
        preview.setMaterialItem(tone->index());
        c.choose();
        EXPECT_TRUE(preview.placement().IsNull()) << c.what;
        for (int y = 0; y < 80; y += 9)
            for (int x = 0; x < 120; x += 13)
                ASSERT_EQ(shown(x, y), Checker(x, y)) << c.what << " " << x << "," << y;
    }
    // A folder is shown as nothing, and nothing drags out of it.
    preview.setMaterialItem(folder->index());
    EXPECT_EQ(preview.item(), nullptr);
    QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    EXPECT_EQ(preview.findChild<QDrag*>(), nullptr);
}

TEST_F(MaterialImageViews, OnlyALeftPressOnAMaterialDragsItsRecord)
{
    MaterialItem* tile = addTile();
    ASSERT_NO_FATAL_FAILURE(showItem(tile, QSize(120, 80)));

    // The right press comes first, while no drag exists yet; a drag found after the left press can
    // then only be from that press.
    QTest::mousePress(&preview, Qt::RightButton, Qt::NoModifier, QPoint(60, 40));
    EXPECT_EQ(preview.findChild<QDrag*>(), nullptr);

    QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    const QDrag* drag = preview.findChild<QDrag*>();
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->mimeData(), nullptr);
    const QByteArray bytes = drag->mimeData()->data(MaterialItemModel::materialMimeType);
    EXPECT_EQ(bytes, tile->toByteArray());
    MaterialItem dropped;
    // Reads the record back as a receiver of the drop would, to show that the bytes alone carry
    // the file name and kind.
    ASSERT_TRUE(dropped.fromByteArray(bytes));
    EXPECT_EQ(dropped.fileName(), tile->fileName());
    EXPECT_EQ(dropped.kind(), 1);
    EXPECT_EQ(drag->pixmap().size(), QSize(104, 48));
}

TEST_F(MaterialImageViews, ARemovedMaterialLeavesNoDanglingPreview)
{
    MaterialItem* tone = addTone();
    ASSERT_NO_FATAL_FAILURE(showItem(tone, QSize(120, 80)));
    ASSERT_EQ(preview.item(), tone);
    // Removing the row deletes the item, so tone must not be used after this; the preview has to
    // have dropped its own reference by itself.
    model->removeRows(tone->row(), 1, tone->parent()->index());
    EXPECT_EQ(preview.item(), nullptr);
    // A press now must cope with having no item, not just report none.
    QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    EXPECT_EQ(preview.findChild<QDrag*>(), nullptr);
}

} // namespace material_image_views_test
