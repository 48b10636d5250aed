// The free transform, the mesh transform and the move tool through the real
// main window and canvas window: Select > Transform lifts the layer and
// shows the bar, drags on the handles (with Ctrl for free corners) change
// what floats, Enter or OK commits one undo step whose pixels are the ones
// shown, Escape or Cancel leaves the layer as it was; the move tool moves a
// layer by the dragged amount in one step.
#include "canvas_window_fixture.h"

#include "engine/edit/free_transform.h"
#include "engine/history/manga_history.h"
#include "engine/view/display_compositor.h"
#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "tests/support/artifacts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace transform_end_to_end_test {

using canvas_window_fixture::CanvasWindowTest;

// Helpers shared by the tests below. Each test opens a painted canvas, starts a tool or a
// transform through the window, then acts by pointer, key or bar and checks three things: whether
// something still floats, the history count and the pixels.
class TransformEndToEndTest : public CanvasWindowTest {
protected:
    // Gives a new canvas with one opaque block from a third to half of its width and height, or
    // null when no canvas was made, so callers must assert on the result before using it.
    WidgetChild* openPainted()
    {
        window->showMaximized();
        (void)QTest::qWaitForWindowExposed(window.get());
        WidgetChild* child = newCanvas(5, QStringLiteral("72")); // A6 at 72 dpi
        if (!child)
            return nullptr;
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        const int w = child->document()->width, h = child->document()->height;
        // The colour changes with x and y, so a shifted or scaled block differs from the one
        // painted. Products above 255 spill into the next channel: at x = 100, y = 140, 300 leaves
        // 0x2c in red and its carry lands in the alpha, already full, while 280 leaves 0x18 in
        // green and sets red's lowest bit, giving 0xff2d1855. The block stays opaque whatever the
        // page size.
        for (int y = h / 3; y < h / 2; ++y)
            for (int x = w / 3; x < w / 2; ++x)
                layer.store32.SetPixel(x, y, 0xff000000u | (x * 3u << 16) | (y * 2u << 8) | 0x55);
        // The pixels went straight into store32, so the levels are rebuilt from them and the
        // composite tiles dropped before the repaint is asked for. A test would otherwise start
        // from a picture without the block.
        layer.RebuildLevels();
        child->document()->InvalidateAllCompositeTiles();
        child->requestFullRepaint();
        return child;
    }

    // Calls the canvas's handlers directly, so neither keyboard focus nor the event queue plays a
    // part. As with real key events, pressing Ctrl already carries the Ctrl modifier and releasing
    // it carries none.
    static void key(WidgetChild* child, QEvent::Type type, int qtKey)
    {
        const Qt::KeyboardModifiers mods = qtKey == Qt::Key_Control && type == QEvent::KeyPress ? Qt::ControlModifier
                                                                                                : Qt::NoModifier;
        QKeyEvent event(type, qtKey, mods);
        if (type == QEvent::KeyPress)
            child->onKeyPress(&event);
        else
            child->onKeyRelease(&event);
    }

    static QPointF widgetPoint(WidgetChild& child, vorn::TPointD doc)
    {
        double x = 0.0, y = 0.0;
        child.editor().View()->DocToWidget(doc.x, doc.y, x, y);
        return QPointF(x, y);
    }

    // The view's own transform, not a copy: tests read it and also change it in place.
    static vorn::CFreeTransform& transform(WidgetChild& child) { return *child.editor().View()->freeTransform; }

    // Renders through the view's compositor into an image of the document's size, so pictures
    // taken before and after a commit can be compared pixel by pixel.
    static vorn::CImage32 composed(WidgetChild& child)
    {
        vorn::CImage32 image(child.document()->width, child.document()->height);
        child.editor().View()->compositor->Compose(image, vorn::TRect(0, 0, 0, 0), 0, 1.0, false, -1, 0);
        return image;
    }

    // The largest difference in a single channel, alpha included: 0xff102030 against 0xff112033
    // gives 3. The loops run over the size of a, so b must be at least as large.
    static int maxDifference(const vorn::CImage32& a, const vorn::CImage32& b)
    {
        int worst = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int s = 0; s < 32; s += 8)
                    worst = std::max(worst, std::abs(int((a.GetPixel(x, y) >> s) & 0xff) -
                                                     int((b.GetPixel(x, y) >> s) & 0xff)));
        return worst;
    }
};

