/*
 * Checks the record of the current tool: a kind, which names a family, and a remembered sub-kind
 * for each family that has several. Tables pair each selector with the state and the queries it
 * must lead to, so one loop covers both the query that holds and those that must not. Further
 * tests cover what survives a change of family, the queries that also read the stroke shape from
 * the settings, and copying and clearing. The last test works on the process-wide record and
 * relies on finding it untouched, while the others use records of their own.
 */
#include "engine/brush/current_tool.h"

#include "engine/brush/tool_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace current_tool_test {

using Selector = void (TCurrentTool::*)();
using Query = bool (TCurrentTool::*)() const;

// The name is more than a label for failures: the tables of cases refer to a query by this text,
// so both spellings must agree.
struct NamedQuery {
    const char* name;
    Query query;
};

// Every query of a kind together with its family's sub-kind.
const std::vector<NamedQuery>& SubKindQueries()
{
    // The list has to be complete for the check that at most one sub-kind query holds: a query
    // left out here is never seen to be wrongly true.
    static const std::vector<NamedQuery> queries = {
        {"Brush", &TCurrentTool::IsBrush},
        {"Dot", &TCurrentTool::IsDot},
        {"PenSub2", &TCurrentTool::IsPenSub2},
        {"Eraser", &TCurrentTool::IsEraser},
        {"FillRect", &TCurrentTool::IsFillRect},
        {"FillEllipse", &TCurrentTool::IsFillEllipse},
        {"FillPolygon", &TCurrentTool::IsFillPolygon},
        {"FillLine", &TCurrentTool::IsFillLine},
        {"Bucket", &TCurrentTool::IsBucket},
        {"FillFrame", &TCurrentTool::IsFillFrame},
        {"FillRectFrame", &TCurrentTool::IsFillRectFrame},
        {"PathSub0", &TCurrentTool::IsPathSub0},
        {"PathSub1", &TCurrentTool::IsPathSub1},
        {"PathSub2", &TCurrentTool::IsPathSub2},
        {"PathSub3", &TCurrentTool::IsPathSub3},
        {"SelectRect", &TCurrentTool::IsSelectRect},
        {"SelectEllipse", &TCurrentTool::IsSelectEllipse},
        {"SelectPolygon", &TCurrentTool::IsSelectPolygon},
        {"Lasso", &TCurrentTool::IsLasso},
        {"Wand", &TCurrentTool::IsWand},
        {"SelectPen", &TCurrentTool::IsSelectPen},
        {"Move", &TCurrentTool::IsMove},
        {"MoveSub1", &TCurrentTool::IsMoveSub1},
        {"Hand", &TCurrentTool::IsHand},
        {"ViewSub1", &TCurrentTool::IsViewSub1},
        {"Spoit", &TCurrentTool::IsSpoit},
        {"ZoomIn", &TCurrentTool::IsZoomIn},
        {"ZoomOut", &TCurrentTool::IsZoomOut},
        {"ViewSub5", &TCurrentTool::IsViewSub5},
    };
    return queries;
}

const std::vector<NamedQuery>& FamilyQueries()
{
    // Divide, Text and Gradient appear only in this list, as they have no sub-kinds to ask about.
    static const std::vector<NamedQuery> queries = {
        {"Pen", &TCurrentTool::IsPenFamily},       {"Fill", &TCurrentTool::IsFillFamily},
        {"Path", &TCurrentTool::IsPath},           {"Divide", &TCurrentTool::IsDivide},
        {"Select", &TCurrentTool::IsSelectFamily}, {"Move", &TCurrentTool::IsMoveFamily},
        {"View", &TCurrentTool::IsViewFamily},     {"Text", &TCurrentTool::IsText},
        {"Gradient", &TCurrentTool::IsGradient},
    };
    return queries;
}

// One selector with the kind and sub-kind it must leave in a fresh record, and the names of the
// queries that must then hold.
struct SelectorCase {
    Selector select;
    int kind;
    int subKind;
    const char* family;
    // The one sub-kind query that holds afterwards; empty for none.
    std::string subQuery;
};

