// A brush stroke along an outline: its samples and pressures, the pixels it
// paints (also on a layer with an offset and through a selection), one undo
// step restoring exactly, and the refusals.
#include "engine/view/brush_shape_command.h"

#include "engine/history/undo_redo_step.h"
#include "support/document_state.h"
#include "tests/engine/view/editor_fixture.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace brush_shape_test {

TEST(BrushShape_Samples, FadeSpacesTwoPointsAndRampsThePressure)
{
    std::vector<TPointD> pts;
    std::vector<double> pressure;
    BrushShapeSamples({{0, 0}, {10, 0}}, true, false, pts, pressure);
    ASSERT_EQ(pts.size(), 22u);
    EXPECT_DOUBLE_EQ(pts[1].x, 10.0 / 21.0);
    for (int i = 0; i < 22; ++i) {
        const double want = i < 8 ? i / 8.0 : (i > 14 ? (21 - i) / 8.0 : 1.0);
        EXPECT_DOUBLE_EQ(pressure[static_cast<std::size_t>(i)], want) << i;
    }
    // Equal points, and two points without fade, are offered as they are.
    BrushShapeSamples({{4, 4}, {4, 4}}, true, false, pts, pressure);
    EXPECT_EQ(pts.size(), 2u);
    BrushShapeSamples({{4, 4}, {40, 4}}, false, true, pts, pressure);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pressure[1], 1.0);
    // Three points without smoothing or fade: the points themselves.
    BrushShapeSamples({{0, 0}, {20, 0}, {20, 20}}, false, false, pts, pressure);
    EXPECT_EQ(pts.size(), 3u);
    // Smoothed: a curve through them, ending at the last point.
    BrushShapeSamples({{0, 0}, {50, 0}, {50, 50}}, false, true, pts, pressure);
    EXPECT_GT(pts.size(), 10u);
    EXPECT_DOUBLE_EQ(pts.back().x, 50.0);
    EXPECT_DOUBLE_EQ(pts.back().y, 50.0);
}

class BrushShapeTest : public EditorTest {};

int Painted(const TiledImage32& s, int x0, int x1, int y)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += (s.GetPixel(x, y) >> 24) != 0;
    return n;
}

TEST_F(BrushShapeTest, StrokePaintsOneUndoStepAlongTheOutline)
{
    const TDocState before = DocumentStateOf(Document());
    DrawBrushShape(Tools(), {{20, 64}, {140, 64}}, false, false);
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(History().undo[0].name, "Brush (Shape)");
    EXPECT_GT(Painted(Layer().store32, 20, 140, 64), 110);
    EXPECT_EQ(Painted(Layer().store32, 0, 159, 100), 0);
    EXPECT_TRUE(ToolSettings().stroke.Count() == 0);
    const TDocState after = DocumentStateOf(Document());
    int kind = 0;
    bool complete = false;
    ASSERT_NE(UndoRedoStep(0, nullptr, &Document(), nullptr, &History(), &kind, &complete), 0);
    EXPECT_EQ(DocumentStateOf(Document()), before);
    ASSERT_NE(UndoRedoStep(1, nullptr, &Document(), nullptr, &History(), &kind, &complete), 0);
    EXPECT_EQ(DocumentStateOf(Document()), after);
}

TEST_F(BrushShapeTest, OffsetMovesTheSamplesAndSelectionsClip)
{
    Layer().ofsx = 5;
    Layer().ofsy = 7;
    DrawBrushShape(Tools(), {{20, 64}, {140, 64}}, false, false);
    EXPECT_GT(Painted(Layer().store32, 15, 135, 57), 110);
    EXPECT_EQ(Painted(Layer().store32, 0, 159, 64 + 8), 0);

    Layer().ofsx = 0;
    Layer().ofsy = 0;
    Layer().store32.Clear();
    Document().CurrentSelectionMask()->mask.FillRect(0, 0, 80, 128, 255);
    DrawBrushShape(Tools(), {{20, 30}, {140, 30}}, false, false);
    EXPECT_GT(Painted(Layer().store32, 20, 75, 30), 50);
    EXPECT_EQ(Painted(Layer().store32, 85, 159, 30), 0);
}

TEST_F(BrushShapeTest, RefusesWithoutAnythingToDrawOn)
{
    DrawBrushShape(Tools(), {{20, 64}}, false, false);
    Layer().locked = 1;
    DrawBrushShape(Tools(), {{20, 64}, {140, 64}}, false, false);
    Layer().locked = 0;
    Layer().visible = 0;
    DrawBrushShape(Tools(), {{20, 64}, {140, 64}}, false, false);
    EXPECT_EQ(History().count, 0);
    EXPECT_FALSE(Layer().store32.HasTiles());
}

}  // namespace brush_shape_test
} // namespace vorn::test