TEST_F(TransformEndToEndTest, HandleDragsThenEnterCommitWhatWasShown)
{
    WidgetChild* child = openPainted();
    ASSERT_NE(child, nullptr);
    WidgetCentral& central = *window->central;
    const int steps = child->editor().History()->count;

    window->ui->action_SelectTransform->trigger();
    ASSERT_TRUE(child->isTransformFloating());
    EXPECT_FALSE(central.transformBar->isHidden());
    EXPECT_TRUE(central.meshTransformBar->isHidden());
    EXPECT_EQ(central.transformBar->filterCombo->currentIndex(), 2) << "bicubic by default";

    // Lock Corner: the corner drag keeps the opposite corner.
    central.transformBar->anchorCombo->setCurrentIndex(1);
    // Setting a combo box from code does not emit activated, the signal of a user's own choice, so
    // the handler is called by hand.
    central.transformBar->onAnchorSelect(1);
    vorn::CFreeTransform& t = transform(*child);
    t.ResetCorners();
    const vorn::TPointD corner = t.GetCorner(2);
    // The drag is not in the box's proportions, yet both scales must come out equal: with this
    // anchor a corner drag scales evenly.
    drag(child, widgetPoint(*child, corner), widgetPoint(*child, {corner.x + 40, corner.y + 30}));
    EXPECT_GT(t.GetScaleX(), 1.1);
    EXPECT_NEAR(t.GetScaleX(), t.GetScaleY(), 1e-9);

    // Outside the rectangle: a turn.
    const QPointF centre = widgetPoint(*child, {corner.x, corner.y - 10});
    // The start is measured from where corner 2 stood before the scaling, not from the middle of
    // the box. It lies 60 widget pixels to the right of that, and pulling down on the right side
    // turns the box clockwise on the screen, a positive angle.
    drag(child, centre + QPointF(60, 0), centre + QPointF(60, 50));
    EXPECT_GT(t.GetAngle(), 0.0);
    // Brings the angle box up to date before it is read. The transform holds radians and the box
    // shows degrees, hence the conversion and the wider tolerance.
    central.transformBar->refreshFromTransform();
    EXPECT_NEAR(central.transformBar->angleBox->value(), t.GetAngle() * 180 / 3.14159265358979323846, 0.1)
        << "the bar shows the angle";

    // Ctrl on a corner: free corners, the corner follows the pointer.
    t.ResetCorners();
    const vorn::TPointD c0 = t.GetCorner(0);
    // Ctrl goes down before the drag starts and up only after it ends, so press, moves and release
    // all happen with it held.
    key(child, QEvent::KeyPress, Qt::Key_Control);
    drag(child, widgetPoint(*child, c0), widgetPoint(*child, {c0.x - 15, c0.y - 25}));
    key(child, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_TRUE(t.IsTransformMode());
    EXPECT_NEAR(t.GetCorner(0).x, c0.x - 15, 1.0);

    window->grab().save(test_support::artifactsFolder() + QStringLiteral("/free_transform_bar.png"));

    // Must be taken while the transform still floats, as Enter ends it. The comparison after the
    // commit allows one level per channel for rounding.
    const vorn::CImage32 shown = composed(*child);
    key(child, QEvent::KeyPress, Qt::Key_Return);
    key(child, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_FALSE(child->isTransformFloating());
    EXPECT_TRUE(central.transformBar->isHidden());
    EXPECT_EQ(child->editor().History()->count, steps + 1) << "one undo step";
    EXPECT_LE(maxDifference(shown, composed(*child)), 1);
}

TEST_F(TransformEndToEndTest, TheBarEditsTheTransform)
{
    WidgetChild* child = openPainted();
    ASSERT_NE(child, nullptr);
    WidgetTransform& bar = *window->central->transformBar;
    window->ui->action_SelectTransform->trigger();
    ASSERT_TRUE(child->isTransformFloating());
    vorn::CFreeTransform& t = transform(*child);
    EXPECT_TRUE(bar.perspectiveCheck->isChecked()) << "the transform's own flag";

    bar.angleBox->setValue(90.0);
    EXPECT_NEAR(t.GetAngle(), 3.14159265358979323846 / 2, 1e-9);
    // A negative angle is wrapped, not kept: -30 degrees is stored as 330, about 5.76 radians.
    bar.angleBox->setValue(-30.0);
    EXPECT_NEAR(t.GetAngle(), 2 * 3.14159265358979323846 - 3.14159265358979323846 / 6, 1e-9) << "kept in a full turn";
    QTest::mouseClick(bar.flipButton, Qt::LeftButton);
    EXPECT_TRUE(t.IsFlipped());
    QTest::mouseClick(bar.perspectiveCheck, Qt::LeftButton);
    EXPECT_EQ(t.perspective, 0);
    bar.filterCombo->setCurrentIndex(0);
    // One choice must reach two places: the compositor that draws the floating pixels and the
    // window's options.
    bar.onFilterSelect(0);
    EXPECT_EQ(child->editor().View()->compositor->interpolation, 0);
    EXPECT_EQ(window->options.transformFilter, 0);
    bar.anchorCombo->setCurrentIndex(0);
    // Index 0 anchors at the centre, where index 1 locks the opposite corner, and whole pixels are
    // expected along with it.
    bar.onAnchorSelect(0);
    EXPECT_EQ(t.fromCentre, 1);
    EXPECT_TRUE(t.GetWholePixels());

    // OK on a transform that changed something commits it; the filter in
    // use is the one chosen.
    const int steps = child->editor().History()->count;
    QTest::mouseClick(bar.okButton, Qt::LeftButton);
    EXPECT_FALSE(child->isTransformFloating());
    EXPECT_EQ(child->editor().History()->count, steps + 1);

    // The same menu command a second time commits the floating transform.
    window->ui->action_SelectTransform->trigger();
    ASSERT_TRUE(child->isTransformFloating());
    // Writes the offset directly, without a drag, so that there is a change to commit. The
    // reference dates from the first lift, so this relies on the view keeping the same transform
    // object from one lift to the next.
    t.offsetX += 7;
    window->ui->action_SelectTransform->trigger();
    EXPECT_FALSE(child->isTransformFloating());
    EXPECT_EQ(child->editor().History()->count, steps + 2);

    // OK on an unchanged transform ends it like Cancel: no step.
    window->ui->action_SelectTransform->trigger();
    ASSERT_TRUE(child->isTransformFloating());
    QTest::mouseClick(bar.okButton, Qt::LeftButton);
    EXPECT_FALSE(child->isTransformFloating());
    EXPECT_EQ(child->editor().History()->count, steps + 2);
}

TEST_F(TransformEndToEndTest, EscapeAndCancelLeaveTheLayerUntouched)
{
    WidgetChild* child = openPainted();
    ASSERT_NE(child, nullptr);
    const std::vector<vorn::TBpp32> before = layerPixels(*child);
    const int steps = child->editor().History()->count;
    WidgetCentral& central = *window->central;
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        window->ui->action_SelectTransform->trigger();
        ASSERT_TRUE(child->isTransformFloating());
        vorn::CFreeTransform& t = transform(*child);
        const QPointF inside = widgetPoint(*child, {t.sourceRect.x + t.sourceRect.width / 2.0,
                                                    t.sourceRect.y + t.sourceRect.height / 2.0});
        drag(child, inside, inside + QPointF(30, 20));
        // Proves that the drag moved something; without it an untouched layer at the end would say
        // nothing about Escape or Cancel.
        EXPECT_NE(t.offsetX, 0.0);
        if (escape) {
            key(child, QEvent::KeyPress, Qt::Key_Escape);
            key(child, QEvent::KeyRelease, Qt::Key_Escape);
        } else {
            QTest::mouseClick(central.transformBar->cancelButton, Qt::LeftButton);
        }
        EXPECT_FALSE(child->isTransformFloating());
        EXPECT_TRUE(central.transformBar->isHidden());
        EXPECT_EQ(layerPixels(*child), before);
        EXPECT_EQ(child->editor().History()->count, steps);
    }
}

// OK and Cancel hand the bar's room back to the document area at once and
// show the result at that size, so no later pass of the event loop renders
// the page again: the view is the window's size and shows a fresh render.
TEST_F(TransformEndToEndTest, TheEndShowsTheResultAtOnceAtTheFullSize)
{
    WidgetChild* child = openPainted();
    ASSERT_NE(child, nullptr);
    WidgetTransform& bar = *window->central->transformBar;
    constexpr int kScrollBar = 20;
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "OK" : "Cancel");
        window->ui->action_SelectTransform->trigger();
        // The bar's layout settled, as it is once the user acts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_TRUE(child->isTransformFloating());
        const int withBar = child->height();
        transform(*child).offsetX += 9;
        // No events are processed between this click and the checks, so whatever they find was
        // done within the click itself.
        QTest::mouseClick(apply ? bar.okButton : bar.cancelButton, Qt::LeftButton);
        EXPECT_FALSE(child->isTransformFloating());
        EXPECT_GT(child->height(), withBar) << "the bar's room is back";
        vorn::CMangaView& view = *child->editor().View();
        EXPECT_EQ(view.GetHeight(), child->height() - kScrollBar);
        vorn::CImage32 shown;
        // The copy has to come before Redraw, which renders the view's image anew. Both have the
        // same size and content, so no difference at all is allowed.
        ASSERT_TRUE(shown.Assign(*view.displayImage));
        view.Redraw();
        EXPECT_EQ(maxDifference(shown, *view.displayImage), 0) << "what is shown is a fresh render";
    }
}

