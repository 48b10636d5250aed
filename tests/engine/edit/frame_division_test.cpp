// Comic frame division: line cuts with exact gutters, grids, single cuts,
// material frame items, and full lists refused before anything is cut.
#include "engine/edit/frame_division.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "support/document_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vorn::test {
namespace frame_division_test {

// Checks how comic frames are cut, both vector objects and material frame items, by comparing the
// resulting boxes, points and history with worked numbers. The fixture builds a fresh 800 x 600
// page with an added vector layer and an edit context that points at the page, the history and the
// settings. Tests call SetUp again to start another case: that replaces the page and the layer
// pointer and empties the history, but gaps set earlier stay in the settings. Several cuts are
// also undone and redone against whole document snapshots.
class FrameDivisionTest : public ::testing::Test {
public:
    void SetUp() override
    {
        history.Clear();
        doc = GetEngineContext()->NewDocument();
        ASSERT_TRUE(doc->Create(800, 600, kLayer32bpp));
        int index = 0;
        layer = doc->AddVectorLayer(&index, false);
        ASSERT_NE(layer, nullptr);
        // With default gaps off and both units zero, line cuts take divideGapX and divideGapY as
        // plain pixels: a gap of 5 leaves 5 pixels.
        settings.divideUseDefaultGaps = false;
        settings.divideUnitX = settings.divideUnitY = 0;
        context.document = doc.get();
        context.history = &history;
        context.toolSettings = &settings;
    }

    CMangaVectorObject* AddRectFrame(int x, int y, int w, int h)
    {
        CMangaVectorObject* o = doc->AddVectorObject(layer, -1);
        EXPECT_NE(o, nullptr);
        // The last argument is the line width, which the cut halves must carry over as r.
        o->SetRectFrame(x, y, w, h, 3);
        return o;
    }

    const CMangaVectorObject& Object(int i) const { return *layer->objects.Get(i); }

