#include "engine/edit/layer_rotate_command.h"

#include "engine/document/canvas_link.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/history/manga_history.h"
#include "engine/support/numeric.h"

namespace vorn {

bool RotateActiveLayer(const TEditContext& context, double degrees)
{
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    if (degrees == 0.0 || !layer)
        return false;
    context.history->RecordLayer(*layer, document.ActiveIndex(), "");
    layer->Rotate(-DegToRad(degrees), true, nullptr);
    document.SnapshotActiveLayer();
    if (context.view)
        context.view->UpdateVectorLayers(-1);
    document.MarkModified();
    return true;
}

} // namespace vorn
