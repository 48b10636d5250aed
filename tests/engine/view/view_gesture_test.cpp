// Zooming by a Space+Ctrl drag in steps: nothing below the first threshold,
// a step past it, a further step every 30 pixels, and no click zoom at the
// release once a step was made.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/engine_settings.h"
#include "engine/document/vector_object.h"
#include "engine/view/view_commands.h"

namespace vorn::test {
namespace view_gesture_test {

// The press at y 100 is the anchor of the drag. The move to y 41 is 59 pixels up and the one to y
// 39 is 61, so the two bracket the first threshold. From y 39, y 10 is 29 pixels further and y 8
// is 31, which brackets the next step in the same way.
TEST_F(EditorTest, SpaceCtrlDragUpZoomsOutInStepsAfterTheThreshold)
{
    CEngineSettings& settings = *GetEngineContext()->settings;
    settings.zoomType = 0;
    settings.zoomDir = 0;
    // Starting well above the smallest zoom leaves room for two outward steps. Near the lower
    // clamp the strict less-than checks could fail although the gesture worked.
    View().commands->SetZoom(4.0);
    const double start = View().transform->zoom;
    Press(Qt::Key_Space);
    Press(Qt::Key_Control);
    Mouse(QEvent::MouseMove, 80, 100);
    Mouse(QEvent::MouseButtonPress, 80, 100);
    Mouse(QEvent::MouseMove, 80, 41, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(View().transform->zoom, start) << "59 pixels up is not yet a step";
    const int flags = Mouse(QEvent::MouseMove, 80, 39, Qt::LeftButton);
    // The result is masked before the comparison, so other update bits may be set without failing
    // the test.
    EXPECT_EQ(flags & kToolUpdateZoom, kToolUpdateZoom);
    const double once = View().transform->zoom;
    EXPECT_LT(once, start);
    Mouse(QEvent::MouseMove, 80, 10, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(View().transform->zoom, once) << "29 more pixels is not a second step";
    Mouse(QEvent::MouseMove, 80, 8, Qt::LeftButton);
    const double twice = View().transform->zoom;
    EXPECT_LT(twice, once);
    // The release is at the last move's position, so it adds no distance, and a change of zoom
    // here could come only from the release itself.
    Mouse(QEvent::MouseButtonRelease, 80, 8);
    EXPECT_DOUBLE_EQ(View().transform->zoom, twice) << "a drag that stepped does not zoom again at the release";
    Release(Qt::Key_Control);
    Release(Qt::Key_Space);
    // The left button was down for the whole drag, so these two checks show that none of it became
    // a stroke or an undo entry.
    EXPECT_EQ(CountPaintedPixels(), 0);
    EXPECT_EQ(History().count, 0);
}

} // namespace view_gesture_test
} // namespace vorn::test

namespace vorn::test {
namespace view_gesture_test {

TEST_F(EditorTest, ContinuousZoomDragShowsVectorLayersAgainAtTheRelease)
{
    CEngineSettings& settings = *GetEngineContext()->settings;
    // In this mode a 30 pixel drag is enough to change the zoom, while the stepped mode of the
    // test above still ignores 59 pixels.
    settings.zoomType = 1;
    settings.zoomDir = 0;
    int index = -1;
    CMangaLayer* vectors = Document().AddVectorLayer(&index, false);
    ASSERT_NE(vectors, nullptr);
    CMangaVectorObject* box = vectors->objects.InsertNew(-1);
    box->SetDocument(&Document());
    box->SetRect(20, 20, 120, 90);
    // Maps document point (80, 65), which lies inside the box, through the transform in force at
    // each call, so the same test works before and after the zoom. The mask drops the alpha byte,
    // and black means that the box is drawn.
    const auto boxShown = [this] {
        double vx = 0.0, vy = 0.0;
        View().DocToView(80, 65, vx, vy);
        return (View().displayImage->GetPixel(static_cast<int>(vx), static_cast<int>(vy)) & 0xffffffu) == 0;
    };
    // Proves that the box is visible before the drag; without this the check at the end would say
    // nothing about the release.
    View().Redraw();
    ASSERT_TRUE(boxShown());
    Press(Qt::Key_Space);
    Press(Qt::Key_Control);
    Mouse(QEvent::MouseMove, 80, 100);
    Mouse(QEvent::MouseButtonPress, 80, 100);
    Mouse(QEvent::MouseMove, 80, 70, Qt::LeftButton);
    EXPECT_LT(View().transform->zoom, 1.0);
    Mouse(QEvent::MouseButtonRelease, 80, 70);
    Release(Qt::Key_Control);
    Release(Qt::Key_Space);
    // The drag's own pictures leave the vector layer out; the release
    // draws the picture whole.
    EXPECT_TRUE(boxShown());
    // The settings are reached through the engine context and not owned by this test, so the
    // stepped mode is put back.
    settings.zoomType = 0;
}

// Four pixels to the right add 2 to a size of 150, half a unit per pixel, but 1 to a size of 50, a
// quarter of a unit per pixel.
TEST_F(EditorTest, CtrlAltDragChangesTheBrushSizeTwiceAsFastAboveOneHundred)
{
    struct TRow {
        double size;
        double afterFourPixels;
    };
    const TRow rows[] = {{150.0, 152.0}, {50.0, 51.0}};
    CBrushInfo& brush = ToolSettings().brushDefault;
    for (const TRow& row : rows) {
        brush.SetSizeParams(row.size, true, false, 0.2);
        Press(Qt::Key_Control);
        Press(Qt::Key_Alt);
        Mouse(QEvent::MouseMove, 50, 50);
        Mouse(QEvent::MouseButtonPress, 50, 50);
        const int flags = Mouse(QEvent::MouseMove, 54, 50, Qt::LeftButton);
        EXPECT_EQ(flags & UpdateFlags::BRUSH, UpdateFlags::BRUSH);
        EXPECT_DOUBLE_EQ(brush.size, row.afterFourPixels);
        // Both bits of the mask have to be present; a plain nonzero test would pass with one of
        // them.
        EXPECT_EQ(Mouse(QEvent::MouseButtonRelease, 54, 50) & 0x404, 0x404);
        EXPECT_DOUBLE_EQ(brush.size, row.afterFourPixels) << "a drag keeps its size";
        // A click without movement goes back to the saved size.
        Mouse(QEvent::MouseButtonPress, 54, 50);
        // Press and release share one point, so this is a click. It undoes the drag's change: 152
        // goes back to 150, and 51 to 50.
        Mouse(QEvent::MouseButtonRelease, 54, 50);
        EXPECT_DOUBLE_EQ(brush.size, row.size);
        Release(Qt::Key_Alt);
        Release(Qt::Key_Control);
    }
    EXPECT_EQ(CountPaintedPixels(), 0);
}

} // namespace view_gesture_test
} // namespace vorn::test
