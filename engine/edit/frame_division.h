#pragma once
// Division of comic frames (panels) with a gutter between the parts: along
// a line the divide tool draws (every frame it crosses exactly twice is cut
// in two), into a grid of rows and columns, or by one cut at a point. Frames
// are the rectangle and polygon frame objects of a vector layer or the
// rectangle and polygon frame items of a layer's material list.
//
// Gutters: a straight cut of a rectangle leaves exactly the gap between the
// parts for odd and even gaps alike; oblique cuts turn frames into polygons
// whose cut edges move half the gap apart along their own edges. Gaps come
// from the engine settings or the tool settings (pixels, or millimetres at
// the document's resolution), as each operation says below.
//
// Each operation records the whole layer once (one undo step) before its
// first change and refuses before recording. Room for every new part is
// checked first, so a full list (1024 objects or items) refuses the whole
// operation instead of shrinking frames whose other part cannot be made.
// Application thread.
#include "engine/support/point_list.h"

namespace vorn {

struct TEditContext;

// Dispatch of the divide tool: the active vector layer's frame objects, any
// other layer's frame items. Refuses while the engine is busy and for a
// line of zero length. True when something was cut.
bool DivideFramesAlongLine(const TEditContext& context, int x0, int y0, int x1, int y1, bool noGap);
// "Div Frame"; noGap lets the parts touch (overlap by one for odd gaps).
bool DivideFrameByLine(const TEditContext& context, int x0, int y0, int x1, int y1, bool noGap);
// "Div Frame (Material)".
bool DivideMaterialFrameByLine(const TEditContext& context, int x0, int y0, int x1, int y1);
// Dispatch of the layer menu's grid division.
bool DivideFrameAt(const TEditContext& context, int x, int y, int rows, int columns, int gapX, int gapY,
                   bool gapsInPixels);
// "Div Frame (Vector)": the rectangle frame at (x, y) into rows x columns;
// gaps in millimetres unless gapsInPixels.
bool DivideFrameGrid(const TEditContext& context, int x, int y, int rows, int columns, int gapX, int gapY,
                     bool gapsInPixels);
// "Div Frame (Vector)" of the current rectangle frame item, tool gaps.
bool DivideMaterialFrameGrid(const TEditContext& context, int rows, int columns);
// "Div Frame": the rectangle frame object at (x, y) cut once, across at y
// (horizontalCut) or down at x; refused when a part would be too small.
bool DivideFrameRectAt(const TEditContext& context, int x, int y, bool horizontalCut);
// The first (bottom-most) rectangle frame object of the active vector layer
// whose box holds the point; index -1 and false when there is none.
bool FindFrameRectAt(const TEditContext& context, int x, int y, int* index);

// Equal to the last bit or two of the larger magnitude.
bool NearlyEqual(double a, double b);
// Four points forming an axis-aligned rectangle in either winding: its
// position and (positive) size.
bool PolygonToRect(const TPointList& points, double* x, double* y, double* width, double* height);

} // namespace vorn
