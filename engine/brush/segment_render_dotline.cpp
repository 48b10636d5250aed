// The dot pen and dot eraser: one straight line of the brush's line width
// per sample interval, exact to the pixel; into the coverage plane of 32-
// and 8-bit targets, as bits straight into a 1-bit store.
#include "engine/brush/brush_renderer.h"

#include "engine/brush/thick_line.h"
#include "engine/image/tiled_work_buffer.h"

namespace vorn {

void CBrushRenderer::RenderDotLine(TDabState& state, int i, bool& dabDrawn)
{
    if (type == kRendererDotPen || type == kRendererDotEraser)
        state.lineDrawn = true;
    else if (!state.lineDrawn)
        return;
    const TStrokePath& path = *state.path;
    if (i < 0 || i + 1 >= path.Count())
        return;
    double p = 0.0;
    double len = 0.0;
    path.InterpolateLinear(i, 0.0, state.lineX1, state.lineY1, p, len);
    path.InterpolateLinear(i + 1, 0.0, state.lineX2, state.lineY2, p, len);
    const int width = state.path->GetBrush()->lineWidth;
    if ((depth == 32 || depth == 8) && CoveragePlane()) {
        DrawThickLineTiled8(*CoveragePlane(), state.lineX1 + layerOffsetX, state.lineY1 + layerOffsetY,
                            state.lineX2 + layerOffsetX, state.lineY2 + layerOffsetY, width, 255, 255, Selection(),
                            0, 0);
    } else if (depth == 1 && store1) {
        const int bit = (type == kRendererDotEraser || eraseMode) ? 0 : InkBit(state.params->colour);
        DrawThickLineTiled1(*store1, state.lineX1, state.lineY1, state.lineX2, state.lineY2, width, bit, 255,
                            selection1, layerOffsetX, layerOffsetY);
    } else {
        return;
    }
    dabDrawn = true;
}

} // namespace vorn
