#pragma once
// Which tool is selected: a tool kind (the family) and, per family, the
// sub-kind last chosen in it, so that returning to a family restores its
// last sub-kind. One process-wide instance, shared by every document
// window; the main window's tool commands write it, the tools, cursors and
// menus query it. Selecting never resets another family's sub-kind.
// GUI thread only.
namespace vorn {

class CToolSettings;

// Tool kinds. Kind 2 exists but nothing selects it.
constexpr int kToolPen = 0;
constexpr int kToolFill = 1;
constexpr int kToolPath = 3;
constexpr int kToolDivide = 4;
constexpr int kToolSelect = 5;
constexpr int kToolMove = 6;
constexpr int kToolView = 7;
constexpr int kToolText = 8;
constexpr int kToolGradient = 9;
// A kind told apart by toolParam.
constexpr int kToolParametrised = 10;

struct TCurrentTool {
    // Set by the stroke tool when an edge stroke of fixed full opacity
    // starts with Ctrl held: the work mask planes then stay from one stroke
    // to the next and the taper is not applied.
    bool keepEdgeStroke = false;
    int kind = kToolPen;
    // Pen: 0 brush, 1 dot, 2 plain or pattern renderer, 3 eraser.
    int penSub = 0;
    // Fill: 0 rectangle, 1 ellipse, 2 polygon, 3 line, 4 bucket, 5 frame,
    // 6 rectangle frame.
    int fillSub = 0;
    // Select: 0 rectangle, 1 ellipse, 2 polygon, 3 lasso, 4 wand, 5 select
    // pen or select eraser.
    int selectSub = 0;
    int pathSub = 0;
    // Move: 0 move, 1.
    int moveSub = 0;
    // View: 0 hand, 1, 2 eyedropper, 3 zoom in, 4 zoom out, 5 two-point drag.
    int viewSub = 0;
    int toolParam = 0;

    void SelectBrush() { Select(kToolPen, penSub, 0); }
    void SelectDot() { Select(kToolPen, penSub, 1); }
    void SelectPenSub2() { Select(kToolPen, penSub, 2); }
    void SelectEraser() { Select(kToolPen, penSub, 3); }
    void SelectFillRect() { Select(kToolFill, fillSub, 0); }
    void SelectFillEllipse() { Select(kToolFill, fillSub, 1); }
    void SelectFillPolygon() { Select(kToolFill, fillSub, 2); }
    void SelectFillLine() { Select(kToolFill, fillSub, 3); }
    void SelectBucket() { Select(kToolFill, fillSub, 4); }
    void SelectFillFrame() { Select(kToolFill, fillSub, 5); }
    void SelectFillRectFrame() { Select(kToolFill, fillSub, 6); }
    // Keeps the path sub-kind.
    void SelectPath() { kind = kToolPath; }
    void SelectDivide() { kind = kToolDivide; }
    void SelectSelectRect() { Select(kToolSelect, selectSub, 0); }
    void SelectSelectEllipse() { Select(kToolSelect, selectSub, 1); }
    void SelectSelectPolygon() { Select(kToolSelect, selectSub, 2); }
    void SelectLasso() { Select(kToolSelect, selectSub, 3); }
    void SelectWand() { Select(kToolSelect, selectSub, 4); }
    void SelectSelectPen() { Select(kToolSelect, selectSub, 5); }
    void SelectMove() { Select(kToolMove, moveSub, 0); }
    void SelectMoveSub1() { Select(kToolMove, moveSub, 1); }
    void SelectHand() { Select(kToolView, viewSub, 0); }
    void SelectViewSub1() { Select(kToolView, viewSub, 1); }
    void SelectSpoit() { Select(kToolView, viewSub, 2); }
    void SelectZoomIn() { Select(kToolView, viewSub, 3); }
    void SelectZoomOut() { Select(kToolView, viewSub, 4); }
    void SelectViewSub5() { Select(kToolView, viewSub, 5); }
    void SelectText() { kind = kToolText; }
    void SelectGradient() { kind = kToolGradient; }

    bool IsPenFamily() const { return kind == kToolPen; }
    bool IsFillFamily() const { return kind == kToolFill; }
    bool IsPath() const { return kind == kToolPath; }
    bool IsDivide() const { return kind == kToolDivide; }
    bool IsSelectFamily() const { return kind == kToolSelect; }
    bool IsMoveFamily() const { return kind == kToolMove; }
    bool IsViewFamily() const { return kind == kToolView; }
    bool IsText() const { return kind == kToolText; }
    bool IsGradient() const { return kind == kToolGradient; }