TEST_F(TransformEndToEndTest, MeshBarSetsTheGridAndOkCommits)
{
    WidgetChild* child = openPainted();
    ASSERT_NE(child, nullptr);
    WidgetCentral& central = *window->central;
    WidgetTransformMesh& bar = *central.meshTransformBar;
    const int steps = child->editor().History()->count;
    window->ui->action_SelectMesh->trigger();
    ASSERT_TRUE(child->isTransformFloating());
    vorn::CFreeTransform& t = transform(*child);
    EXPECT_TRUE(t.IsMeshMode());
    // The combo counts from two grid points: index 0 is 2 points, one division, and index 1 is 3
    // points, two divisions.
    EXPECT_EQ(t.meshColumns, bar.columnCombo->currentIndex() + 2);
    // One division each way is refused: the rows move to two.
    bar.rowCombo->setCurrentIndex(0);
    // Both combos at index 0 would leave a grid of 2 by 2 points, a single cell. The columns, set
    // last, keep their 2 and the rows go to index 1, which is 3 points.
    bar.columnCombo->setCurrentIndex(0);
    EXPECT_EQ(bar.rowCombo->currentIndex(), 1);
    EXPECT_EQ(t.meshColumns, 2);
    EXPECT_EQ(t.meshRows, 3);

    const vorn::TPointD p = t.GetMeshPoint(1, 1);
    drag(child, widgetPoint(*child, p), widgetPoint(*child, {p.x + 12, p.y + 9}));
    EXPECT_FALSE(bar.columnCombo->isEnabled()) << "the grid is fixed after the first release";
    window->grab().save(test_support::artifactsFolder() + QStringLiteral("/mesh_transform_bar.png"));
    const vorn::CImage32 shown = composed(*child);
    QTest::mouseClick(bar.okButton, Qt::LeftButton);
    EXPECT_FALSE(child->isTransformFloating());
    EXPECT_EQ(child->editor().History()->count, steps + 1);
    EXPECT_LE(maxDifference(shown, composed(*child)), 1);
}

