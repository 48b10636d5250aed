#pragma once
// Cursor ids that CMangaToolController::ChooseCursor returns. The canvas
// window shows its cursor image or a standard shape for each; ids it has no
// own cursor for show the arrow.
namespace vorn {

enum EToolCursor : int {
    kCursorArrow = 0,
    kCursorBrush = 1,
    kCursorMove = 2,
    kCursorHand = 3,
    kCursorTurn = 4,
    kCursorZoomIn = 6,
    kCursorZoomOut = 7,
    kCursorCross = 8,
    kCursorEraser = 10,
    kCursorSelectRect = 12,
    kCursorWand = 15,
    kCursorBucket = 18,
    kCursorPick = 19,
    kCursorForbidden = 21,
    kCursorMoveLinked = 26,
    kCursorBrushDisabled = 27,
    kCursorSelectionMove = 28,
    kCursorSnapBrush = 29,
    kCursorGradient = 30,
    kCursorStraightBrush = 32,
    kCursorMoveSelection = 33,
    kCursorMoveSelectionCopy = 34,
    kCursorLayerPick = 35,
    kCursorBusy = 36,
    kCursorLasso = 37,
    kCursorSelectPolygon = 40,
    kCursorSelectEllipse = 43,
    // The path tool's states; the window shows the arrow for them.
    kCursorPathIdle = 46,
    kCursorSizeAll = 47,
    kCursorPathAdd = 48,
    kCursorPathRemove = 49,
    kCursorStrokeWidth = 50,
    kCursorResizeByAnchor = 52,
    kCursorSegmentAdd = 53,
    kCursorVertexRemove = 54,
    kCursorResizeHorizontal = 55,
    kCursorResizeVertical = 56,
    kCursorText = 57,
    kCursorRotate = 59,
    kCursorDivide = 62,
};

// The four ids that show a view manipulation (hand, rotation, zoom).
inline bool IsViewCursor(int id)
{
    return id == kCursorHand || id == kCursorRotate || id == kCursorZoomIn || id == kCursorZoomOut;
}

} // namespace vorn
