#pragma once
// The pointer while pixels float in the view's free transform, whatever
// tool is current: hovering finds a handle, the inside or the outside of
// the transformed area; a press on a handle scales (rectangle mode),
// moves a corner or an edge (distort mode; Ctrl on a handle switches a
// rectangle to it) or a mesh point; a press inside moves the whole; a
// press outside rotates about the centre.
//
// Positions are view pixels after the device scale, as the shape tools
// keep them. Handles are hit within the controller's tolerance (7 view
// pixels); of several handles in reach the last one tested wins.
// GUI thread only.
namespace vorn {

class CMangaToolController;
struct TTransformHit;

enum ETransformHitResult : int { kTransformOnHandle = 0, kTransformInside = 1, kTransformOutside = 2 };

// Rectangle handles: 0 top-left, 1 top, 2 top-right, 3 right,
// 4 bottom-right, 5 bottom, 6 bottom-left, 7 left. Corner handles (Ctrl in
// the rectangle mode, or the distort mode): 0..3 the corners top-left,
// top-right, bottom-right, bottom-left, 4 + n the midpoint of the edge from
// corner n to the next. Mesh: columns x row + column.
// With collect, the rectangle's eight handle points are kept in the
// transform's outline list (a handle drag measures from them).
int HitTestTransform(CMangaToolController& controller, int x, int y, TTransformHit& hit, bool collect);

// One drag step from (prevX, prevY) to (x, y) of what the press hit; the
// view redraws.
void DragTransformHandle(CMangaToolController& controller, double x, double y, double prevX, double prevY);

// True while the view's free transform floats pixels.
bool IsTransformFloating(const CMangaToolController& controller);

// The press, move and release of the pointer while pixels float; each
// returns update flags.
int PressTransform(CMangaToolController& controller, double x, double y);
int MoveTransform(CMangaToolController& controller, double x, double y, double prevX, double prevY, bool pressed);
int ReleaseTransform(CMangaToolController& controller, double x, double y);

} // namespace vorn
