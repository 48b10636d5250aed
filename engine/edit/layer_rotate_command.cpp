#include "engine/edit/layer_rotate_command.h"

#include "engine/document/canvas_link.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/support/numeric.h"

namespace vorn {

bool RotateActiveLayer(const TEditContext& context, double degrees)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    if (degrees == 0.0 || !layer)
        return false;
    const double angle = -DegToRad(degrees);
    if (!layer->ContentTurnable(angle))
        return false;
    // A layer that cannot be recorded or turned whole is left as it was.
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history,
                                 [&] { return context.history->RecordLayer(*layer, document.ActiveIndex(), ""); }))
            return false;
        return layer->Rotate(angle, true, nullptr);
    });
    document.SnapshotActiveLayer();
    if (context.view)
        context.view->UpdateVectorLayers(-1);
    document.MarkModified();
    return true;
}

} // namespace vorn
