#pragma once
// The press, drag and release cycle of every tool that is not a freehand
// brush stroke, and the entry points of the single pointer: the editor hands
// the pointer's press, move and release here; pen tools go on to the stroke
// tool through the controller's mouse samples, the view gestures (hand
// scroll, rotation by drag, zoom by Space+Ctrl click) act on the view.
// Part of one tool controller, which owns it. GUI thread only.
//
// Coordinates given to the entry points are view pixels before the device
// scale; the record keeps view pixels after it and document pixels.
#include <cstdint>

namespace vorn {

class CMangaToolController;

// The vector-anchor and material hit record.
struct TAnchorHit {
    int layerIndex = 0;
    int objectIndex = 0;
    int anchorIndex = 0;
    int materialHandle = 0;
    std::uint8_t anchorHit = 0;
    std::uint8_t segmentHit = 0;
    std::uint8_t objectHit = 0;
    std::uint8_t midpointHit = 0;
    std::uint8_t anchorMoving = 0;
    std::uint8_t strokeTransforming = 0;
    std::uint8_t objectsPicked = 0;
    std::uint8_t materialStretching = 0;
    std::uint8_t objectChanged = 0;
    int segmentIndex = -1;
    double segmentX = 0.0;
    double segmentY = 0.0;
    double boxLeft = 0.0;
    double boxTop = 0.0;
    double boxRight = 0.0;
    double boxBottom = 0.0;
    int vertexX = 0;
    int vertexY = 0;
    int nextVertexX = 0;
    int nextVertexY = 0;

    // Flags to 0, the segment to none; the four indices stay.
    void Clear();
    bool IsDragActive() const { return anchorMoving != 0 || strokeTransforming != 0 || objectsPicked != 0; }
};

// The free-transform hit record.
struct TTransformHit {
    int handle = -1;
    int hitViewX = 0;
    int hitViewY = 0;
    std::uint8_t onHandle = 0;
    std::uint8_t inside = 0;
    std::uint8_t outside = 0;
    int result = -1;

    void Reset();
    bool IsHit() const { return onHandle != 0 || inside != 0 || outside != 0; }
};

// Handles of a box: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
// 5 bottom, 6 bottom-left, 7 left.
bool IsVerticalSideHandle(int handle);
bool IsHorizontalSideHandle(int handle);
bool IsCornerHandle(int handle);

// View gesture of the drag in progress.
class CMangaView;

// The line's end moved onto the nearest multiple of 45 degrees on the
// screen, keeping its length, when it is within 5 degrees of one.
void ConstrainLineOnScreen(const CMangaView& view, int x0, int y0, int& x1, int& y1);

enum EViewGesture : int { kGestureNone = 0, kGestureScroll = 1, kGestureRotate = 2 };

class CShapeTools {
public:
    explicit CShapeTools(CMangaToolController* owner) : controller(owner) {}
    CShapeTools(const CShapeTools&) = delete;
    CShapeTools& operator=(const CShapeTools&) = delete;

    // Every tool that records a step (a stroke, a fill, a selection, a move)
    // begins here: an undo or redo stopped by memory part way is finished
    // first (FinishPendingStep), its update flags joining the press's.
    int OnPress(int pressButton, double x, double y, double pressure);
    int OnMove(int moveButton, double x, double y, double pressure);
    int OnRelease(int releaseButton, double x, double y, double pressure);
    // Marks the double-click, so that its press adds no point, and resets the
    // angle when the rotation drag is armed (or the hand tool has Shift).
    int OnDoubleClickRelease();
    int ViewGestureMode() const;
    // The pending layer move, then the pending selection move, each
    // committed as one undo step; their flags combined. The pending flags
    // are cleared in any case.
    int CommitPending();
    // The pending layer move and selection move dropped without an undo
    // step (the lifted pixels go back): NAVI_R and CHILD_R when one was pending, else 0
    // (also without an active layer, flags kept).
    int CancelPending();
    void Reset(bool full);
    void Clear();
    // The release of the bucket, magic wand, gradient and divide tools: the
    // one editing operation of the drag, and its update flags. A drag that
    // moved a point of the curve guide divides nothing.
    int ReleaseEditTools(bool curvePointDragged);

