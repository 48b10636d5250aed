// Zooming by a drag with Space and Ctrl (and Alt) held: in steps once the
// pointer has travelled far enough from where the last step was taken, or
// continuously with the distance. A click without a step zooms at the
// release (shape_tool.cpp).
#include "engine/view/shape_tool.h"

#include "engine/document/engine_settings.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_commands.h"
#include "platform/wait_cursor.h"

#include <cstdlib>

namespace vorn {

namespace {

// Steps: the first needs 60 pixels of travel, every further one 30.
constexpr int kFirstStepPixels = 60;
constexpr int kNextStepPixels = 30;
// Continuous: travel ignored below 15 pixels before the first change, 1 after.
constexpr int kFirstContinuousPixels = 15;
constexpr int kNextContinuousPixels = 1;
// zoomType 1 zooms continuously, zoomDir 1 measures along x.
constexpr int kContinuousZoom = 1;
constexpr int kHorizontalDrag = 1;

} // namespace

int CShapeTools::DragZoom(double x, double y)
{
    const int mode = controller->modifierMode;
    CMangaView* view = controller->view;
    if ((mode != kModeZoomIn && mode != kModeZoomOut) || view == nullptr ||
        (view->filterPreview != nullptr && view->filterPreview->IsActive()))
        return 0;
    const CEngineSettings* settings = controller->EngineSettings();
    const bool continuous = settings != nullptr && settings->zoomType == kContinuousZoom;
    const bool horizontal = settings != nullptr && settings->zoomDir == kHorizontalDrag;
    const int distance = horizontal ? static_cast<int>(x) - dragOriginX : static_cast<int>(y) - dragOriginY;
    if (continuous) {
        const int threshold = zoomDragStepped != 0 ? kNextContinuousPixels : kFirstContinuousPixels;
        if (std::abs(distance) <= threshold)
            return 0;
        controller->ZoomByDrag(pressDocX, pressDocY, static_cast<int>(pressViewX),
                               static_cast<int>(pressViewY), -distance);
    } else {
        const int threshold = zoomDragStepped != 0 ? kNextStepPixels : kFirstStepPixels;
        if (distance >= -threshold && distance <= threshold)
            return 0;
        const CWaitCursorScope wait;
        if (distance < 0)
            view->commands->ZoomOutAt(static_cast<int>(pressViewX), static_cast<int>(pressViewY));
        else
            view->commands->ZoomInAt(static_cast<int>(pressViewX), static_cast<int>(pressViewY));
    }
    view->ResetScrollMemory();
    controller->quickViewActive = 0;
    dragOriginX = static_cast<int>(x);
    dragOriginY = static_cast<int>(y);
    zoomDragStepped = 1;
    return kToolUpdateZoom;
}

} // namespace vorn
