/*
 * Keeps the one program-wide record of the selected tool and answers how that tool takes input.
 * The queries combine the tool kind with the sub-kind stored for it and, for pen strokes, with the
 * stroke shape in the settings passed by the caller. Sub-kinds sit in separate fields, so
 * SetSubKind changes the choice of the current kind and leaves the others as they were. The free
 * functions at the end act on the same global object, so a change made through one shows in the
 * next query.
 */
#include "engine/brush/current_tool.h"

#include "engine/brush/tool_settings.h"

namespace vorn {

namespace {

// Constant-initialised, so it is all zero before any code runs.
TCurrentTool g_currentTool;

// Null settings count as freehand, so the shape queries can be asked before any settings exist.
int StrokeShapeOf(const CToolSettings* settings)
{
    return settings ? settings->strokeShape : kStrokeFreehand;
}

} // namespace

bool TCurrentTool::IsPolygonInput(const CToolSettings* settings) const
{
    switch (kind) {
    case kToolFill:
        return fillSub == 2 || fillSub == 3 || fillSub == 5;
    case kToolSelect:
        return selectSub == 2;
    case kToolPen: {
        const int shape = StrokeShapeOf(settings);
        return shape == kStrokePolyline || shape == kStrokePolygon;
    }
    default:
        return false;
    }
}

bool TCurrentTool::IsPenCurve(const CToolSettings* settings) const
{
    return IsPenFamily() && StrokeShapeOf(settings) == kStrokeCurve;
}

bool TCurrentTool::IsBoxShape() const
{
    if (IsSelectFamily())
        return selectSub == 0 || selectSub == 1;
    if (IsFillFamily())
        return fillSub == 0 || fillSub == 1 || fillSub == 6;
    return false;
}

bool TCurrentTool::IsTwoPointDrag(const CToolSettings* settings) const
{
    // Stroke shape alone decides for the pen family; the tests below run only for other tools.
    if (IsPenFamily())
        return StrokeShapeOf(settings) == kStrokeLine;
    return IsGradient() || IsViewSub5() || IsDivide();
}

bool TCurrentTool::IsLayerEditingKind() const
{
    switch (kind) {
    case kToolPen:
    case kToolFill:
    case kToolPath:
    case kToolMove:
    case kToolText:
    case kToolGradient:
        return true;
    default:
        return false;
    }
}

bool TCurrentTool::ShowsBrushSize() const
{
    if (IsPenFamily())
        return penSub == 0 || penSub == 2 || penSub == 3;
    return IsSelectPen();
}

bool TCurrentTool::IsNonPenTool() const
{
    switch (kind) {
    case kToolFill:
    case kToolPath:
    case kToolDivide:
    case kToolMove:
    case kToolText:
    case kToolGradient:
        return true;
    // Here the sub-kind decides: selectSub 5 gives false, any other value true.
    case kToolSelect:
        return selectSub != 5;
    default:
        return false;
    }
}

void TCurrentTool::CopyFrom(const TCurrentTool& other)
{
    kind = other.kind;
    penSub = other.penSub;
    fillSub = other.fillSub;
    selectSub = other.selectSub;
    pathSub = other.pathSub;
    moveSub = other.moveSub;
    viewSub = other.viewSub;
    toolParam = other.toolParam;
}

// Returns a pointer to member, so reading and writing share one mapping from kind to field. Kinds
// without a sub-kind, such as kToolText, give null: SetSubKind then changes nothing and SubKindOf
// returns 0, which can also be a stored sub-kind.
int TCurrentTool::*TCurrentTool::SubKindField(int toolKind)
{
    switch (toolKind) {
    case kToolPen:
        return &TCurrentTool::penSub;
    case kToolFill:
        return &TCurrentTool::fillSub;
    case kToolPath:
        return &TCurrentTool::pathSub;
    case kToolSelect:
        return &TCurrentTool::selectSub;
    case kToolMove:
        return &TCurrentTool::moveSub;
    case kToolView:
        return &TCurrentTool::viewSub;
    default:
        return nullptr;
    }
}

void TCurrentTool::SetSubKind(int subKind)
{
    if (int TCurrentTool::*field = SubKindField(kind))
        this->*field = subKind;
}

int TCurrentTool::SubKindOf(int toolKind) const
{
    const int TCurrentTool::*field = SubKindField(toolKind);
    return field ? this->*field : 0;
}

TCurrentTool* GetCurrentTool()
{
    // Points at a static object: never null, and not the caller's to delete.
    return &g_currentTool;
}

void SetBrushTool()
{
    g_currentTool.SelectBrush();
}

void SetEraserTool()
{
    g_currentTool.SelectEraser();
}

void SetFillRectTool()
{
    g_currentTool.SelectFillRect();
}

void SetGradientTool()
{
    g_currentTool.SelectGradient();
}

void SetSelectRectTool()
{
    g_currentTool.SelectSelectRect();
}

void SetHandTool()
{
    g_currentTool.SelectHand();
}

bool IsBrushToolCurrent()
{
    return g_currentTool.IsBrush();
}

bool IsHandToolCurrent()
{
    return g_currentTool.IsHand();
}

} // namespace vorn
