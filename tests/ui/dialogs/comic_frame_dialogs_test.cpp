// Layer > Add Koma, Material Divide and Material Property through the real
// main window: frames land where the page or its guide says, division gives
// the asked columns and rows, the property dialog changes only the frame it
// edits as one undo step, and Cancel leaves everything as it was.
#include "edit_dialogs_fixture.h"

#include "ui/dialogs/comic_frame_dialogs.h"
#include "ui/panels/widget_color.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_item.h"
#include "engine/support/units.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <tuple>

namespace comic_frame_dialogs_test {

using edit_dialogs_fixture::EditDialogTest;

class ComicFrameDialogsTest : public EditDialogTest {
protected:
    // Looks up the active layer on each call, so the list is current after an undo. It needs an
    // active layer, as the pointer is not checked.
    vorn::CMangaMaterialList& frames() { return document().ActiveLayer()->materials; }

    // Left, top, right, bottom of frame i.
    std::tuple<int, int, int, int> box(int i)
    {
        // A frame's corners may be stored in either order, so they are sorted into left, top,
        // right and bottom before comparing.
        const vorn::TMaterialState& s = frames().Get(i)->state;
        return {int(std::min(s.x0, s.x1)), int(std::min(s.y0, s.y1)), int(std::max(s.x0, s.x1)),
                int(std::max(s.y0, s.y1))};
    }

