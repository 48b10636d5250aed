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

namespace {

// The layer's turn is clockwise as the canvas shows it; its store's y runs
// down, so the store turns by the negative angle.
double StoreAngle(double degrees)
{
    return -DegToRad(degrees);
}

} // namespace

bool LayerTurnable(const CMangaDocument& document, double degrees)
{
    const CMangaLayer* layer = document.ActiveLayer();
    return degrees != 0.0 && layer && layer->ContentTurnable(StoreAngle(degrees));
}

bool RotateActiveLayer(const TEditContext& context, double degrees)
{
    FinishStoppedStep(context);
    CMangaDocument& document = *context.document;
    if (!LayerTurnable(document, degrees))
        return false;
    CMangaLayer* layer = document.ActiveLayer();
    const double angle = StoreAngle(degrees);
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