    bool IsBrush() const { return IsPenFamily() && penSub == 0; }
    bool IsDot() const { return IsPenFamily() && penSub == 1; }
    bool IsPenSub2() const { return IsPenFamily() && penSub == 2; }
    bool IsEraser() const { return IsPenFamily() && penSub == 3; }
    bool IsFillRect() const { return IsFillFamily() && fillSub == 0; }
    bool IsFillEllipse() const { return IsFillFamily() && fillSub == 1; }
    bool IsFillPolygon() const { return IsFillFamily() && fillSub == 2; }
    bool IsFillLine() const { return IsFillFamily() && fillSub == 3; }
    bool IsBucket() const { return IsFillFamily() && fillSub == 4; }
    bool IsFillFrame() const { return IsFillFamily() && fillSub == 5; }
    bool IsFillRectFrame() const { return IsFillFamily() && fillSub == 6; }
    bool IsPathSub0() const { return IsPath() && pathSub == 0; }
    bool IsPathSub1() const { return IsPath() && pathSub == 1; }
    bool IsPathSub2() const { return IsPath() && pathSub == 2; }
    bool IsPathSub3() const { return IsPath() && pathSub == 3; }
    bool IsSelectRect() const { return IsSelectFamily() && selectSub == 0; }
    bool IsSelectEllipse() const { return IsSelectFamily() && selectSub == 1; }
    bool IsSelectPolygon() const { return IsSelectFamily() && selectSub == 2; }
    bool IsLasso() const { return IsSelectFamily() && selectSub == 3; }
    bool IsWand() const { return IsSelectFamily() && selectSub == 4; }
    bool IsSelectPen() const { return IsSelectFamily() && selectSub == 5; }
    bool IsMove() const { return IsMoveFamily() && moveSub == 0; }
    bool IsMoveSub1() const { return IsMoveFamily() && moveSub == 1; }
    bool IsHand() const { return IsViewFamily() && viewSub == 0; }
    bool IsViewSub1() const { return IsViewFamily() && viewSub == 1; }
    bool IsSpoit() const { return IsViewFamily() && viewSub == 2; }
    bool IsZoomIn() const { return IsViewFamily() && viewSub == 3; }
    bool IsZoomOut() const { return IsViewFamily() && viewSub == 4; }
    bool IsViewSub5() const { return IsViewFamily() && viewSub == 5; }
    bool IsKind10With(int param) const { return kind == kToolParametrised && toolParam == param; }

    // The composite queries that depend on the pen's stroke shape read it
    // from the tool settings; without settings the shape is freehand.

    // Shapes entered point by point: polygon, line and frame fills, polygon
    // selections, and polyline or polygon pen strokes.
    bool IsPolygonInput(const CToolSettings* settings) const;
    bool IsPenCurve(const CToolSettings* settings) const;
    // Rectangle and ellipse selections and fills, rectangle-frame fills.
    bool IsBoxShape() const;
    // Dragged from a start point to an end point: line pen strokes, the
    // gradient, view sub-kind 5 and frame divide.
    bool IsTwoPointDrag(const CToolSettings* settings) const;
    bool IsLayerEditingKind() const;
    // Every pen but the dot pen, and the select pen.
    bool ShowsBrushSize() const;
    bool IsBrushOrSelectPen() const { return IsBrush() || IsSelectPen(); }
    bool IsPenOrSelectPen() const { return IsPenFamily() || IsSelectPen(); }
    // Fill, path, divide, select (not the select pen), move, text, gradient.
    bool IsNonPenTool() const;

    // Every field 0: the brush.
    void Clear() { *this = TCurrentTool(); }
    // The kind, the six sub-kinds and toolParam; keepEdgeStroke stays.
    void CopyFrom(const TCurrentTool& other);
    // Stores the value as the current family's sub-kind; nothing for a kind
    // without sub-kinds.
    void SetSubKind(int subKind);
    // The sub-kind last chosen in the family of that kind; 0 for a kind
    // without sub-kinds.
    int SubKindOf(int toolKind) const;

private:
    void Select(int toolKind, int& subField, int subKind)
    {
        kind = toolKind;
        subField = subKind;
    }
    // The sub-kind field of a family; null for a kind without sub-kinds.
    static int TCurrentTool::*SubKindField(int toolKind);
};

// The process-wide instance, all zero (the brush) before the program runs.
TCurrentTool* GetCurrentTool();
void SetBrushTool();
void SetEraserTool();
void SetFillRectTool();
void SetGradientTool();
void SetSelectRectTool();
void SetHandTool();
bool IsBrushToolCurrent();
bool IsHandToolCurrent();

} // namespace vorn