    // Adds frames through the menu command and its dialog. A negative position leaves the combo at
    // its opening choice. The line width is set each time because the dialog otherwise opens with
    // the last one used.
    void addFrames(int lineWidth, int position = -1)
    {
        runCommand<DialogMaterialKoma>(window->ui->action_LayerAddKoma, [&](DialogMaterialKoma& d) {
            d.setLineWidth(lineWidth);
            if (position >= 0)
                d.positionCombo->setCurrentIndex(position);
            d.accept();
        });
    }
};

TEST(ComicFrameMillimetres, WidthsShowWithAtMostTwoDecimals)
{
    struct Case {
        int pixels;
        int dpi;
        const char* text;
    };
    // The width is pixels * 25.4 / dpi: 10 at 600 gives 0.423, shown as 0.42, and 6000 gives 254
    // with no trailing zeros. A resolution of 0 shows 0 mm instead of dividing by it.
    for (const Case& c : {Case{10, 600, "0.42 mm"}, Case{1, 72, "0.35 mm"}, Case{1, 600, "0.04 mm"},
                          Case{30, 600, "1.27 mm"}, Case{6000, 600, "254 mm"}, Case{5, 0, "0 mm"}}) {
        EXPECT_EQ(frameWidthInMillimetres(c.pixels, c.dpi), QString::fromLatin1(c.text)) << c.pixels << " @" << c.dpi;
    }
}

TEST_F(ComicFrameDialogsTest, AddFramesOnTheBarePageAndOnAGuideSpreadRememberingTheWidth)
{
    const int steps = appliedSteps();
    runCommand<DialogMaterialKoma>(window->ui->action_LayerAddKoma, [&](DialogMaterialKoma& d) {
        EXPECT_EQ(d.lineWidth(), 10) << "the first opening does not show the stored width";
        EXPECT_FALSE(d.positionCombo->isEnabled()) << "the guide's frames offered without a guide";
        EXPECT_EQ(d.position(), kKomaUnspecified);
        saveShot(d, QStringLiteral("dialog_material_koma"));
        d.reject();
    });
    // Cancelling the dialog adds no frame and no undo step.
    EXPECT_EQ(frames().Count(), 0);
    EXPECT_EQ(appliedSteps(), steps);

    addFrames(7);
    ASSERT_EQ(frames().Count(), 1);
    EXPECT_EQ(newestUndoName(), "Add Material (Koma)");
    const int w = document().width;
    const int h = document().height;
    // One thirtieth of the width is the margin on all four sides, top and bottom included.
    const int m = w / 30;
    EXPECT_EQ(box(0), std::make_tuple(m, m, w - m, h - m));
    EXPECT_EQ(frames().Get(0)->state.fw, 7);

    // A spread guide of two 4 cm pages with a 1 cm spine, its inner frames
    // 3 x 5 cm; the 72 dpi page holds both.
    vorn::TComicGuide& guide = document().comicGuide;
    // These values differ from one another, so swapping inner, outer or spine sizes would move the
    // expected boxes.
    guide.visible = guide.enabled = guide.spread = true;
    guide.outerWidth = 4.0;
    guide.outerHeight = 6.0;
    guide.innerWidth = 3.0;
    guide.innerHeight = 5.0;
    guide.spineWidth = 1.0;
    runCommand<DialogMaterialKoma>(window->ui->action_LayerAddKoma, [&](DialogMaterialKoma& d) {
        EXPECT_EQ(d.lineWidth(), 7) << "the last width was not remembered";
        EXPECT_TRUE(d.positionCombo->isEnabled());
        // With a guide present the dialog opens on its inner frames, so accepting without touching
        // the combo uses them.
        EXPECT_EQ(d.position(), kKomaInner);
        d.accept();
    });
    // One accept adds a frame on each page of the spread, making three with the earlier one.
    ASSERT_EQ(frames().Count(), 3);
    const int dpi = document().GetResolution();
    const int fw = vorn::CmToPixel(3.0, dpi), fh = vorn::CmToPixel(5.0, dpi);
    const int o = vorn::CmToPixel(4.0, dpi), p = vorn::CmToPixel(1.0, dpi);
    // The left page's centre lies half the spine plus half a page, 0.5 + 2 = 2.5 cm, left of the
    // middle, and its frame starts 1.5 cm further out, at 4 cm. The right frame starts one page
    // plus the spine, 5 cm, after the left one. Each half is an integer division of its own, so
    // merging them could shift the result by a pixel.
    const int left = w / 2 - o / 2 - fw / 2 - p / 2;
    const int top = h / 2 - fh / 2;
    EXPECT_EQ(box(1), std::make_tuple(left, top, left + fw, top + fh));
    EXPECT_EQ(box(2), std::make_tuple(left + o + p, top, left + o + p + fw, top + fh));
    // The width is kept in the window's options, which outlive a single dialog.
    EXPECT_EQ(window->options.frameWidth, 7);
}

TEST_F(ComicFrameDialogsTest, DivideGivesColumnsAndRowsAndOneByOneDoesNothing)
{
    addFrames(4);
    ASSERT_EQ(frames().Count(), 1);
    // A copy taken before dividing, as the original frame's box is needed once three frames have
    // replaced it.
    const auto whole = box(0);
    const int steps = appliedSteps();

    // The dialog opens at 2 x 2, so 1 x 1 has to be set explicitly to reach the case that leaves
    // the frame whole.
    runCommand<DialogMaterialDivide>(window->ui->action_LayerMaterialDivide, [](DialogMaterialDivide& d) {
        EXPECT_EQ(d.columns(), 2);
        EXPECT_EQ(d.rows(), 2);
        d.columnsSpin->setValue(1);
        d.rowsSpin->setValue(1);
        d.accept();
    });
    EXPECT_EQ(frames().Count(), 1);
    EXPECT_EQ(appliedSteps(), steps) << "1 x 1 recorded a step";

    runCommand<DialogMaterialDivide>(window->ui->action_LayerMaterialDivide, [](DialogMaterialDivide& d) {
        d.columnsSpin->setValue(3);
        d.rowsSpin->setValue(1);
        d.accept();
    });
    ASSERT_EQ(frames().Count(), 3) << "3 columns by 1 row";
    EXPECT_EQ(appliedSteps(), steps + 1);
    std::vector<int> lefts;
    for (int i = 0; i < 3; ++i) {
        const auto [l, t, r, b] = box(i);
        EXPECT_EQ(t, std::get<1>(whole)) << "a column does not span the whole height";
        EXPECT_EQ(b, std::get<3>(whole));
        lefts.push_back(l);
    }
    // Sorted because the order of the new frames in the list is not part of what is checked, just
    // that their left edges differ and begin at the old one.
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts.front(), std::get<0>(whole));
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);

    // A single undo brings back the one undivided frame, so the division is one step however many
    // frames it makes.
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(frames().Count(), 1);

    DialogMaterialDivide limits;
    // Both spin boxes clamp to 1 to 20: 0 becomes 1 and 21 becomes 20.
    for (QSpinBox* spin : {limits.columnsSpin, limits.rowsSpin}) {
        spin->setValue(0);
        EXPECT_EQ(spin->value(), 1);
        spin->setValue(21);
        EXPECT_EQ(spin->value(), 20);
    }
}