const std::vector<SelectorCase>& SelectorCases()
{
    // Kinds 2 and 10 have no row because no selector here leads to them. SelectPath gives sub-kind
    // 0 only because the record is fresh; it keeps whatever pathSub holds, and path sub-kinds 1 to
    // 3 are reached in other ways.
    static const std::vector<SelectorCase> cases = {
        {&TCurrentTool::SelectBrush, 0, 0, "Pen", "Brush"},
        {&TCurrentTool::SelectDot, 0, 1, "Pen", "Dot"},
        {&TCurrentTool::SelectPenSub2, 0, 2, "Pen", "PenSub2"},
        {&TCurrentTool::SelectEraser, 0, 3, "Pen", "Eraser"},
        {&TCurrentTool::SelectFillRect, 1, 0, "Fill", "FillRect"},
        {&TCurrentTool::SelectFillEllipse, 1, 1, "Fill", "FillEllipse"},
        {&TCurrentTool::SelectFillPolygon, 1, 2, "Fill", "FillPolygon"},
        {&TCurrentTool::SelectFillLine, 1, 3, "Fill", "FillLine"},
        {&TCurrentTool::SelectBucket, 1, 4, "Fill", "Bucket"},
        {&TCurrentTool::SelectFillFrame, 1, 5, "Fill", "FillFrame"},
        {&TCurrentTool::SelectFillRectFrame, 1, 6, "Fill", "FillRectFrame"},
        {&TCurrentTool::SelectPath, 3, 0, "Path", "PathSub0"},
        {&TCurrentTool::SelectDivide, 4, 0, "Divide", ""},
        {&TCurrentTool::SelectSelectRect, 5, 0, "Select", "SelectRect"},
        {&TCurrentTool::SelectSelectEllipse, 5, 1, "Select", "SelectEllipse"},
        {&TCurrentTool::SelectSelectPolygon, 5, 2, "Select", "SelectPolygon"},
        {&TCurrentTool::SelectLasso, 5, 3, "Select", "Lasso"},
        {&TCurrentTool::SelectWand, 5, 4, "Select", "Wand"},
        {&TCurrentTool::SelectSelectPen, 5, 5, "Select", "SelectPen"},
        {&TCurrentTool::SelectMove, 6, 0, "Move", "Move"},
        {&TCurrentTool::SelectMoveSub1, 6, 1, "Move", "MoveSub1"},
        {&TCurrentTool::SelectHand, 7, 0, "View", "Hand"},
        {&TCurrentTool::SelectViewSub1, 7, 1, "View", "ViewSub1"},
        {&TCurrentTool::SelectSpoit, 7, 2, "View", "Spoit"},
        {&TCurrentTool::SelectZoomIn, 7, 3, "View", "ZoomIn"},
        {&TCurrentTool::SelectZoomOut, 7, 4, "View", "ZoomOut"},
        {&TCurrentTool::SelectViewSub5, 7, 5, "View", "ViewSub5"},
        {&TCurrentTool::SelectText, 8, 0, "Text", ""},
        {&TCurrentTool::SelectGradient, 9, 0, "Gradient", ""},
    };
    return cases;
}

// Each selector sets its kind and sub-kind, and afterwards exactly one
// family query and at most one sub-kind query hold.
TEST(CurrentTool_Select, EverySelectorAndItsQueries)
{
    for (const SelectorCase& c : SelectorCases()) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " sub " << c.subKind);
        // A new record for each case, since sub-kinds are remembered and one left by an earlier
        // selector could hide a selector that fails to set its own.
        TCurrentTool tool;
        (tool.*c.select)();
        EXPECT_EQ(tool.kind, c.kind);
        EXPECT_EQ(tool.SubKindOf(c.kind), c.subKind);
        // The family is wrapped in a std::string so that the text is compared; two plain char
        // pointers would be compared by address.
        for (const NamedQuery& q : FamilyQueries())
            EXPECT_EQ((tool.*q.query)(), q.name == std::string(c.family)) << q.name;
        // An empty subQuery equals no name in the list, so for Divide, Text and Gradient each of
        // these queries must be false.
        for (const NamedQuery& q : SubKindQueries())
            EXPECT_EQ((tool.*q.query)(), q.name == c.subQuery) << q.name;
        EXPECT_FALSE(tool.IsKind10With(0));
    }
}