    // The box of a shape drag in document units, with its size along the
    // screen (vw, vh): snapped points, square and from-centre options, and
    // on a turned view a box aligned with the screen about its centre.
    void GetShapeBox(bool square, bool fromCentre, double& x, double& y, double& w, double& h, double& vw,
                     double& vh) const;
    // The box of a brush shape: raw points, made non-negative.
    void GetBrushBox(double& x, double& y, double& w, double& h) const;
    // Bitmap and rectangular-frame handles 0..7 of the current material
    // item, polygon-frame vertices and edge midpoints; -1 for none.
    int HitTestMaterialHandle(int viewX, int viewY) const;
    // Fills the hit record with what lies under the view point on the
    // active vector layer; true when a vertex or handle was hit.
    bool HitTestAnchor(int viewX, int viewY, TAnchorHit& hit) const;

    std::uint8_t pendingLayerMove = 0;
    std::uint8_t pendingSelectionMove = 0;
    std::uint8_t doubleClickSeen = 0;
    double smoothX = 0.0;
    double smoothY = 0.0;
    double smoothPrevX = 0.0;
    double smoothPrevY = 0.0;
    CMangaToolController* controller = nullptr;
    std::uint8_t pointerDown = 0;
    std::uint8_t pressed = 0;
    int button = 1;
    std::uint8_t hadPolygonPoints = 0;
    std::uint8_t spaceAtPress = 0;
    std::uint32_t pressTimeMs = 0;
    std::uint32_t lastViewChangeMs = 0;
    std::uint8_t zoomDragStepped = 0;
    double lastStrokeX = 0.0;
    double lastStrokeY = 0.0;
    // A stroke sample has been drawn in this window: a Shift-click line
    // needs a point to start from.
    std::uint8_t lastStrokeKnown = 0;
    std::uint8_t materialMoving = 0;
    std::uint8_t materialRotating = 0;
    int dragOriginX = 0;
    int dragOriginY = 0;
    double lastViewX = 0.0;
    double lastViewY = 0.0;
    double docX = 0.0;
    double docY = 0.0;
    double pressViewX = 0.0;
    double pressViewY = 0.0;
    double pressDocX = 0.0;
    double pressDocY = 0.0;
    double snapViewX = 0.0;
    double snapViewY = 0.0;
    double snapDocX = 0.0;
    double snapDocY = 0.0;
    double pressSnapViewX = 0.0;
    double pressSnapViewY = 0.0;
    double pressSnapDocX = 0.0;
    double pressSnapDocY = 0.0;
    std::uint8_t sizeDragActive = 0;
    std::uint8_t sizeDragMoved = 0;
    int sizeDragLastX = 0;
    std::uint8_t selectionDragMove = 0;
    // View pixels the canvas scrolled by itself since the press (the edge
    // scroll of a drag): the press point now lies at pressView + this.
    double scrollOffsetX = 0.0;
    double scrollOffsetY = 0.0;
    std::uint8_t scrollArmed = 0;
    std::uint8_t rotateArmed = 0;
    // Movement filter of the stroke input (view pixels per move).
    double velocityX = 0.0;
    double velocityY = 0.0;

private:
    // The press of the current tool, on a page the history knows.
    int PressTool(int pressButton, double x, double y, double pressure);
    // Maps (x, y) (view, after the device scale) to the document; with no
    // point snapping the snapped point is the point itself.
    void MapPoint(double x, double y, double& outDocX, double& outDocY) const;
    // The document point moved by grid snapping (SnapPoint).
    void SnapToGrid(double x, double y, double& outX, double& outY) const;
    bool IsPenStrokeInput() const;
    // The brush tool with a script brush that draws from a base point.
    bool UsesScriptBasePoint() const;
    int MoveView(double dx, double dy, double x, double y);
    // The move with (x, y) already scaled; the press runs it as its first move.
    int MoveScaled(double x, double y, double pressure);
    // The state a release leaves, whether its command landed or threw.
    void EndPress();

    // Box and polygon shapes (shape_tool_box.cpp).
    int PressShapes(bool layerEditable, bool selectionEditable);
    bool PressShiftLine();
    void MoveShapes(bool layerEditable, bool selectionEditable);
    // Nothing after a drag that moved a point of the curve guide.
    int ReleaseShapes(bool curvePointDragged);
    int ReleaseSelectionDrag();
    bool TakesPointsOneByOne() const;

    // Vector anchors (vector_anchor_tool.cpp).
    int PressAnchors(bool layerEditable);
    int DragAnchors();
    int ReleaseAnchors();

    // Material items (material_tool.cpp).
    int PressMaterials();
    int DragMaterials(double dx, double dy, double x, double y);
    int ReleaseMaterials();

    // Zoom by a Space+Ctrl drag (view_gesture.cpp).
    int DragZoom(double x, double y);
};

} // namespace vorn
