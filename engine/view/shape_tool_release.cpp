// The release of the one-shot editing tools: bucket, magic wand, gradient
// and frame divide each run one editing operation with the points of the
// drag that just ended.
#include "engine/support/numeric.h"
#include "engine/view/shape_tool.h"

#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/auto_select.h"
#include "engine/edit/bucket_fill.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/frame_division.h"
#include "engine/edit/gradient_commands.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "platform/wait_cursor.h"

#include <cmath>

namespace vorn {

namespace {

// A line this close to a multiple of 45 degrees on the screen is taken as
// meaning it.
constexpr double kConstrainDegrees = 5.0;
// The gradient table form.
constexpr int kGradientTableType = 3;

} // namespace

// Snaps the end of a line in view space, so the eight directions hold as seen even when the view
// is turned or zoomed. The start stays put and the length on the screen is kept. An end seen at 43
// degrees moves to 45, while one at 30 degrees matches no step and keeps its place.
void ConstrainLineOnScreen(const CMangaView& view, int x0, int y0, int& x1, int& y1)
{
    double vx0 = 0.0;
    double vy0 = 0.0;
    double vx1 = 0.0;
    double vy1 = 0.0;
    view.DocToView(x0, y0, vx0, vy0);
    view.DocToView(x1, y1, vx1, vy1);
    const double length = std::hypot(vx1 - vx0, vy1 - vy0);
    // With both ends on one point there is no direction to snap, so the end is left as it came.
    if (length == 0.0)
        return;
    const double degrees = std::atan2(vy1 - vy0, vx1 - vx0) * 180.0 / kPi;
    // The angle from atan2 lies between -180 and 180, so a leftward line matches either -180 or
    // 180 and both give the same direction. The 5 degree windows around steps 45 apart cannot
    // overlap, so at most one step matches.
    for (int step = -360; step <= 360; step += 45) {
        if (std::fabs(degrees - step) > kConstrainDegrees)
            continue;
        const double radians = step * kPi / 180.0;
        double dx = 0.0;
        double dy = 0.0;
        view.ViewToDoc(vx0 + length * std::cos(radians), vy0 + length * std::sin(radians), dx, dy);
        x1 = static_cast<int>(dx);
        y1 = static_cast<int>(dy);
        return;
    }
}

// Returns the update flags for the caller, or 0 when a tool declines the release. The gradient
// branch comes first because it settles its own conditions and does not look at the button number.
int CShapeTools::ReleaseEditTools(bool curvePointDragged)
{
    const TCurrentTool* tool = controller->currentTool;
    CMangaView* view = controller->view;
    CMangaDocument* document = controller->Document();
    if (tool == nullptr || view == nullptr || document == nullptr)
        return 0;
    const TEditContext context = controller->EditContext();
    const bool space = spaceAtPress != 0;
    const bool plainKeys = controller->NoModifierOrShiftCtrl();

    if (tool->IsGradient()) {
        if (plainKeys && controller->CanEditCurrentLayer() && pressed != 0 && !space) {
            const int x0 = static_cast<int>(pressSnapDocX);
            const int y0 = static_cast<int>(pressSnapDocY);
            int x1 = static_cast<int>(snapDocX);
            int y1 = static_cast<int>(snapDocY);
            if (document->IsShiftDown())
                ConstrainLineOnScreen(*view, x0, y0, x1, y1);
            // Cleared once the end points are taken, so a further release without a new press
            // fails the test above and draws no second gradient.
            pressed = 0;
            const CToolSettings* tools = controller->toolSettings;
            if (tools != nullptr && tools->gradientType == kGradientTableType)
                DrawGradation2(context, x0, y0, x1, y1, nullptr);
            else
                DrawGradation(context, x0, y0, x1, y1, nullptr);
        }
        return UpdateFlags::LAYER | UpdateFlags::NAVI | UpdateFlags::CHILD_R;
    }

    // From here on the tools share these conditions: button 1, suitable keys, and no space held
    // when the press was made.
    if (!plainKeys || button != 1 || space)
        return 0;

    if (tool->IsBucket()) {
        if (!controller->CanEditCurrentLayer() || controller->toolSettings == nullptr)
            return 0;
        const CToolSettings* tools = controller->toolSettings;
        // A plain colour gets full alpha, so 0x00336699 becomes 0xff336699; the transparent
        // setting passes 0, which has no alpha at all.
        const TBpp32 colour = tools->transparentColor ? 0u : (tools->ForeColor() | 0xff000000u);
        // The fill starts from the press point, so dragging before the release does not change
        // where it acts.
        BucketFill(context, static_cast<int>(pressDocX), static_cast<int>(pressDocY), colour);
        view->Redraw();
        return UpdateFlags::LAYER | UpdateFlags::NAVI_R;
    }

    if (tool->IsWand()) {
        // A nonzero selectionDragMove means the wand leaves the selection alone on this release.
        if (selectionDragMove != 0 || controller->toolSettings == nullptr)
            return 0;
        SelectAuto(context, static_cast<int>(pressDocX), static_cast<int>(pressDocY),
                   controller->SelectionModifier(), controller->toolSettings->wandExtend, nullptr);
        return UpdateFlags::NAVI_R | UpdateFlags::CHILD_R;
    }

    if (tool->IsDivide()) {
        // When the caller reports a dragged curve point, the same drag must not cut frames as
        // well.
        if (!controller->CanEditCurrentLayer() || curvePointDragged)
            return 0;
        // The scope object lives until the return below, so it covers both the division and the
        // redraw.
        const CWaitCursorScope wait;
        const bool ctrl = controller->IsKeyDown(kKeyCtrl);
        const int x0 = static_cast<int>(pressDocX);
        const int y0 = static_cast<int>(pressDocY);
        int x1 = static_cast<int>(docX);
        int y1 = static_cast<int>(docY);
        // The divide tool constrains by default; Shift frees the line.
        if (!document->IsShiftDown())
            ConstrainLineOnScreen(*view, x0, y0, x1, y1);
        DivideFramesAlongLine(context, x0, y0, x1, y1, ctrl);
        view->Redraw();
        return UpdateFlags::LAYER | UpdateFlags::NAVI_R;
    }
    return 0;
}

} // namespace vorn
