// Layer > Rotate Degree and Layer > Merge All through the real main window:
// the typed or dragged angle and the merge options reach the engine exactly
// as the same call made directly, as one undo step; Cancel and a zero angle
// change nothing; the merge dialog offers the background only where there is
// one, and reopens where the user left it.
#include "edit_dialogs_fixture.h"

#include "ui/dialogs/layer_rotate_merge_dialogs.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/merge_all_layers.h"
#include "engine/support/numeric.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>

namespace layer_rotate_merge_dialogs_test {

using edit_dialogs_fixture::EditDialogTest;

// Runs the rotate and merge commands through their dialogs and compares the outcome with the
// engine called directly. The comparing tests snapshot the pixels, let runCommand open the dialog
// and a callback fill it in and close it, snapshot the result, undo, make the equivalent engine
// call and undo again. The undo between the two routes is essential, because both must start from
// the same pixels. Other tests drag in a rotate dialog built without the menu, and check where the
// merge dialog opens.
class LayerRotateMergeTest : public EditDialogTest {
protected:
    // An off-centre block with a gradient, so any turn or resampling shows.
    void paintBlock(vorn::CMangaLayer& layer, vorn::TBpp32 base)
    {
        // Green is twice x (60 to 178) and blue is y (60 to 139), so both fit their eight bits and
        // never spill into a neighbour. The base supplies alpha; its low 16 bits must be clear.
        for (int y = 60; y < 140; ++y)
            for (int x = 30; x < 90; ++x)
                layer.store32.SetPixel(x, y, base | vorn::TBpp32(x * 2) << 8 | vorn::TBpp32(y));
    }

    // Every layer's kind and pixels, the whole document at once.
    std::vector<std::vector<vorn::TBpp32>> allLayers()
    {
        std::vector<std::vector<vorn::TBpp32>> out;
        const vorn::CMangaDocument& doc = document();
        for (int i = 0; i < doc.LayerCount(); ++i) {
            const vorn::CMangaLayer& layer = *doc.GetLayer(i);
            // The kind comes first, so a layer that isn't 32bpp is compared by kind alone. For the
            // others every third pixel in each direction is taken; layer properties such as alpha
            // are not part of the snapshot.
            std::vector<vorn::TBpp32> pixels{vorn::TBpp32(layer.kind)};
            if (layer.kind == vorn::kLayer32bpp)
                for (int y = 0; y < doc.height; y += 3)
                    for (int x = 0; x < doc.width; x += 3)
                        pixels.push_back(layer.store32.GetPixel(x, y));
            out.push_back(std::move(pixels));
        }
        return out;
    }

    static std::vector<vorn::TBpp32> displayPixels(const WidgetLayerRotate& view)
    {
        std::vector<vorn::TBpp32> pixels;
        const vorn::CImageView& image = view.display();
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                pixels.push_back(image.GetPixel(x, y));
        return pixels;
    }

    void drag(WidgetLayerRotate& view, const std::vector<QPoint>& path)
    {
        // The path must not be empty, as front() and back() are used. The moves are built by hand
        // so that they report the left button as held; the first repeats the press point and so
        // covers no distance.
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, path.front());
        for (const QPoint& p : path) {
            QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &move);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, path.back());
    }
};

TEST_F(LayerRotateMergeTest, TypedAngleTurnsThePreviewAndOkEqualsTheEngine)
{
    vorn::CMangaLayer& layer = *document().ActiveLayer();
    ASSERT_EQ(layer.kind, vorn::kLayer32bpp);
    paintBlock(layer, 0xff000000u);
    const auto before = layerPixels(*child);
    const int steps = appliedSteps();

    struct Case {
        const char* typed;
        double angle;
    };
    for (const Case& c : {Case{"45", 45.0}, Case{"-90", -90.0}, Case{"12.5", 12.5}}) {
        SCOPED_TRACE(c.typed);
        runCommand<DialogLayerRotate>(window->ui->action_LayerRotateDeg, [&](DialogLayerRotate& d) {
            const auto still = displayPixels(*d.rotateView);
            // The field opens with a 0 in it, and typed keys would be added to that text instead
            // of replacing it.
            d.angleEdit->clear();
            QTest::keyClicks(d.angleEdit, QString::fromLatin1(c.typed));
            EXPECT_DOUBLE_EQ(d.angle(), c.angle);
            EXPECT_NE(displayPixels(*d.rotateView), still) << "the preview did not turn";
            QTest::keyClicks(d.angleEdit, QStringLiteral("x"));
            EXPECT_DOUBLE_EQ(d.angle(), c.angle) << "text that is no number changed the angle";
            saveShot(d, QStringLiteral("dialog_layer_rotate"));
            d.accept();
        });
        // The count taken before the loop stays right for each angle, because every round undoes
        // both its dialog step and its direct step.
        EXPECT_EQ(appliedSteps(), steps + 1);
        const auto viaDialog = layerPixels(*child);
        EXPECT_NE(viaDialog, before);
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(layerPixels(*child), before);
        // Rotate is called on the layer itself here, so the step is recorded first; the undo at
        // the end of the round needs it to bring the old pixels back.
        history().RecordLayer(*document().ActiveLayer(), document().ActiveIndex(), "");
        // The dialog's positive degrees turn clockwise, and the engine takes radians of the
        // opposite sign: 45 becomes about -0.785.
        ASSERT_TRUE(document().ActiveLayer()->Rotate(-vorn::DegToRad(c.angle), true, nullptr));
        EXPECT_EQ(layerPixels(*child), viaDialog);
        window->ui->action_EditUndo->trigger();
        ASSERT_EQ(layerPixels(*child), before);
    }
}