TEST_F(ComicFrameDialogsTest, PropertyEditsOnlyTheFrameAsOneStepAndCancelWritesNowhere)
{
    addFrames(4);
    ASSERT_EQ(frames().Count(), 1);
    vorn::CMangaLayer& layer = *document().ActiveLayer();
    // The colours are copied while layer is a reference, so later comparisons set the live layer
    // against its state before the dialog.
    const vorn::TBpp32 layerColour = layer.color;
    const vorn::TBpp32 frameColour = frames().Get(0)->state.color;
    const int steps = appliedSteps();
    // Any point in the picker will do provided it gives a colour other than the frame's own, which
    // is checked after the second dialog.
    const QPoint spot(30, 40);

    runCommand<DialogMaterialProp>(window->ui->action_LayerMaterialProperty, [&](DialogMaterialProp& d) {
        EXPECT_EQ(d.lineWidth(), 4);
        // The dialog reports an opaque colour, so the frame's alpha byte is set to 0xff before
        // comparing.
        EXPECT_EQ(d.color(), frameColour | 0xff000000u) << "the picker does not start on the frame's colour";
        saveShot(d, QStringLiteral("dialog_material_prop"));
        QTest::mousePress(d.picker, Qt::LeftButton, Qt::NoModifier, spot);
        QTest::mouseRelease(d.picker, Qt::LeftButton, Qt::NoModifier, spot);
        // Checked while the dialog is still open, since a write into the layer during picking
        // could be undone again by the time it closes.
        EXPECT_EQ(layer.color, layerColour) << "picking wrote into the layer";
        // Width and colour have both been changed before rejecting, so Cancel has two edits to
        // discard.
        d.widthSpin->setValue(12);
        d.reject();
    });
    EXPECT_EQ(appliedSteps(), steps);
    EXPECT_EQ(frames().Get(0)->state.fw, 4);
    EXPECT_EQ(frames().Get(0)->state.color, frameColour);
    EXPECT_EQ(layer.color, layerColour);

    vorn::TBpp32 picked = 0;
    runCommand<DialogMaterialProp>(window->ui->action_LayerMaterialProperty, [&](DialogMaterialProp& d) {
        QTest::mousePress(d.picker, Qt::LeftButton, Qt::NoModifier, spot);
        QTest::mouseRelease(d.picker, Qt::LeftButton, Qt::NoModifier, spot);
        // Read inside the callback, while the dialog is still there to ask.
        picked = d.color();
        d.widthSpin->setValue(12);
        d.accept();
    });
    EXPECT_NE(picked, frameColour);
    // Colour and width changed together count as one step, so the single undo below has to restore
    // both.
    EXPECT_EQ(appliedSteps(), steps + 1);
    EXPECT_EQ(frames().Get(0)->state.fw, 12);
    EXPECT_EQ(frames().Get(0)->state.color, picked);
    EXPECT_EQ(layer.color, layerColour);
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(frames().Get(0)->state.fw, 4);
    EXPECT_EQ(frames().Get(0)->state.color, frameColour);
}

} // namespace comic_frame_dialogs_test