TEST(CurrentTool_Select, FamiliesKeepTheirLastSubKind)
{
    TCurrentTool tool;
    // Written directly because no selector sets it. The value 2 shows later that SelectPath
    // changes the kind and leaves the sub-kind alone.
    tool.pathSub = 2;
    tool.SelectSelectEllipse();
    tool.SelectBrush();
    tool.SelectPath();
    // The ellipse choice, 1, outlives the switch to the brush and then to the path.
    EXPECT_EQ(tool.SubKindOf(kToolSelect), 1);
    EXPECT_EQ(tool.kind, kToolPath);
    EXPECT_EQ(tool.pathSub, 2);
    EXPECT_TRUE(tool.IsPathSub2());

    // Four families in a row get a sub-kind other than 0. The pen is current at the end, yet
    // SubKindOf still reads the values of the other three.
    tool.SelectBucket();
    tool.SelectZoomOut();
    tool.SelectMoveSub1();
    tool.SelectEraser();
    EXPECT_EQ(tool.SubKindOf(kToolFill), 4);
    EXPECT_EQ(tool.SubKindOf(kToolView), 4);
    EXPECT_EQ(tool.SubKindOf(kToolMove), 1);
    EXPECT_EQ(tool.SubKindOf(kToolPen), 3);
    EXPECT_EQ(tool.SubKindOf(kToolPath), 2);
    // Kinds without a stored sub-kind, and numbers that are no kind at all, answer 0 instead of
    // failing.
    for (int kind : {2, kToolDivide, kToolText, kToolGradient, kToolParametrised, -1})
        EXPECT_EQ(tool.SubKindOf(kind), 0) << kind;
}

TEST(CurrentTool_Select, SetSubKindActsOnTheCurrentFamilyOnly)
{
    TCurrentTool tool;
    tool.SelectFillRect();
    tool.SetSubKind(4);
    EXPECT_TRUE(tool.IsBucket());

    tool.SelectSelectRect();
    tool.SetSubKind(3);
    EXPECT_TRUE(tool.IsLasso());
    tool.SelectPath();
    tool.SetSubKind(1);
    EXPECT_TRUE(tool.IsPathSub1());

    // The snapshot holds fill 4, select 3 and path 1. Divide has no sub-kind to store, so the 2
    // passed to SetSubKind must be dropped; had it landed in one of these families, the comparison
    // would show it.
    TCurrentTool before = tool;
    before.SelectDivide();
    tool.SelectDivide();
    tool.SetSubKind(2);
    for (int kind : {kToolPen, kToolFill, kToolPath, kToolSelect, kToolMove, kToolView})
        EXPECT_EQ(tool.SubKindOf(kind), before.SubKindOf(kind)) << kind;
}

TEST(CurrentTool_Select, ParametrisedKind)
{
    TCurrentTool tool;
    tool.kind = kToolParametrised;
    tool.toolParam = 7;
    EXPECT_TRUE(tool.IsKind10With(7));
    EXPECT_FALSE(tool.IsKind10With(6));
    // The parameter is still 7, but the kind has changed, so the query must look at both.
    tool.kind = kToolText;
    EXPECT_FALSE(tool.IsKind10With(7));
}

struct CompositeCase {
    Selector select;
    int strokeShape;
    // The rows below fill these flags by position, so the order here must match the columns of the
    // table. Swapping two of them would still compile and would check the wrong query.
    bool polygonInput, penCurve, boxShape, twoPointDrag, layerEditing, showsBrushSize,
        brushOrSelectPen, penOrSelectPen, nonPen;
};

