#pragma once
// The effect-line filter's two halves, shared by its preview and its
// application so that both draw one value: the lines as coverage, and that
// coverage painted into the active layer. Application thread.
#include "engine/filter/filter_value.h"
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

namespace vorn {

struct TEditContext;

// How a drawing is framed: lines wholly outside clip (document pixels;
// empty: none) are skipped; with a mask the lines fit its content's bounds.
struct TEffectLineFrame {
    TRect clip;
    const TiledImage8* mask = nullptr;
    bool highQuality = true;
};

// The lines as coverage 255 in document coordinates times scale, laid out
// over bounds (the document; the mask's content bounds replace it); the
// engine's random sequence is reseeded with the value's seed first.
void DrawEffectLineCoverage(const TEffectLinesFilter& filter, const TEffectLineFrame& frame, TiledImage8& coverage,
                            TRect& bounds, double scale);

// The lines over the whole document, through the selection, painted in the
// value's colour into the active raster layer as one undo step with an
// empty name. False, recording nothing, when no pixel changed, the layer is
// not a raster one, or the coverage cannot be allocated.
bool ApplyEffectLinesFilter(const TEditContext& context, const TEffectLinesFilter& filter);

} // namespace vorn
