// The canvas window's end of a free or mesh transform: applied as one undo
// step, or put back untouched; either way the transform bars go.
#include "ui/canvas/widget_child.h"

#include "ui/kit/window_services.h"
#include "app/update_flags.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/layer_transform_command.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/tool_controller.h"
#include "platform/wait_cursor.h"

#include <QCoreApplication>

namespace {

constexpr int kPanelsAfterPutBack = UpdateFlags::LAYER | UpdateFlags::NAVI_R;

} // namespace

void WidgetChild::showTransformEnded(int flags)
{
    // The bars go first and their room goes back to the document area at
    // once, not at the next pass of the event loop: one relayout then shows
    // the result at the final size, where a relayout before the bars went
    // would render the whole page again right after.
    const QSize before = size();
    if (mainWindow && !isTransformFloating()) {
        mainWindow->hideTransformBars();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (size() == before)
        updateLayout();
    if (mainWindow)
        mainWindow->updatePanels(flags & ~(UpdateFlags::CHILD | UpdateFlags::CHILD_R));
}

bool WidgetChild::isTransformFloating() const
{
    const vorn::CMangaView* view = canvasEditor.View();
    return view && view->freeTransform->IsFloating();
}

bool WidgetChild::transformHasChange() const
{
    return isTransformFloating() && canvasEditor.View()->freeTransform->HasChange();
}

void WidgetChild::applyTransform()
{
    // Its undo step waits, like every other, for the tool operation, the
    // lock or the busy engine to end.
    if (!isTransformFloating() || isBusy())
        return;
    vorn::CMangaView& view = *canvasEditor.View();
    const vorn::CWaitCursorScope wait;
    // The resampling the floating pixels are shown with, which the bars set:
    // what the user saw is what the layer receives.
    const int interpolation = view.compositor->interpolation;
    showTransformEnded(vorn::TransformLayer(canvasEditor.Tools()->EditContext(), *view.freeTransform, interpolation));
}

void WidgetChild::finishTransform(bool)
{
    if (!isTransformFloating())
        return;
    const vorn::CWaitCursorScope wait;
    canvasEditor.View()->freeTransform->CancelFloat(*canvasEditor.Document());
    // A handle drag under way ends with the transform: the rest of it only
    // hovers, and does not go on as a drag of the tool beneath, which would
    // paint or select where the handle was being dragged.
    vorn::CShapeTools& shapes = *canvasEditor.Tools()->shapeTools;
    if (shapes.pointerDown != 0) {
        shapes.Reset(false);
        canvasEditor.RemovePointer(vorn::kMousePointerId);
    }
    showTransformEnded(kPanelsAfterPutBack);
}

void WidgetChild::transformReleased()
{
    if (mainWindow)
        mainWindow->transformReleased();
}
