#pragma once
// The gradient tool's two commands: a ramp between the drag's start and end
// points (document pixels) drawn into the active raster layer under the
// selection, as one undo step.
//
// DrawGradation ("Gradation") ramps between the fore and back colours, or
// between the fore colour and transparency, by the tool settings' colour
// mode, shape (linear or circle) and edge treatment; DrawGradation2
// ("Gradation2") takes its colours from the tool settings' gradient table
// (its shape and edge from the table's preset) and smooths the ramp when the
// gradient option is set. A selection weighs the ramp and limits it to its
// tiles; without one the whole layer is drawn. A protected alpha is kept.
//
// Nothing is recorded when the points are equal, while the engine is busy,
// for a hidden, locked or non-raster layer, when the progress callback stops
// the drawing, or (table form) when no table was built. The drawing runs on
// a copy of the layer (the document's backup of its depth), so a stopped or
// failed drawing leaves the layer as it was; one whose tiles cannot all be
// made, in the copy or in the layer, leaves it as it was too and ends with a
// bad_alloc, as memory running out does. Need context.document,
// context.history and context.toolSettings. Application thread; the tile
// forms use the thread pool.
#include "engine/support/progress.h"

namespace vorn {

struct TEditContext;

void DrawGradation(const TEditContext& context, int x0, int y0, int x1, int y1, TProgressCallback progress);
void DrawGradation2(const TEditContext& context, int x0, int y0, int x1, int y1, TProgressCallback progress);

} // namespace vorn
