#pragma once
// Guides drawn straight into 32-bit images: the two-tone guide line (the
// crosshair of script brushes, the snap overlay) and the circle outline of
// the view's brush-size circle; and the box of a rectangle or ellipse drag
// with the square and from-centre rules of the shape options.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;

// The line in colour1, then a parallel line one pixel beside it in colour2:
// one down for a mostly horizontal line, one right otherwise.
void DrawGuideLine32(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour1, TBpp32 colour2,
                     std::uint8_t opacity);

// The circle of that radius about (cx, cy) as a chain of pixels, one per
// column on flat stretches and one per row on steep ones. Returns the
// number of pixels plotted; a radius too small for one step plots nothing.
int DrawCircleOutline32(CImage32& image, double cx, double cy, double radius, TBpp32 colour, std::uint8_t opacity);

// A drag box from corner (x, y) with signed size (w, h).
struct TDragBox {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
};

// The box from the drag start a to the current point b: with square both
// sides take the larger magnitude, each keeping its sign; with fromCentre a
// is the centre, so the corner moves back by the size and the size doubles.
TDragBox MakeDragBox(double ax, double ay, double bx, double by, bool square, bool fromCentre);

} // namespace vorn
