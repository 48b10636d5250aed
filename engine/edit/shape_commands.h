#pragma once
// The fill-shape tools: a filled rectangle, ellipse, polygon, thick polyline
// or comic-style frame (a band of the line width along the inside of a
// rectangle or polygon) drawn into the active raster layer through the
// selection, as one undo step ("Fill (Rect)", "Fill (Ellipse)", "Fill
// (RectFrame)", "Fill (Polygon)", "Fill (Line)", "Fill (Frame)"). The shape
// is rasterised into document-sized coverage holding the opacity, then
// painted with the colour (0 erases) by the layer's depth.
//
// Options come from the tool settings: fill anti-aliasing (an unrotated
// rectangle without round corners keeps hard edges whatever it says), line
// width (frames and lines), round corners and their rate (rectangles,
// polygons), the even-odd rule (polygons). Boxes are as for the shape
// selections: (x, y, w, h) dragged in document coordinates, (rw, rh) along
// the view's axes, rotated by context.view's angle.
//
// Nothing happens (no step) while the engine is busy, without an active
// raster layer, or with a hidden or locked one; the point-list forms empty
// the list once the layer is known to be raster, and need 3 points (the
// line 2). Memory running out ends a command with std::bad_alloc, the layer
// and the undo list as they were. Need context.document, context.history and
// context.toolSettings. Application thread.
#include "engine/support/pixel_types.h"
#include "engine/support/point_list.h"

namespace vorn {

struct TEditContext;

void ShapeRect(const TEditContext& context, double x, double y, double w, double h, double rw, double rh,
               TBpp32 colour, int opacity);
void ShapeEllipse(const TEditContext& context, double x, double y, double w, double h, double rw, double rh,
                  TBpp32 colour, int opacity);
void ShapeRectFrame(const TEditContext& context, double x, double y, double w, double h, double rw, double rh,
                    TBpp32 colour, int opacity);
void ShapePolygon(const TEditContext& context, TPointList& points, TBpp32 colour, int opacity);
void ShapeLine(const TEditContext& context, TPointList& points, TBpp32 colour, int opacity);
void ShapeFrame(const TEditContext& context, TPointList& points, TBpp32 colour, int opacity);

} // namespace vorn
