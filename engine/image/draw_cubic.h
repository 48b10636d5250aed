#pragma once
// A cubic Bezier segment drawn into a 32-bit image as a chain of one-pixel
// lines, one line per about four pixels of curve length.
#include "engine/support/pixel_types.h"

namespace vorn {

class CImage32;
struct TCubicSegment;

// L = SegmentLength(xs, ys, 4); nothing when L is 0 (or not finite). Lines
// run from the point at t to the point at t + 4 / L for t = 0, 4 / L, ...
// while t < 1, the last one possibly ending past t = 1 on the polynomial;
// each is drawn with DrawLine32 at full opacity.
void DrawCubic32(CImage32& image, TBpp32 colour, const TCubicSegment& xs, const TCubicSegment& ys);

} // namespace vorn
