// The headless front end's filter previews and applications: it frames each
// preview's context on the view's filter preview and builds the filter
// values the engine applies to the active layer.
#include "engine/session/headless_engine.h"

#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/filter_bracket.h"
#include "engine/edit/filter_command.h"
#include "engine/edit/filter_pattern.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/pattern_tiles.h"
#include "engine/filter/texture_fill.h"
#include "engine/history/manga_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/pattern_preview.h"
#include "engine/view/tool_controller.h"

namespace vorn {

namespace {

// Both the extraction preview and the applications build their level here, so equal arguments give
// equal lines in either. The output range stays the full 0..255; the three points shape the input
// side and, through LevelGamma, the curve.
TLevel ExtractLevel(int low, int mid, int high)
{
    TLevel level;
    level.inBlack = low;
    level.inMid = mid;
    level.inWhite = high;
    level.outBlack = 0;
    level.outWhite = 255;
    level.gamma = LevelGamma(low, mid, high);
    return level;
}

// The pattern's anti-aliasing, a byte, also samples the tile smoothly.
TPatternFilter PatternFilter(int pattern, int size, int angle, int antiAlias, TBpp32 fore, TBpp32 back, int density)
{
    // Bits above the low byte are ignored: 0x100 gives false, 0x101 gives true.
    const bool smooth = (antiAlias & 0xff) != 0;
    return TPatternFilter{pattern, size, DegreesToRadians(angle), smooth, smooth, fore, back, density};
}

} // namespace

// Frames the context on the preview's own image: area, mask and offsets all come from the preview,
// so the filter can write straight into its buffers. On false the context is left as the caller
// passed it.
bool CHeadlessEngine::PreviewContext(TFilterContext& context)
{
    CFilterPreview& preview = *view->filterPreview;
    // The refresh comes before IsActive and before the area, mask and offsets are read, so all of
    // them describe the refreshed preview.
    preview.Refresh(32);
    if (!preview.IsActive())
        return false;
    context = TFilterContext();
    context.work = preview.ComputeSelectionRect();
    context.mask = preview.maskLevel;
    preview.GetLayerOffset(context.offsetX, context.offsetY);
    context.step = 1;
    return true;
}

// Returns the layer to write to and fills the context in that layer's terms, with its offsets and
// the document's selection. The context points at the selection's mask without owning it, so it
// must be used while that selection stands.
CMangaLayer* CHeadlessEngine::ApplyContext(TFilterContext& context, int acceptedKind, int otherKind)
{
    // Finishing a stopped step can change the page, so the active layer is looked up after it, not
    // before.
    FinishStoppedStep(controller->EditContext());
    CMangaLayer* layer = document->ActiveLayer();
    if (!layer || (static_cast<int>(layer->kind) != acceptedKind && static_cast<int>(layer->kind) != otherKind))
        return nullptr;
    context = TFilterContext();
    // The same rectangle the undo record covers.
    context.work = FilterArea(*document, *layer);
    // Without a selection in use the mask keeps the default it got from the fresh context.
    CMangaSelection* selection = document->CurrentSelectionMask();
    if (SelectionInUse(selection))
        context.mask = &selection->mask;
    context.offsetX = layer->ofsx;
    context.offsetY = layer->ofsy;
    return layer;
}

void CHeadlessEngine::PreviewHsv(int hue, int saturationPercent, int valuePercent)
{
    FinishStoppedStep(controller->EditContext());
    const CMangaLayer* layer = document->ActiveLayer();
    TFilterContext context;
    // PreviewContext comes last in the test, so a missing layer or one of another kind returns
    // before the preview is refreshed.
    if (!layer || layer->kind != kLayer32bpp || !PreviewContext(context))
        return;
    // The percentages become factors, 150 giving 1.5. Dividing by 100.0 matters: in integers 50 /
    // 100 would be 0. ApplyHsv scales the same way, and the two must stay in step for the preview
    // to match.
    AdjustHsv32(context, view->filterPreview->preview32, hue, saturationPercent / 100.0, valuePercent / 100.0);
}

void CHeadlessEngine::ApplyHsv(int hue, int saturationPercent, int valuePercent)
{
    (void)ApplyLayerFilter(controller->EditContext(),
                           THsvFilter{static_cast<double>(hue), saturationPercent / 100.0, valuePercent / 100.0});
}

void CHeadlessEngine::PreviewExtractLine(int low, int mid, int high)
{
    FinishStoppedStep(controller->EditContext());
    const CMangaLayer* layer = document->ActiveLayer();
    TFilterContext context;
    if (!layer || layer->kind != kLayer32bpp || !PreviewContext(context))
        return;
    // The result goes to the preview's 32-bit image; the layer's own pixels are not written.
    ExtractLine32(context, ExtractLevel(low, mid, high), view->filterPreview->preview32);
}

// Keeping the depth is an ordinary filter application. Turning the layer to 8 bits takes its own
// path: a record of the whole layer, the extraction on its 32-bit pixels, then the conversion, all
// inside one bracket so that they succeed or go back together.
void CHeadlessEngine::ApplyExtractLine(int low, int mid, int high, bool toEightBit)
{
    if (!toEightBit) {
        (void)ApplyLayerFilter(controller->EditContext(), TExtractLineFilter{ExtractLevel(low, mid, high), false});
        return;
    }
    // The conversion changes the layer's kind: the record keeps the whole
    // layer, which a pixel record could not put back.
    TFilterContext context;
    // The same kind twice accepts 32-bit layers and no others. This call also finishes a stopped
    // step, before the edit context below is taken.
    CMangaLayer* layer = ApplyContext(context, kLayer32bpp, kLayer32bpp);
    if (!layer)
        return;
    const TEditContext edit = controller->EditContext();
    // Lines or a conversion that cannot be had whole go back with the step.
    WriteWholeOrTakeBack(edit, [&] {
        // The record comes before the first pixel is written, since it must hold the old content.
        // If it cannot be made, the bracket ends here with the layer untouched.
        if (!RecordedOrWithdrawn(*history,
                                 [&] { return history->RecordLayer(*layer, document->ActiveIndex(), ""); }))
            return false;
        // The watch is set up after the record and before the extraction, so its answer at the end
        // covers both the extraction and the conversion.
        const CLayerTileWatch watch(*layer);
        ExtractLine32(context, ExtractLevel(low, mid, high), layer->store32);
        // The conversion must follow the extraction, which reads and writes store32. Whole() is
        // asked after both, and either failure makes the bracket's result false.
        return document->ConvertLayerTo8bpp(layer, false, nullptr) && watch.Whole();
    });
    CompactCurrentLayer(edit);
}

void CHeadlessEngine::ApplyExtractLineKeep(int low, int mid, int high)
{
    ApplyExtractLine(low, mid, high, false);
}

void CHeadlessEngine::ApplyGrayscale()
{
    (void)ApplyLayerFilter(controller->EditContext(), TGrayscaleFilter{});
}

void CHeadlessEngine::PreviewMosaic(int cellSize)
{
    FinishStoppedStep(controller->EditContext());
    const CMangaLayer* layer = document->ActiveLayer();
    TFilterContext context;
    if (!layer || (layer->kind != kLayer32bpp && layer->kind != kLayer8bpp) || !PreviewContext(context))
        return;
    CFilterPreview& preview = *view->filterPreview;
    // The cell is scaled to the preview so that its squares match those of the full-size
    // application. The scale is read after PreviewContext has refreshed the preview.
    const int cell = MosaicPreviewCell(cellSize, preview.scale);
    // Other kinds have returned above, so the else branch sees 8-bit layers alone.
    if (layer->kind == kLayer32bpp)
        (void)MosaicInPlace32(context, preview.preview32, cell, cell, true);
    else
        (void)MosaicInPlace8(context, preview.preview8, cell, cell, true);
}

void CHeadlessEngine::ApplyMosaic(int cellSize)
{
    (void)ApplyLayerFilter(controller->EditContext(), TMosaicFilter{cellSize, cellSize, true});
}

void CHeadlessEngine::PreviewPattern(int pattern, int size, int angle, int antiAlias, TBpp32 fore, TBpp32 back,
                                     int density)
{
    FinishStoppedStep(controller->EditContext());
    const CMangaLayer* layer = document->ActiveLayer();
    TFilterContext context;
    if (!layer || !layer->IsRaster() || !PreviewContext(context))
        return;
    // The filter is built by the same helper as in ApplyPattern, and the tile and its placement
    // both derive from it, so preview and application share their parameters.
    const TPatternFilter filter = PatternFilter(pattern, size, angle, antiAlias, fore, back, density);
    TiledImage32 tile;
    // When the tile cannot be rendered the preview keeps its refreshed image, without a pattern.
    if (!RenderPatternFilterTile(filter, tile))
        return;
    (void)FillPreviewWithPattern(*view->filterPreview, layer->kind, context, tile, PatternFilterPlacement(filter),
                                 &settings->dither);
}

void CHeadlessEngine::ApplyPattern(int pattern, int size, int angle, int antiAlias, TBpp32 fore, TBpp32 back,
                                   int density)
{
    (void)ApplyLayerFilter(controller->EditContext(),
                           PatternFilter(pattern, size, angle, antiAlias, fore, back, density));
}

} // namespace vorn
