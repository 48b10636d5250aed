/*
 * Renders effect lines as 8-bit coverage the size of the document, then paints that coverage in
 * the filter's colour into the active layer. The drawing half touches neither layer nor history;
 * the applying half supplies the selection as a frame, picks the painter for the layer's depth and
 * sends the change notice. The painters receive the history, so no separate record is made here.
 */
#include "engine/edit/filter_effect_lines.h"

#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/coverage_paint.h"
#include "engine/edit/edit_context.h"
#include "engine/filter/effect_lines.h"
#include "platform/random15.h"

namespace vorn {
namespace {

// Sets what the three line kinds share; the caller adds the fields of its own kind before Draw8.
void SetEffectLineShape(const TEffectLinesFilter& filter, const TEffectLineFrame& frame, CEffectLines& lines)
{
    lines.clip = frame.clip;
    lines.mask = frame.mask;
    lines.highQuality = frame.highQuality;
    lines.length = filter.length;
    lines.lengthJitter = filter.lengthJitter;
    lines.width = filter.width;
    lines.density = filter.density;
    lines.spacingJitter = filter.spacingJitter;
}

} // namespace

void DrawEffectLineCoverage(const TEffectLinesFilter& filter, const TEffectLineFrame& frame, TiledImage8& coverage,
                            TRect& bounds, double scale)
{
    // Seeding comes before any drawing, so a repeated call with the same seed starts from the same
    // generator state.
    EngineRandom().Seed(static_cast<std::uint32_t>(filter.seed));
    switch (filter.kind) {
    case TEffectLinesFilter::Kind::Concentration: {
        CConcentrationLines lines;
        SetEffectLineShape(filter, frame, lines);
        lines.flatten = filter.flatten;
        lines.Draw8(&coverage, bounds, scale, filter.centreX, filter.centreY, 255);
        break;
    }
    case TEffectLinesFilter::Kind::Speed: {
        CSpeedLines lines;
        SetEffectLineShape(filter, frame, lines);
        lines.angle = filter.angle;
        lines.Draw8(&coverage, bounds, scale, 255);
        break;
    }
    case TEffectLinesFilter::Kind::Burst: {
        CUrchinLines lines;
        SetEffectLineShape(filter, frame, lines);
        lines.offsetJitter = filter.offsetJitter;
        lines.bulgePosition = filter.bulgePosition;
        lines.Draw8(&coverage, bounds, scale, filter.centreX, filter.centreY, 255);
        break;
    }
    }
}

bool ApplyEffectLinesFilter(const TEditContext& context, const TEffectLinesFilter& filter)
{
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    if (!layer || !layer->IsRaster() || !context.history)
        return false;
    TEffectLineFrame frame;
    CMangaSelection* selection = document.CurrentSelectionMask();
    if (SelectionInUse(selection)) {
        // The frame borrows the selection's mask, which must therefore stay alive until the
        // drawing returns. Without a selection in use, mask and clip keep the frame's defaults.
        frame.mask = &selection->mask;
        frame.clip = selection->mask.ContentBounds();
    }
    TiledImage8 coverage;
    // A failed allocation leaves here before the layer or the history is touched.
    if (!coverage.Resize(document.width, document.height))
        return false;
    TRect bounds(0, 0, document.width, document.height);
    // Scale 1.0 because the coverage has one pixel for each document pixel.
    DrawEffectLineCoverage(filter, frame, coverage, bounds, 1.0);
    TRect changed;
    if (layer->kind == kLayer32bpp)
        changed = PaintCoverageInto32(filter.colour, coverage, document, *context.history, "");
    else if (layer->kind == kLayer8bpp)
        changed = PaintCoverageInto8(filter.colour, coverage, document, *context.history, "");
    else
        changed = PaintCoverageInto1(filter.colour, coverage, document, *context.history, "");
    // A null rectangle counts as nothing painted: the caller gets false and no change is
    // announced.
    if (changed.IsNull())
        return false;
    NotifyLayerRegionChanged(document, *layer, changed.x, changed.y, changed.width, changed.height);
    return true;
}

} // namespace vorn
