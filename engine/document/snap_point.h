#pragma once
// Snapping of a shape point to the document grid, and the rounding to a
// step that the snap settings offer. Positions are document pixels.
#include <cstdint>

namespace vorn {

class CEngineSettings;
struct TSnapSettings;

// The grid line nearest to value, worked in thousandths of a pixel: a
// remainder of exactly half a step goes down, negative positions go toward
// zero; the line is then rounded to a whole pixel. A step below a thousandth of a pixel (or not positive) has no
// multiples: the position is only rounded.
int SnapAxis(double value, double step);
// value rounded to the nearest multiple of step, in thousandths, then to the
// nearest integer; a step below a thousandth gives the value rounded.
int RoundToStep(double value, double step);

// (x, y) rounded to whole pixels (toward zero), then, while grid snapping is
// on and the grid is shown, moved to the nearest grid line on each axis.
// grid holds the grid settings; zoom is the view's, dpi the document's. A
// null settings or grid leaves the outputs untouched.
void SnapPoint(const TSnapSettings* settings, const CEngineSettings* grid, double zoom, int dpi, double x, double y,
               double& sx, double& sy);

} // namespace vorn
