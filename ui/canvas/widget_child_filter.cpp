// The canvas window's part in a filter dialog's preview pass: where on the
// reduced preview image the dialog's filter is to run.
#include "ui/canvas/widget_child.h"

#include "engine/document/manga_document.h"
#include "engine/filter/filter_context.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"

#include <algorithm>
#include <cmath>

bool WidgetChild::captureFilterTarget(vorn::TFilterContext& context)
{
    vorn::CMangaView* view = canvasEditor.View();
    vorn::CMangaDocument* document = canvasEditor.Document();
    if (!view || !document || !view->filterPreview)
        return false;
    vorn::CFilterPreview& preview = *view->filterPreview;
    context.work = preview.ComputeSelectionRect();
    context.mask = preview.maskLevel;
    preview.GetLayerOffset(context.offsetX, context.offsetY);
    const double scale = preview.scale > 0.0 ? preview.scale : 1.0;
    // 1 / scale rounded half away from zero; a level scale is a power of two.
    context.step = std::max(1, static_cast<int>(std::lround(1.0 / scale)));
    return true;
}
