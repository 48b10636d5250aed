#pragma once
// "Brush (Shape)": one stroke of the current brush along an outline (points
// in document pixels) into the active raster layer, as one undo step. It is
// the freehand stroke with the pointer replaced by the outline: the tool
// settings' stroke path (no sample smoothing, straight segments between
// samples), the stroke tool's renderer and the brush's draw parameters.
//
// With `fade` the pressure rises over the first 40 % of the samples and falls
// over the last 40 %, and long segments get samples about half a pixel apart
// so the fading is smooth; with `smooth` an outline of three or more points
// is resampled as a Catmull-Rom curve. A selection clips the stroke.
//
// Nothing happens while the engine is busy, for fewer than two points,
// without a brush, or on a hidden, locked or non-raster layer; a stroke that
// draws nothing records nothing. The stroke path is left empty. A stroke
// that cannot land whole (a tile the layer or a scratch plane could not
// make, memory running out for its step or for the layer's copy) is taken
// back, no step left, and ends with std::bad_alloc. GUI thread.
#include "engine/support/point_list.h"

#include <vector>

namespace vorn {

class CMangaToolController;

void DrawBrushShape(CMangaToolController& tools, const std::vector<TPointD>& points, bool fade, bool smooth);

// The samples DrawBrushShape offers (document pixels) with their pressures.
// Two points without fade, or two equal points, are offered as they are.
void BrushShapeSamples(const std::vector<TPointD>& points, bool fade, bool smooth, std::vector<TPointD>& outPoints,
                       std::vector<double>& outPressures);

} // namespace vorn