TEST_F(LayerRotateMergeTest, ZeroAngleAndCancelChangeNothing)
{
    paintBlock(*document().ActiveLayer(), 0xff000000u);
    const auto before = layerPixels(*child);
    const int steps = appliedSteps();
    runCommand<DialogLayerRotate>(window->ui->action_LayerRotateDeg, [](DialogLayerRotate& d) {
        d.angleEdit->setText(QStringLiteral("30"));
        // setText() doesn't emit textEdited, which only typing does, so the slot is called
        // directly to make sure the 30 degrees arrive before the cancel.
        d.onRotate(QStringLiteral("30"));
        d.reject();
    });
    runCommand<DialogLayerRotate>(window->ui->action_LayerRotateDeg, [](DialogLayerRotate& d) {
        // The cancelled 30 must not carry over: the reopened dialog starts at 0, and accepting
        // that adds no undo step.
        EXPECT_EQ(d.angleEdit->text(), QStringLiteral("0"));
        d.accept();
    });
    EXPECT_EQ(layerPixels(*child), before);
    EXPECT_EQ(appliedSteps(), steps);
}

TEST_F(LayerRotateMergeTest, DraggingTurnsByTheShorterWayAndTheFieldShowsWholeDegrees)
{
    DialogLayerRotate dialog(document().ActiveLayer());
    dialog.show();
    WidgetLayerRotate& view = *dialog.rotateView;
    const QPoint c(view.display().width / 2, view.display().height / 2);
    std::vector<QPoint> quarter;
    for (int i = 0; i <= 9; ++i) {
        // Ten points, 10 degrees apart, on a circle of radius 80 around the image centre. Screen y
        // grows downwards, so a rising angle runs clockwise, from the right of the centre to
        // straight below it.
        const double a = vorn::DegToRad(10.0 * i);
        quarter.emplace_back(c.x() + int(std::lround(80 * std::cos(a))), c.y() + int(std::lround(80 * std::sin(a))));
    }
    drag(view, quarter);
    EXPECT_NEAR(dialog.angle(), 90.0, 1.0) << "a clockwise quarter drag";
    // The field rounds but angle() keeps the fraction, so 89.7 would show as 90.
    EXPECT_EQ(dialog.angleEdit->text(), QString::number(int(std::lround(dialog.angle()))));

    const double before = dialog.angle();
    // Seen from the centre, these points lie at about -172 and +172 degrees. Subtracting them
    // plainly gives some 345 degrees; the shorter way is about 15, which stays under the limit of
    // 30.
    drag(view, {c + QPoint(-60, -8), c + QPoint(-60, 8)});
    EXPECT_LT(std::abs(dialog.angle() - before), 30.0) << "crossing the leftward horizontal jumped a turn";

    DialogLayerRotate empty(nullptr);
    EXPECT_EQ(empty.rotateView->sizeHint(), QSize(21, 21));
}

