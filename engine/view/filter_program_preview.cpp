/*
 * Runs a filter program on the view's reduced copy of the current layer and not on the layer
 * itself. The preview is refreshed first, then its rectangle, scale and mask are handed to the
 * program with the plane that matches the layer's depth. A refusal leaves its reason in the
 * program's error text.
 */
#include "engine/view/filter_program_preview.h"

#include "engine/document/manga_document.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/filter_program.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"

#include <cmath>

namespace vorn {

bool RunFilterProgramOnPreview(CMangaFilterProgram& program, CMangaView* view, const TBpp32* fore, const TBpp32* back)
{
    CMangaDocument* document = view ? view->document : nullptr;
    CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer || !view->filterPreview) {
        program.SetErrorText("no filter preview to run on");
        return false;
    }
    if (layer->kind != kLayer32bpp && layer->kind != kLayer8bpp) {
        program.SetErrorText(UnsupportedLayerKind(layer->kind));
        return false;
    }
    CFilterPreview& preview = *view->filterPreview;
    preview.Refresh(32);
    TFilterContext filter;
    filter.work = preview.ComputeSelectionRect();
    // The scale is a power of two, so its inverse is a whole number of document pixels per preview
    // pixel: 0.25 gives 4.
    filter.step = static_cast<int>(std::lround(1.0 / preview.scale));
    filter.mask = preview.maskLevel;
    if (filter.mask)
        preview.GetLayerOffset(filter.offsetX, filter.offsetY);
    return layer->kind == kLayer32bpp
               ? program.Run32(&filter, &preview.preview32, document->GetResolution(), fore, back)
               : program.Run8(&filter, &preview.preview8, document->GetResolution(), fore, back);
}

} // namespace vorn