    void ExpectUndoRestores(const TDocState& before)
    {
        // The cut state is captured before undoing, so that the redo has something to be compared
        // with. A first argument of 0 undoes and 1 redoes, and the document is left cut again.
        const TDocState after = DocumentStateOf(*doc, true, false);
        int kind = 0;
        bool complete = false;
        ASSERT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
        EXPECT_EQ(DocumentStateOf(*doc, true, false), before);
        ASSERT_NE(UndoRedoStep(1, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
        EXPECT_EQ(DocumentStateOf(*doc, true, false), after);
    }

    std::unique_ptr<CMangaDocument> doc;
    CMangaLayer* layer = nullptr;
    CMangaHistory history;
    CToolSettings settings;
    TEditContext context;
};

TEST_F(FrameDivisionTest, StraightCutsLeaveExactGutters)
{
    // The frame covers y 100 to 200. With gap 5 the heights add up as 47 + 5 + 48 = 100, the lower
    // half taking the odd pixel. With noGap and gap 6 the halves meet at 150; with gap 5 the lower
    // one starts at 149 and overlaps the upper by one pixel.
    struct Case {
        int gap;
        bool noGap;
        int topHeight, bottomY, bottomHeight;
    };
    // A 100-pixel frame cut at its middle (y 150).
    const Case cases[] = {{5, false, 47, 152, 48}, {6, false, 47, 153, 47}, {5, true, 50, 149, 51},
                          {6, true, 50, 150, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gap) + (c.noGap ? " touching" : ""));
        SetUp();
        AddRectFrame(100, 100, 300, 100);
        settings.divideGapY = c.gap;
        const TDocState before = DocumentStateOf(*doc, true, false);
        // The line runs from x 50 to 500, past both sides of the frame at 100 and 400, because a
        // frame is cut only where the line crosses it twice.
        ASSERT_TRUE(DivideFramesAlongLine(context, 50, 150, 500, 150, c.noGap));
        ASSERT_EQ(layer->objects.Count(), 2);
        EXPECT_EQ(Object(0).box, TRect(100, 100, 300, c.topHeight));
        EXPECT_EQ(Object(1).box, TRect(100, c.bottomY, 300, c.bottomHeight));
        EXPECT_EQ(Object(1).kind, kVectorRectFrame);
        EXPECT_EQ(Object(1).r, 3);
        EXPECT_EQ(history.count, 1);
        ExpectUndoRestores(before);
    }
    // A vertical cut uses the X gap.
    SetUp();
    AddRectFrame(100, 100, 300, 100);
    settings.divideGapX = 4;
    // Half the gap is taken from each side of x 250: the left half ends at 248, the right one
    // starts at 252, and 148 + 4 + 148 = 300.
    ASSERT_TRUE(DivideFramesAlongLine(context, 250, 50, 250, 400, false));
    EXPECT_EQ(Object(0).box, TRect(100, 100, 148, 100));
    EXPECT_EQ(Object(1).box, TRect(252, 100, 148, 100));
}

TEST_F(FrameDivisionTest, ObliqueCutsMakePolygonsAndShortLinesCutNothing)
{
    AddRectFrame(100, 100, 300, 200);
    settings.divideGapX = 10;
    // The line meets the top edge near x 216.7 and the bottom edge near x 283.3, so neither half
    // can stay a rectangle.
    ASSERT_TRUE(DivideFramesAlongLine(context, 200, 50, 300, 350, false));
    ASSERT_EQ(layer->objects.Count(), 2);
    EXPECT_EQ(Object(0).kind, kVectorFrame);
    EXPECT_EQ(Object(1).kind, kVectorFrame);
    EXPECT_EQ(Object(0).points.Size(), 4u);
    // The two cut edges lie 10 pixels apart along the top and bottom edges.
    double topA = 0, topB = 0;
    // Skipping the corner at x 100 leaves the cut end on the top edge of the left half; the next
    // loop skips the corner at x 400 likewise. The gap is measured along the edge, not square to
    // the cut.
    for (const TPointD& p : Object(0).points)
        if (p.y == 100 && p.x > 100)
            topA = p.x;
    for (const TPointD& p : Object(1).points)
        if (p.y == 100 && p.x < 400)
            topB = p.x;
    EXPECT_NEAR(topB - topA, 10.0, 1e-9);

    // A line ending inside a frame (one crossing) leaves it.
    SetUp();
    AddRectFrame(100, 100, 300, 200);
    EXPECT_FALSE(DivideFramesAlongLine(context, 50, 150, 200, 150, false));
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(layer->objects.Count(), 1);

    // A line crossing three frames cuts all three in one step.
    SetUp();
    for (int i = 0; i < 3; ++i)
        AddRectFrame(50 + 250 * i, 100, 200, 300);
    // The frames span x 50 to 250, 300 to 500 and 550 to 750, all inside the line's 10 to 790.
    ASSERT_TRUE(DivideFramesAlongLine(context, 10, 250, 790, 250, false));
    EXPECT_EQ(layer->objects.Count(), 6);
    EXPECT_EQ(history.count, 1);
}

TEST_F(FrameDivisionTest, GridCellsAndTheFullListRefusal)
{
    AddRectFrame(100, 50, 210, 297);
    const TDocState before = DocumentStateOf(*doc, true, false);
    // Two columns give (210 - 10) / 2 = 100 pixels each. Two rows give (297 - 10) / 2 = 143.5, cut
    // down to 143, so the second row starts at 50 + 143 + 10 = 203 and ends one pixel above the
    // old bottom edge.
    ASSERT_TRUE(DivideFrameAt(context, 150, 60, 2, 2, 10, 10, true));
    ASSERT_EQ(layer->objects.Count(), 4);
    std::vector<TRect> cells;
    // The cells are looked up by value, so their order in the list is left open.
    for (int i = 0; i < 4; ++i)
        cells.push_back(Object(i).box);
    for (const TRect& want : {TRect(100, 50, 100, 143), TRect(210, 50, 100, 143), TRect(100, 203, 100, 143),
                              TRect(210, 203, 100, 143)})
        EXPECT_NE(std::find(cells.begin(), cells.end(), want), cells.end()) << want.x << "," << want.y;
    // The newest record sits just before writeIndex.
    EXPECT_EQ(history.undo[CMangaHistory::Slot(history.writeIndex - 1)].name, "Div Frame (Vector)");
    ExpectUndoRestores(before);

    // Refusals before any record: no frame at the point, no room for the
    // cells, a line cut with no room for the new parts.
    SetUp();
    AddRectFrame(100, 50, 210, 297);
    EXPECT_FALSE(DivideFrameAt(context, 5, 5, 2, 2, 10, 10, true));
    EXPECT_FALSE(DivideFrameAt(context, 150, 60, 0, 2, 10, 10, true));
    // Thirty rows need 29 gaps of 10, which take 290 of the 297 pixels and leave less than one
    // pixel a row.
    EXPECT_FALSE(DivideFrameAt(context, 150, 60, 30, 1, 10, 10, true)) << "cells too small";
    // At 1023 objects a 2 x 2 grid, which needs three more, is refused, while a 2 x 1 grid needs
    // one and fills the list. The line cut after it then has no room left.
    while (layer->objects.Count() < 1023)
        ASSERT_NE(doc->AddVectorObject(layer, -1), nullptr);
    const TDocState full = DocumentStateOf(*doc, true, false);
    EXPECT_FALSE(DivideFrameAt(context, 150, 60, 2, 2, 10, 10, true));
    EXPECT_TRUE(DivideFrameAt(context, 150, 60, 2, 1, 10, 10, true)) << "one more object fits";
    EXPECT_FALSE(DivideFramesAlongLine(context, 50, 150, 500, 150, false));
    EXPECT_EQ(history.count, 1);
    (void)full;
}

TEST_F(FrameDivisionTest, SingleCutAtAPoint)
{
    AddRectFrame(100, 100, 200, 100);
    settings.divideGapY = 6;
    ASSERT_TRUE(DivideFrameRectAt(context, 150, 140, true));
    ASSERT_EQ(layer->objects.Count(), 2);
    // Here the upper part is object 1 and the lower one object 0, the reverse of a line cut. With
    // gap 6 at y 140 they end at 137 and start at 143.
    const TRect a = layer->objects.Get(1)->box, b = layer->objects.Get(0)->box;
    EXPECT_EQ(a, TRect(100, 100, 200, 37));
    EXPECT_EQ(b, TRect(100, 143, 200, 57));
    // Too close to an edge for two frames of line width 3.
    EXPECT_FALSE(DivideFrameRectAt(context, 150, 104, true));
    // A cut at y 104 would leave one pixel above the gap, so only the first cut is on record.
    EXPECT_EQ(history.count, 1);
}

TEST_F(FrameDivisionTest, MaterialFrameItemsByGridAndLine)
{
    doc->SetActiveLayer(0);
    CMangaLayer& raster = *doc->ActiveLayer();
    TMaterialState s;
    s.x0 = 100;
    s.y0 = 100;
    s.x1 = 400;
    s.y1 = 300;
    s.fw = 5;
    s.color = 0xff112233u;
    raster.materials.InsertFrame(-1, s, true, true);
    settings.divideGapX = 10;
    settings.divideGapY = 20;
    const TDocState before = DocumentStateOf(*doc, true, false);
    // The widths of 145 come from divideGapX, (300 - 10) / 2, not from the gaps of 1 passed here.
    ASSERT_TRUE(DivideFrameAt(context, 0, 0, 1, 2, 1, 1, false));
    ASSERT_EQ(raster.materials.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TMaterialState& m = raster.materials.Get(i)->state;
        EXPECT_EQ(m.fw, 5);
        EXPECT_EQ(m.color, 0xff112233u);
        EXPECT_EQ(m.y1 - m.y0, 200);
        EXPECT_EQ(m.x1 - m.x0, 145);
    }
    ExpectUndoRestores(before);

    // A straight line cut across the first half, Y gap 20.
    history.Clear();
    // The line at y 200 crosses both halves, giving four items: two end at 190 and two start at
    // 210.
    ASSERT_TRUE(DivideFramesAlongLine(context, 50, 200, 700, 200, false));
    EXPECT_EQ(history.undo[CMangaHistory::Slot(history.writeIndex - 1)].name, "Div Frame (Material)");
    ASSERT_EQ(raster.materials.Count(), 4);
    int above = 0, below = 0;
    for (int i = 0; i < 4; ++i) {
        const TMaterialState& m = raster.materials.Get(i)->state;
        above += m.y1 == 190;
        below += m.y0 == 210;
    }
    EXPECT_EQ(above, 2);
    EXPECT_EQ(below, 2);
}

// A cut adds two points to a half, and the native file keeps frames of at
// most kMaxFramePoints: a frame that a cut would take past that stays whole.
TEST_F(FrameDivisionTest, PolygonFramesAreNotCutPastTheMostPointsAFileKeeps)
{
    doc->SetActiveLayer(0);
    CMangaMaterialList& list = doc->ActiveLayer()->materials;
    // The limit is tested from both sides: the first count plus two just fits and is cut, the
    // second is one too many.
    for (const int n : {kMaxFramePoints - 2, kMaxFramePoints - 1}) {
        SCOPED_TRACE(n);
        list.items.Clear();
        // Long top, right and bottom sides; the rest of the points run up
        // the left side.
        TMaterialState s;
        s.points.Push(100, 100);
        s.points.Push(700, 100);
        s.points.Push(700, 500);
        // These n - 3 points go from y 500 up to y 101, one short of the first corner at y 100, so
        // no point is repeated and the total is n.
        for (int i = 0; i < n - 3; ++i)
            s.points.Push(100, 500 - 399.0 * i / (n - 4));
        s.fw = 3;
        list.InsertFrame(-1, s, false, true);
        const bool cut = DivideFramesAlongLine(context, 390, 50, 410, 550, false);
        EXPECT_EQ(cut, n + 2 <= kMaxFramePoints);
        ASSERT_EQ(list.Count(), cut ? 2 : 1);
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_LE(static_cast<int>(list.Get(i)->state.points.Size()), kMaxFramePoints);
    }
}

TEST(FrameDivision_Geometry, PolygonToRectAcceptsTheLastBit)
{
    // The nearest double above 10 stands for a rounding error in the last bit; the width must
    // still come out as exactly 10.
    const double nudged = std::nextafter(10.0, 11.0);
    TPointList p;
    p.Push(0, 0);
    p.Push(10, 0);
    p.Push(nudged, 5);
    p.Push(0, 5);
    double x, y, w, h;
    ASSERT_TRUE(PolygonToRect(p, &x, &y, &w, &h));
    EXPECT_EQ(w, 10.0);
    EXPECT_EQ(h, 5.0);
    TPointList other;
    // The same rectangle started from another corner must give the same origin and size.
    other.Push(0, 5);
    other.Push(0, 0);
    other.Push(10, 0);
    other.Push(10, 5);
    ASSERT_TRUE(PolygonToRect(other, &x, &y, &w, &h));
    EXPECT_EQ(TRect(int(x), int(y), int(w), int(h)), TRect(0, 0, 10, 5));
    // Moving the corner to (10, 1) makes the top edge slope, so this is no longer a rectangle.
    other[2].y = 1;
    EXPECT_FALSE(PolygonToRect(other, &x, &y, &w, &h));
}

}  // namespace frame_division_test
} // namespace vorn::test
