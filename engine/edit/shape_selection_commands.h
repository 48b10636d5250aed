#pragma once
// The rectangle, ellipse, polygon and lasso selection tools: a shape
// rasterised straight into the selection mask (255 to replace or add, 0 to
// subtract), anti-aliased when the tool settings' selection anti-aliasing is
// on, as one undo step named by shape and mode ("Select (Rect)", "Select
// (+Ellipse)", "Select (-Polygon)" ...). The record holds the whole mask for
// a replacement and the shape's area for adding or subtracting, with the
// shape code the mask had before.
//
// Boxes come as the dragged (x, y, w, h) in document coordinates (either
// corner order) with (rw, rh), the box's size along the view's axes; on a
// rotated view (context.view's angle) the box is the rotated rectangle of
// rw x rh about the box centre. An unrotated rectangle without round corners
// keeps hard edges and, when it replaces, sets the shape code 1; every other
// shape sets 2. A box without area (a click, or a rectangle wholly off the
// canvas) only deselects ("Select (Clear)"), and only when something is
// selected.
//
// Refused while the engine is busy. Need context.document, context.history
// and context.toolSettings; context.view may be null (no rotation).
// Application thread.
#include "engine/support/point_list.h"

namespace vorn {

struct TEditContext;

enum ESelectMode : int {
    kSelectReplace = 0,
    kSelectAdd = 1,
    kSelectSubtract = 2,
};

void SelectRect(const TEditContext& context, double x, double y, double w, double h, double rw, double rh, int mode);
void SelectEllipse(const TEditContext& context, double x, double y, double w, double h, double rw, double rh,
                   int mode);
// The closed outline of the points (round corners: a smooth closed curve
// through them); the even-odd or non-zero rule by the tool settings. The
// point list is emptied. Fewer than 3 points, or points on one line, fill
// nothing, yet a replacement still empties the selection.
void SelectPolygon(const TEditContext& context, TPointList& points, int mode);

} // namespace vorn