// The stroke shape counts only for the pen family. Several rows pair another tool with a shape
// that would matter for a pen: FillRect with a polygon takes no polygon input, and Hand or
// SelectPen with a line is no two-point drag. FillLine takes polygon input even when the shape is
// a line.
TEST(CurrentTool_Composite, QueriesOverToolsAndStrokeShapes)
{
    // Columns: polygon input, pen curve, box, two-point drag, layer editing,
    // brush size, brush or select pen, pen or select pen, non-pen tool.
    const CompositeCase cases[] = {
        {&TCurrentTool::SelectBrush, kStrokeFreehand, 0, 0, 0, 0, 1, 1, 1, 1, 0},
        {&TCurrentTool::SelectBrush, kStrokeLine, 0, 0, 0, 1, 1, 1, 1, 1, 0},
        {&TCurrentTool::SelectBrush, kStrokePolyline, 1, 0, 0, 0, 1, 1, 1, 1, 0},
        {&TCurrentTool::SelectBrush, kStrokePolygon, 1, 0, 0, 0, 1, 1, 1, 1, 0},
        {&TCurrentTool::SelectBrush, kStrokeRectangle, 0, 0, 0, 0, 1, 1, 1, 1, 0},
        {&TCurrentTool::SelectBrush, kStrokeCurve, 0, 1, 0, 0, 1, 1, 1, 1, 0},
        {&TCurrentTool::SelectDot, kStrokePolygon, 1, 0, 0, 0, 1, 0, 0, 1, 0},
        {&TCurrentTool::SelectPenSub2, kStrokeLine, 0, 0, 0, 1, 1, 1, 0, 1, 0},
        {&TCurrentTool::SelectEraser, kStrokeCurve, 0, 1, 0, 0, 1, 1, 0, 1, 0},
        {&TCurrentTool::SelectFillRect, kStrokePolygon, 0, 0, 1, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectFillEllipse, kStrokeFreehand, 0, 0, 1, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectFillPolygon, kStrokeFreehand, 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectFillLine, kStrokeLine, 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectBucket, kStrokeFreehand, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectFillFrame, kStrokeFreehand, 1, 0, 0, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectFillRectFrame, kStrokeFreehand, 0, 0, 1, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectPath, kStrokeFreehand, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectDivide, kStrokeFreehand, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {&TCurrentTool::SelectSelectRect, kStrokeFreehand, 0, 0, 1, 0, 0, 0, 0, 0, 1},
        {&TCurrentTool::SelectSelectEllipse, kStrokeFreehand, 0, 0, 1, 0, 0, 0, 0, 0, 1},
        {&TCurrentTool::SelectSelectPolygon, kStrokeFreehand, 1, 0, 0, 0, 0, 0, 0, 0, 1},
        {&TCurrentTool::SelectLasso, kStrokePolygon, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {&TCurrentTool::SelectWand, kStrokeFreehand, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {&TCurrentTool::SelectSelectPen, kStrokeLine, 0, 0, 0, 0, 0, 1, 1, 1, 0},
        {&TCurrentTool::SelectMove, kStrokeFreehand, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectHand, kStrokeLine, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {&TCurrentTool::SelectSpoit, kStrokeFreehand, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {&TCurrentTool::SelectViewSub5, kStrokeFreehand, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {&TCurrentTool::SelectText, kStrokeFreehand, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {&TCurrentTool::SelectGradient, kStrokeFreehand, 0, 0, 0, 1, 1, 0, 0, 0, 1},
    };
    // One settings object serves all the cases; the loop sets its stroke shape before each use, so
    // no case depends on the one before.
    auto settings = std::make_unique<CToolSettings>();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CompositeCase& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        settings->strokeShape = c.strokeShape;
        TCurrentTool tool;
        (tool.*c.select)();
        EXPECT_EQ(tool.IsPolygonInput(settings.get()), c.polygonInput);
        EXPECT_EQ(tool.IsPenCurve(settings.get()), c.penCurve);
        EXPECT_EQ(tool.IsBoxShape(), c.boxShape);
        EXPECT_EQ(tool.IsTwoPointDrag(settings.get()), c.twoPointDrag);
        // Pen, fill, path, move, text and gradient count as layer editing in this table; divide,
        // selection and view tools do not.
        EXPECT_EQ(tool.IsLayerEditingKind(), c.layerEditing);
        // Among the pen tools Dot is the exception with no brush size, while SelectPen has one
        // although it belongs to the selection family.
        EXPECT_EQ(tool.ShowsBrushSize(), c.showsBrushSize);
        EXPECT_EQ(tool.IsBrushOrSelectPen(), c.brushOrSelectPen);
        EXPECT_EQ(tool.IsPenOrSelectPen(), c.penOrSelectPen);
        // This is not the opposite of the query above: view tools such as Hand and Spoit give
        // false for both.
        EXPECT_EQ(tool.IsNonPenTool(), c.nonPen);
    }
}

// Null settings are allowed. The fresh record is the brush, and with no shape to read it must
// match none of the three special shapes.
TEST(CurrentTool_Composite, WithoutSettingsThePenIsFreehand)
{
    TCurrentTool tool;
    EXPECT_FALSE(tool.IsPolygonInput(nullptr));
    EXPECT_FALSE(tool.IsPenCurve(nullptr));
    EXPECT_FALSE(tool.IsTwoPointDrag(nullptr));
    // A gradient is a two-point drag whatever the stroke shape, so it needs no settings to say so.
    tool.SelectGradient();
    EXPECT_TRUE(tool.IsTwoPointDrag(nullptr));
}

TEST(CurrentTool_Record, CopyFromKeepsTheEdgeStrokeFlag)
{
    TCurrentTool source;
    source.keepEdgeStroke = true;
    // Each selector leaves its sub-kind behind and the last one decides the kind, so the record
    // ends as Move while view and select both hold 3. The direct writes in between do not touch
    // the kind.
    source.SelectZoomIn();
    source.SelectLasso();
    source.pathSub = 3;
    source.fillSub = 6;
    source.SelectMoveSub1();
    source.penSub = 2;
    source.toolParam = 9;

    TCurrentTool copy;
    copy.CopyFrom(source);
    // The source has the flag set and the target does not; the target keeps its own value while
    // the other fields are taken over.
    EXPECT_FALSE(copy.keepEdgeStroke);
    EXPECT_EQ(copy.kind, kToolMove);
    EXPECT_EQ(copy.penSub, 2);
    EXPECT_EQ(copy.fillSub, 6);
    EXPECT_EQ(copy.selectSub, 3);
    EXPECT_EQ(copy.pathSub, 3);
    EXPECT_EQ(copy.moveSub, 1);
    EXPECT_EQ(copy.viewSub, 3);
    EXPECT_EQ(copy.toolParam, 9);

    // The opposite case: the target's flag is set and the source's is not. Together the two cases
    // rule out a plain copy as well as combining both flags.
    copy.keepEdgeStroke = true;
    copy.CopyFrom(TCurrentTool());
    EXPECT_TRUE(copy.keepEdgeStroke);
    EXPECT_EQ(copy.kind, 0);

    // Unlike CopyFrom, Clear does reset the flag. Zero in the kind and the pen sub-kind means the
    // brush, so a cleared record is a usable tool.
    copy.Clear();
    EXPECT_FALSE(copy.keepEdgeStroke);
    EXPECT_TRUE(copy.IsBrush());
    EXPECT_EQ(copy.SubKindOf(kToolView), 0);
    EXPECT_EQ(copy.toolParam, 0);
}

// The process-wide record starts as the brush; this test restores it.
TEST(CurrentTool_Global, StartsAsTheBrushAndFollowsTheFreeSetters)
{
    TCurrentTool* tool = GetCurrentTool();
    ASSERT_NE(tool, nullptr);
    // Repeated calls return the same record, which lets the test hold on to one pointer and see
    // through it what the free setters do.
    EXPECT_EQ(GetCurrentTool(), tool);
    EXPECT_TRUE(tool->IsBrush());
    EXPECT_TRUE(tool->IsPenFamily());
    EXPECT_TRUE(IsBrushToolCurrent());

    SetHandTool();
    EXPECT_TRUE(IsHandToolCurrent());
    EXPECT_FALSE(IsBrushToolCurrent());
    SetEraserTool();
    EXPECT_TRUE(tool->IsEraser());
    SetFillRectTool();
    EXPECT_TRUE(tool->IsFillRect());
    SetGradientTool();
    EXPECT_TRUE(tool->IsGradient());
    SetSelectRectTool();
    EXPECT_TRUE(tool->IsSelectRect());
    SetBrushTool();
    EXPECT_TRUE(IsBrushToolCurrent());
    EXPECT_EQ(tool->SubKindOf(kToolView), 0);
    // The record outlives this test, so it is cleared to leave the brush current for whatever runs
    // next in the process.
    tool->Clear();
}

}  // namespace current_tool_test
} // namespace vorn
