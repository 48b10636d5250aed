// The two places a filter program runs: the active layer (the Filter menu's
// script command) and the live filter preview.
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/filter_bracket.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/filter_program.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"

#include <cmath>
#include <string>

namespace vorn {
namespace {

std::string UnsupportedKind(int kind)
{
    return "Unsupported Layer Type: " + std::to_string(kind);
}

} // namespace

bool CMangaFilterProgram::RunOnCurrentLayer(CMangaDocument* document, const TEditContext* tools,
                                            const TBpp32* fore, const TBpp32* back)
{
    if (!IsLoaded()) {
        errorText = "no filter program is loaded";
        return false;
    }
    CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer) {
        errorText = "no active layer";
        return false;
    }
    if (layer->kind != kLayer32bpp && layer->kind != kLayer8bpp) {
        errorText = UnsupportedKind(layer->kind);
        return false;
    }
    TFilterContext filter;
    // The rectangle the undo record covers, so every pixel the program may
    // write can be undone.
    filter.work = FilterArea(*document, *layer);
    CMangaSelection* selection = document->CurrentSelectionMask();
    if (SelectionInUse(selection)) {
        filter.mask = &selection->mask;
        filter.offsetX = layer->ofsx;
        filter.offsetY = layer->ofsy;
    }
    const auto run = [&] {
        return layer->kind == kLayer32bpp
                   ? Run32(&filter, &layer->store32, document->GetResolution(), fore, back)
                   : Run8(&filter, &layer->store8, document->GetResolution(), fore, back);
    };
    if (!tools)
        return run();
    RecordLayerUndo(*tools, "");
    const bool ran = run();
    CompactCurrentLayer(*tools);
    return ran;
}

bool CMangaFilterProgram::RunOnPreview(CMangaView* view, const TBpp32* fore, const TBpp32* back)
{
    CMangaDocument* document = view ? view->document : nullptr;
    CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    if (!layer || !view->filterPreview) {
        errorText = "no filter preview to run on";
        return false;
    }
    if (layer->kind != kLayer32bpp && layer->kind != kLayer8bpp) {
        errorText = UnsupportedKind(layer->kind);
        return false;
    }
    CFilterPreview& preview = *view->filterPreview;
    preview.Refresh(32);
    TFilterContext filter;
    filter.work = preview.ComputeVisibleRect();
    filter.step = static_cast<int>(std::lround(1.0 / preview.scale));
    if (SelectionInUse(document->CurrentSelectionMask())) {
        filter.mask = preview.maskLevel;
        preview.GetLayerOffset(filter.offsetX, filter.offsetY);
    }
    return layer->kind == kLayer32bpp
               ? Run32(&filter, &preview.preview32, document->GetResolution(), fore, back)
               : Run8(&filter, &preview.preview8, document->GetResolution(), fore, back);
}

} // namespace vorn