TEST_F(TransformEndToEndTest, TheMoveToolMovesALayerByTheDrag)
{
    WidgetChild* child = openPainted();
    ASSERT_NE(child, nullptr);
    // The tool is picked on the engine's current tool, not through the window's menu or tool bar.
    vorn::GetCurrentTool()->SelectMove();
    const int steps = child->editor().History()->count;
    const vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
    const int w = child->document()->width, h = child->document()->height;
    const vorn::TBpp32 marker = layer.store32.GetPixel(w / 3, h / 3);
    // Starts 5 pixels inside the block, so the press lands on painted pixels.
    const QPointF from = widgetPoint(*child, {w / 3.0 + 5, h / 3.0 + 5});
    const vorn::TPointD target{w / 3.0 + 5 + 23, h / 3.0 + 5 + 17};
    drag(child, from, widgetPoint(*child, target));
    // Taking off the layer's offset turns a document point into a stored one, so the check holds
    // whether the tool shifts the offset or the pixels. With w / 3 = 99, an offset of 23 reads
    // stored column 99 again, and an offset of 0 reads column 122.
    EXPECT_EQ(layer.store32.GetPixel(w / 3 + 23 - layer.ofsx, h / 3 + 17 - layer.ofsy), marker);
    // The marker is the block's top left pixel, so a move right and down must uncover its old
    // place.
    EXPECT_NE(layer.store32.GetPixel(w / 3 - layer.ofsx, h / 3 - layer.ofsy), marker);
    EXPECT_EQ(child->editor().History()->count, steps + 1);
}

} // namespace transform_end_to_end_test
