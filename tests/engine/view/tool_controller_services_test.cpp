// The controller's shared edits and pointer queries: finishing a point list
// by tool, the text object and material item under the pointer, and the
// selection commands by code.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/selection.h"
#include "engine/document/vector_object.h"
#include "engine/edit/material_commands.h"

#include <functional>
#include <string>

namespace vorn::test {
namespace tool_controller_services_test {

// Calls the controller's services directly, without mouse events: the tests set the tool, the
// point list or the pointer position themselves and then look at the answer, the pixels and the
// undo list. The pointer position lives in the shape tools, and the hit queries read it from
// there, so it has to be set before each query. Tool choice matters as much as position, since the
// same points or the same place give another result under another tool.
class ToolControllerServicesTest : public EditorTest {
protected:
    // Writes the document position straight into the shape tools, so no hover or press handling
    // runs along with it.
    void PointAt(double x, double y)
    {
        Tools().shapeTools->docX = x;
        Tools().shapeTools->docY = y;
    }
    bool Painted(int x, int y) { return (Layer().store32.GetPixel(x, y) >> 24) != 0; }
    // An empty history gives an empty name, so LastRecord is not asked for a record that does not
    // exist.
    std::string LastName() { return History().count > 0 ? LastRecord().name : std::string(); }
};

TEST_F(ToolControllerServicesTest, CommitPolygonFinishesThePointsByTool)
{
    struct TRow {
        const char* name;
        std::function<void()> choose;
        int shape;
        // A pixel on the edge from the last point back to the first.
        bool closingEdgePainted;
    };
    // The two brush rows differ only in their shape: the polygon is closed, the polyline is left
    // open. The lasso row paints nothing since its points go into the selection.
    const TRow rows[] = {
        {"Fill (Polygon)", [] { GetCurrentTool()->SelectFillPolygon(); }, kStrokeFreehand, true},
        {"Fill (Line)", [] { GetCurrentTool()->SelectFillLine(); }, kStrokeFreehand, false},
        {"Fill (Frame)", [] { GetCurrentTool()->SelectFillFrame(); }, kStrokeFreehand, true},
        {"Brush (Shape)", [] { GetCurrentTool()->SelectBrush(); }, kStrokePolygon, true},
        {"Brush (Shape)", [] { GetCurrentTool()->SelectBrush(); }, kStrokePolyline, false},
        {"Select (Polygon)", [] { GetCurrentTool()->SelectLasso(); }, kStrokeFreehand, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new editor for each row, so one undo step and blank pixels can be expected every time.
        TearDown();
        SetUp();
        row.choose();
        ToolSettings().strokeShape = row.shape;
        EXPECT_EQ(Tools().CommitPolygon(), 0) << "no points, nothing to do";
        Tools().polygonPoints = {{20, 20}, {120, 20}, {120, 100}};
        EXPECT_EQ(Tools().CommitPolygon(), 0x11);
        EXPECT_TRUE(Tools().polygonPoints.empty());
        ASSERT_EQ(History().count, 1);
        EXPECT_EQ(LastName(), row.name);
        // The edge from (120, 100) back to (20, 20) has its middle at ((120 + 20) / 2, (100 + 20)
        // / 2) = (70, 60).
        EXPECT_EQ(Painted(70, 60), row.closingEdgePainted);
    }
}

TEST_F(ToolControllerServicesTest, TheTextObjectUnderThePointerIsFoundOnlyWithTheTextTool)
{
    int index = -1;
    CMangaLayer* vector = Document().AddVectorLayer(&index, false);
    ASSERT_NE(vector, nullptr);
    CMangaVectorObject* object = vector->objects.InsertNew(-1);
    object->SetDocument(&Document());
    object->MakeText(L"Hi");
    // The box starts at (30, 30) and is 40 wide and 20 high, so it reaches to x = 70: (40, 35)
    // lies in it and (90, 35) beside it.
    object->box = TRect(30, 30, 40, 20);
    Document().SetActiveLayer(0);
    PointAt(40, 35);
    int layer = -1;
    int found = -1;
    EXPECT_FALSE(Tools().FindKind12ObjectAt(layer, found, true)) << "not with the brush";
    GetCurrentTool()->SelectText();
    PointAt(90, 35);
    EXPECT_FALSE(Tools().FindKind12ObjectAt(layer, found, true)) << "beside the object";
    PointAt(40, 35);
    ASSERT_TRUE(Tools().FindKind12ObjectAt(layer, found, true));
    EXPECT_EQ(layer, index);
    EXPECT_EQ(found, 0);
    // The hit also made the object's layer current, which is why layer 0 is chosen again before
    // the locked layer is tried.
    EXPECT_EQ(Document().ActiveIndex(), index);
    EXPECT_FALSE(Tools().CanPlaceNewText(40, 35)) << "no new text on a text object";
    vector->locked = 1;
    Document().SetActiveLayer(0);
    EXPECT_FALSE(Tools().FindKind12ObjectAt(layer, found, true)) << "a locked layer's text is not picked";
    EXPECT_EQ(Document().ActiveIndex(), 0);
}

TEST_F(ToolControllerServicesTest, MaterialItemAtPointerIsTheTopmostOrNone)
{
    PointAt(80, 60);
    EXPECT_EQ(Tools().MaterialItemAtPointer(), -1);
    CImage32 image(20, 20);
    (void)image.FillRect(0, 0, 20, 20, 0xff204080u);
    // Materials are placed by their centre: 20 pixels wide, the first covers x 70 to 90 and the
    // second 75 to 95. At 80 both lie under the pointer and the later one wins; at 72 there is
    // only the first.
    ASSERT_TRUE(AddMaterial(Tools().EditContext(), image, 80, 60));
    ASSERT_TRUE(AddMaterial(Tools().EditContext(), image, 85, 60));
    EXPECT_EQ(Tools().MaterialItemAtPointer(), 1);
    PointAt(72, 60);
    EXPECT_EQ(Tools().MaterialItemAtPointer(), 0);
    PointAt(150, 120);
    EXPECT_EQ(Tools().MaterialItemAtPointer(), -1);
}

TEST_F(ToolControllerServicesTest, EditCommandsRunTheSelectionCommands)
{
    const auto mask = [this](int x, int y) { return Document().CurrentSelectionMask()->mask.GetPixel(x, y); };
    Tools().EditCommand(0);
    EXPECT_EQ(mask(5, 5), 255);
    EXPECT_EQ(LastName(), "Select (All)");
    // Code 4 fills the selection, here the whole document, so points far apart are both painted.
    // Code 1 then clears the selection.
    Tools().EditCommand(4);
    EXPECT_TRUE(Painted(5, 5));
    EXPECT_TRUE(Painted(150, 120));
    Tools().EditCommand(1);
    EXPECT_EQ(mask(5, 5), 0);
    const int steps = History().count;
    EXPECT_EQ(Tools().EditCommand(99), 0);
    EXPECT_EQ(History().count, steps) << "an unknown code does nothing";
}

} // namespace tool_controller_services_test
} // namespace vorn::test