TEST_F(LayerRotateMergeTest, MergeOptionsEqualTheEngineAndTheBackgroundIsOfferedOnlyWhenShown)
{
    struct Case {
        bool preserve;
        bool excludeText;
        bool flatten;
        bool solidBackground;
    };
    const Case cases[] = {
        {true, false, false, false},
        {false, true, false, true},
        {false, false, true, true},
        {true, true, true, true},
    };
    int added = -1;
    vorn::CMangaLayer* upper = document().AddLayer32(&added, false);
    ASSERT_NE(upper, nullptr);
    // Both blocks are partly transparent and the upper layer is at alpha 128, so the merged pixels
    // depend on the blending and on whether a background lies beneath.
    paintBlock(*document().GetLayer(0), 0x80000000u);
    paintBlock(*upper, 0xc0000000u);
    upper->alpha = 128;
    document().bgColor = 0xff3366ccu;
    const auto before = allLayers();

    for (const Case& c : cases) {
        // Packs the four options into one number for the failure message: the second case gives 4
        // + 1 = 5.
        SCOPED_TRACE(c.preserve * 8 + c.excludeText * 4 + c.flatten * 2 + c.solidBackground);
        // Set anew for each case, since flattening turns checkerBG to 1. A value of 0 stands for
        // the solid background.
        document().checkerBG = c.solidBackground ? 0 : 1;
        document().bgColor = 0xff3366ccu;
        const int steps = appliedSteps();
        runCommand<DialogLayerMerge>(window->ui->action_LayerMergeAll, [&](DialogLayerMerge& d) {
            // These defaults must hold even after the previous case accepted other choices, so
            // merge options don't carry over between openings.
            EXPECT_TRUE(d.preserveCheck->isChecked());
            EXPECT_FALSE(d.excludeTextCheck->isChecked());
            EXPECT_EQ(d.flattenCheck->isEnabled(), c.solidBackground);
            d.flattenCheck->setChecked(true);
            d.preserveCheck->setChecked(c.preserve);
            d.excludeTextCheck->setChecked(c.excludeText);
            if (!c.flatten)
                d.flattenCheck->setChecked(false);
            d.reject();
        });
        EXPECT_EQ(appliedSteps(), steps);
        EXPECT_EQ(allLayers(), before) << "Cancel merged";

        runCommand<DialogLayerMerge>(window->ui->action_LayerMergeAll, [&](DialogLayerMerge& d) {
            d.preserveCheck->setChecked(c.preserve);
            d.excludeTextCheck->setChecked(c.excludeText);
            if (d.flattenCheck->isEnabled())
                d.flattenCheck->setChecked(c.flatten);
            EXPECT_FALSE(d.flattenCheck->isChecked() && !c.solidBackground);
            d.accept();
        });
        EXPECT_EQ(appliedSteps(), steps + 1);
        const auto viaDialog = allLayers();
        const bool flattened = c.flatten && c.solidBackground;
        // Flattening uses up the solid background: the last two cases end with 1, the second keeps
        // its 0 and the first its 1.
        EXPECT_EQ(document().checkerBG, flattened ? 1 : (c.solidBackground ? 0 : 1));
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(allLayers(), before);

        vorn::TFlattenOptions options;
        // Without flattening the background is 0, fully transparent, so the merged layer keeps its
        // own transparency.
        options.composite.background = flattened ? 0xff3366ccu : 0;
        options.cropType = vorn::kCropCanvas;
        options.preserveUnmerged = c.preserve;
        options.composite.excludeText = c.excludeText;
        ASSERT_TRUE(vorn::MergeAllLayers(document(), &history(), options));
        EXPECT_EQ(allLayers(), viaDialog);
        window->ui->action_EditUndo->trigger();
        document().checkerBG = c.solidBackground ? 0 : 1;
    }
}

TEST_F(LayerRotateMergeTest, MergeDialogReopensWhereLeftOrAtTheWindowCentre)
{
    int added = -1;
    ASSERT_NE(document().AddLayer32(&added, false), nullptr);
    QPoint moved;
    runCommand<DialogLayerMerge>(window->ui->action_LayerMergeAll, [&](DialogLayerMerge& d) {
        saveShot(d, QStringLiteral("dialog_layer_merge"));
        moved = d.pos() + QPoint(31, 17);
        d.move(moved);
        d.reject();
    });
    runCommand<DialogLayerMerge>(window->ui->action_LayerMergeAll, [&](DialogLayerMerge& d) {
        EXPECT_EQ(d.pos(), moved);
        // A dialog left at (0, 0) counts as having no remembered place, so the third opening falls
        // back to the window.
        d.move(0, 0);
        d.reject();
    });
    runCommand<DialogLayerMerge>(window->ui->action_LayerMergeAll, [&](DialogLayerMerge& d) {
        // The dialog's top left corner, not its middle, lands on the window's centre. geometry()
        // leaves out the window frame, unlike the pos() compared above.
        EXPECT_EQ(d.geometry().topLeft(), window->geometry().center()) << "a dialog left at (0, 0) comes back there";
        d.reject();
    });
}

} // namespace layer_rotate_merge_dialogs_test
