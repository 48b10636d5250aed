#pragma once
// The engine's one record of drawing guides and snapping: grid snapping of
// shape points, the active drawing guide (the snap kind) with its
// parameters, the curve guide with its on-canvas controls, the script-brush
// base points and the choice of a 3D guide. Owned by the engine context and
// shared by every document. Document coordinates are document pixels, view
// coordinates pixels of the canvas widget. GUI thread only.
//
// Snap kinds: 0 off, 1 parallel lines, 2 crisscross, 3 vanishing point of
// two lines, 4 radial lines, 5 concentric circles, 6 free curve, 7 3D.
#include "engine/image/image32.h"
#include "engine/support/point_list.h"
#include "engine/support/rect.h"

namespace vorn {

enum ESnapKind : int {
    kSnapOff = 0,
    kSnapParallel = 1,
    kSnapCrisscross = 2,
    kSnapFour = 3,
    kSnapRadial = 4,
    kSnapCircle = 5,
    kSnapCurve = 6,
    kSnap3D = 7,
};

struct TSnapSettings {
    int GetMode() const { return gridSnap; }
    void SetMode(int mode) { gridSnap = mode; }
    int GetSnapKind() const { return snapKind; }
    void SetSnapKind(int kind) { snapKind = kind; }
    // Base point and second point unset; every change of the current brush
    // calls it.
    void ResetGuidePoints();
    // No point of the four-point guide placed, no vanishing point.
    void ResetVanishingPoint();
    // Mirror the curve within its own bounds, then back it up; a curve of
    // fewer than 2 points stays as it is.
    void FlipCurveVertically();
    void FlipCurveHorizontally();
    // 33 points on the circle about (x, y), from (x, y + radius) round to
    // the same point again.
    void MakeCircleCurve(double x, double y, double radius);
    // The panel icons become white squares of 20 UI-scaled pixels.
    void ResetGuideImages();

    // One button of the curve guide's panel (snap off, flip vertically,
    // flip horizontally, rotate): its icon and where it is drawn (view).
    struct TCurveButton {
        CImage32 icon;
        TRect rect;
    };

    // 1: shape points snap to the document grid.
    int gridSnap = 0;
    int snapKind = 0;
    // Centre of the radial and circle guides (document).
    int centreX = 10;
    int centreY = 10;
    // Radius of the circle guide; the shape tools set it at each press.
    int radius = 10;
    // Line 1 from point 0 to point 1, line 2 from point 2 to point 3.
    TPointD fourPoints[4] = {};
    int fourPointCount = 0;
    // Where the two lines meet, stored when the guide is drawn complete.
    int vanishX = 0;
    int vanishY = 0;
    // The crisscross line a stroke follows: 0 horizontal, 1 vertical.
    int crisscrossVertical = 0;
    // 1 when the stroke runs across the parallel angle.
    int parallelPerpendicular = 0;
    // Direction of the parallel lines, radians.
    double parallelAngle = 0.7853981633974483;
    // The point through which the parallel direction was set.
    int directionX = 0;
    int directionY = 0;

    // The curve guide (document), a copy taken by flips, drags and
    // activation, and the smoothed curve in view pixels that strokes snap to.
    TPointList curvePoints;
    TPointList curveBackup;
    TPointList curveViewPolyline;
    // The curve's control panel (view).
    TRect curvePanelRect;
    bool moveCurveDrag = false;
    bool pointDrag = false;
    int dragPointIndex = -1;
    double curveDragValue = 1.0;
    // Last pointer position in the document, kept by the shape tools.
    double hoverX = 0.0;
    double hoverY = 0.0;
    bool curveUsable = false;
    bool curveClosed = false;
    // The curve is an ellipse made by a Ctrl drag.
    bool curveByCtrlDrag = false;
    bool ctrlAtCurvePress = false;
    int curveIndex = -1;
    // Engine clock of the last curve change.
    int curveChangeMs = 0;
    bool noScaleWhileRotating = false;
    // Rotate about (pivotX, pivotY) instead of the curve's centre.
    bool usePivot = false;
    double pivotX = 0.0;
    double pivotY = 0.0;
    TCurveButton curveButtons[4];
    bool rotateDrag = false;
    // Radians.
    double rotation = 0.0;
    // Scale handles: horizontal, vertical, both axes (view).
    TRect scaleHandleH;
    TRect scaleHandleV;
    TRect scaleHandleHV;
    bool scaleDragH = false;
    bool scaleDragV = false;
    bool scaleDragHV = false;

    // Script-brush base point and the second point that follows the
    // pointer (document); -1, -1 is unset.
    double basePointX = -1.0;
    double basePointY = -1.0;
    double secondPointX = -1.0;
    double secondPointY = -1.0;

    // The 3D guide choice: 0 chosen, -1 none; then the chosen object's layer
    // and object index, the vanishing point or direction taken (-1 none) and
    // a further index. All six are -1 when a new choice begins.
    int chosen3D = -1;
    int chosen3DLayer = -1;
    int chosen3DObject = -1;
    int chosen3DVanishingPoint = -1;
    int chosen3DDirection = -1;
    int chosen3DExtra = -1;

    // The active guide is being defined with the pointer.
    bool editing = false;
};

} // namespace vorn
