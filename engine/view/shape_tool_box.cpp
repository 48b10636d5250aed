// The shapes dragged or clicked out with the fill, selection and pen tools:
// rectangles and ellipses (filled, or made into a selection), polygons
// entered point by point, the lasso, the brush shapes of the pen tools, the
// Shift-click line and the drag of the selection mask. The rubber bands go
// through the overlay preview; the edits are the editing commands, each one
// undo step.
#include "engine/view/shape_tool.h"

#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/shape_commands.h"
#include "engine/edit/shape_selection_commands.h"
#include "engine/support/numeric.h"
#include "engine/support/point_list.h"
#include "engine/view/brush_shape_command.h"
#include "engine/view/canvas_view.h"
#include "engine/view/overlay_preview.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"

#include <cmath>
#include <vector>

namespace vorn {

namespace {

// A dot-pen rectangle lands on pixel centres: rounded half away from zero,
// then half a pixel in.
double PixelCentre(double v)
{
    return std::round(v) + 0.5;
}

// Turns a point about (cx, cy) by an angle in radians, as std::cos and std::sin take it. For a
// quarter turn, cos is 0 and sin is 1, so the point (cx + 1, cy) lands on (cx, cy + 1).
TPointD Turned(double x, double y, double cx, double cy, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return TPointD{cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c};
}

} // namespace

// Shared by the press, which adds points, and the move, which previews them, so that both agree on
// which tools are clicked out. False without a current tool.
bool CShapeTools::TakesPointsOneByOne() const
{
    const TCurrentTool* tool = controller->currentTool;
    return tool != nullptr &&
           (tool->IsPolygonInput(controller->toolSettings) || tool->IsPenCurve(controller->toolSettings));
}

// The snapped press point and the snapped current point are measured twice, in the document and on
// the screen. On an unturned view w and h keep the sign of the drag, so a drag up and left gives
// negative sizes; vw and vh are not negative in any case. On a turned view, or from the centre, w
// and h equal vw and vh.
void CShapeTools::GetShapeBox(bool square, bool fromCentre, double& x, double& y, double& w, double& h, double& vw,
                              double& vh) const
{
    const CMangaView& view = *controller->view;
    // The zoom divides below, so a zoom that is not positive counts as 1.
    const double zoom = view.transform->zoom > 0.0 ? view.transform->zoom : 1.0;
    x = pressSnapDocX;
    y = pressSnapDocY;
    w = snapDocX - x;
    h = snapDocY - y;
    double ax = 0.0;
    double ay = 0.0;
    double bx = 0.0;
    double by = 0.0;
    // On a turned view the differences in document x and y are not the sides of the box the user
    // sees, so both ends go to view pixels and the sides are taken there.
    view.DocToView(pressSnapDocX, pressSnapDocY, ax, ay);
    view.DocToView(snapDocX, snapDocY, bx, by);
    double vdx = bx - ax;
    double vdy = by - ay;
    // Document and screen spans are both squared, since either pair may end up in the result.
    if (square) {
        SignedMaxAbs(w, h);
        SignedMaxAbs(vdx, vdy);
    }
    // View pixels back to document units: 300 pixels across at zoom 2 give a vw of 150.
    vw = std::fabs(vdx) / zoom;
    vh = std::fabs(vdy) / zoom;
    if (view.transform->angle != 0.0) {
        double cx = 0.0;
        double cy = 0.0;
        // The centre is the press point plus half the span, not the middle of the two points,
        // because the square option may have changed the span; this way the press stays a corner
        // of the box. The x and y that follow are the corner of the box before it is turned about
        // this centre.
        view.ViewToDoc(ax + vdx / 2.0, ay + vdy / 2.0, cx, cy);
        x = cx - vw / 2.0;
        y = cy - vh / 2.0;
        w = vw;
        h = vh;
    }
    // Comes last because it replaces the box of either case above: the size doubles and the press
    // point becomes the centre. A press at 50 dragged to 80 gives vw 30, then 60, and a box from
    // 20 to 80.
    if (fromCentre) {
        vw *= 2.0;
        vh *= 2.0;
        x = pressSnapDocX - vw / 2.0;
        y = pressSnapDocY - vh / 2.0;
        w = vw;
        h = vh;
    }
}

// Uses the points without snapping. On a turned view x and y are the corner before turning;
// ReleaseShapes applies the view angle afterwards.
void CShapeTools::GetBrushBox(double& x, double& y, double& w, double& h) const
{
    const CMangaView& view = *controller->view;
    x = pressDocX;
    y = pressDocY;
    w = docX - x;
    h = docY - y;
    // A drag to the left or up swaps ends: a press at 80 released at 50 gives x 80 and w -30,
    // which become x 50 and w 30.
    if (w < 0.0) {
        x += w;
        w = -w;
    }
    if (h < 0.0) {
        y += h;
        h = -h;
    }
    if (view.transform->angle == 0.0)
        return;
    const double zoom = view.transform->zoom > 0.0 ? view.transform->zoom : 1.0;
    double ax = 0.0;
    double ay = 0.0;
    double bx = 0.0;
    double by = 0.0;
    view.DocToView(pressDocX, pressDocY, ax, ay);
    view.DocToView(docX, docY, bx, by);
    double cx = 0.0;
    double cy = 0.0;
    // The middle of the drag on the screen is mapped back as the centre, and the sides are
    // measured along the screen, so the box matches the one dragged on the turned view.
    view.ViewToDoc((ax + bx) / 2.0, (ay + by) / 2.0, cx, cy);
    w = std::fabs(bx - ax) / zoom;
    h = std::fabs(by - ay) / zoom;
    x = cx - w / 2.0;
    y = cy - h / 2.0;
}

// True when the press was used up by a line; false means nothing was drawn and no state changed.
// Needs a freehand pen, no snap guide being edited, and an earlier stroke point to start from.
bool CShapeTools::PressShiftLine()
{
    const TCurrentTool* tool = controller->currentTool;
    const CToolSettings* tools = controller->toolSettings;
    const TSnapSettings* snap = controller->SnapSettings();
    if (tool == nullptr || tools == nullptr || !tool->IsPenFamily() ||
        controller->modifierMode != kModeStraightLine || tools->strokeShape != kStrokeFreehand ||
        (snap != nullptr && snap->editing) || lastStrokeKnown == 0)
        return false;
    const CWaitCursorScope wait;
    const std::vector<TPointD> points = {TPointD{lastStrokeX, lastStrokeY}, TPointD{pressDocX, pressDocY}};
    DrawBrushShape(*controller, points, false, true);
    controller->view->Redraw();
    // The end becomes the next start, so lines chain: from (10, 10), presses at (50, 10) and (50,
    // 40) draw two joined segments.
    lastStrokeX = pressDocX;
    lastStrokeY = pressDocY;
    return true;
}

// Changes only the drag state: the mask drag flag and the controller's point list. No pixels or
// selection are edited here, so it returns 0 on every path. The mask drag is decided first,
// because the first polygon point depends on it.
int CShapeTools::PressShapes(bool layerEditable, bool selectionEditable)
{
    const TCurrentTool* tool = controller->currentTool;
    const CToolSettings* tools = controller->toolSettings;
    CMangaDocument* document = controller->Document();
    if (tool == nullptr || tools == nullptr || document == nullptr)
        return 0;
    const CEngineSettings* settings = controller->EngineSettings();
    const bool selectPainting = settings != nullptr && settings->selectPenMode;

    // A selection tool pressed inside the selection drags the mask.
    if (selectionEditable && tool->IsSelectFamily() && !tool->IsSelectPen() && button == 1 &&
        controller->NoKeyHeld() && !selectPainting && controller->polygonPoints.empty() &&
        controller->IsPointerInSelection())
        selectionDragMove = 1;

    // A lasso's outline starts where it was pressed; the moves add the rest,
    // so a short drag still encloses the corner it began at.
    if (tool->IsLasso() && button == 1 && selectionEditable && controller->NoModifierOrShiftCtrl() &&
        controller->polygonPoints.empty())
        controller->polygonPoints.push_back(TPointD{pressSnapDocX, pressSnapDocY});

    // Other tools are done here; a mask drag or lasso start set above stays in force for the moves
    // and the release.
    if (!TakesPointsOneByOne())
        return 0;
    if (tool->IsPenFamily() && controller->IsKeyDown(kKeyShift))
        return 0;
    if ((tool->IsFillFamily() || tool->IsPenFamily()) && !layerEditable)
        return 0;
    if (tool->IsSelectFamily() && !selectionEditable)
        return 0;
    if (!controller->NoModifierOrShiftCtrl())
        return 0;
    // A reference, so the points added or removed here are the very ones MoveShapes previews.
    std::vector<TPointD>& points = controller->polygonPoints;
    if (button == 1) {
        const int active = document->ActiveIndex();
        const bool locked = active >= 0 && document->IsLockedInTree(active);
        // The first point is held back when this press has just started a mask drag, or the same
        // click would both move the selection and begin a new outline.
        bool add = points.empty() ? selectionDragMove == 0
                                  : (pressSnapDocX != points.back().x || pressSnapDocY != points.back().y);
        if (tool->IsFillFamily() && !controller->NoKeyHeld())
            add = false;
        // Selection tools are not stopped by this test, since their points do not lead to pixels
        // on the locked layer.
        if ((tool->IsFillFamily() || tool->IsPenFamily()) && locked)
            add = false;
        // Clicked points are stored on whole document coordinates: 10.4 becomes 10 and 10.5
        // becomes 11. The lasso's points keep their fractions.
        if (add)
            points.push_back(TPointD{std::trunc(pressSnapDocX + 0.5), std::trunc(pressSnapDocY + 0.5)});
    } else if (button == 2 && !points.empty()) {
        // The second button takes back the latest point, whether or not the layer is locked in
        // this test.
        points.pop_back();
        // MoveShapes previews nothing for an empty list, so the last rubber band has to be wiped
        // by a redraw here.
        if (points.empty())
            controller->view->Redraw();
    }
    return 0;
}

// Runs on each move and only shows what the release would do; the one thing it stores is the
// lasso's points. The order matters: the lasso and the divide line come before the test that holds
// the other previews back.
void CShapeTools::MoveShapes(bool layerEditable, bool selectionEditable)
{
    const TCurrentTool* tool = controller->currentTool;
    const CToolSettings* tools = controller->toolSettings;
    const CMangaLayer* layer = controller->ActiveLayer();
    if (tool == nullptr || tools == nullptr)
        return;
    COverlayPreview& preview = *controller->overlayPreview;
    const bool plainKeys = controller->NoModifierOrShiftCtrl();

    // The lasso collects points whatever else holds the preview back.
    if (tool->IsLasso() && pressed != 0 && button == 1 && selectionEditable && plainKeys) {
        // Returns after its own preview, so no other rubber band is drawn over the outline.
        controller->polygonPoints.push_back(TPointD{snapDocX, snapDocY});
        preview.PreviewPolygon(false);
        return;
    }
    // The divide tool's line shows whatever else holds the preview back.
    if (tool->IsDivide() && pressed != 0 && button == 1 && layerEditable && plainKeys)
        preview.PreviewTwoPointDrag();
    // Space, an armed rotation and a size drag use the pointer for themselves, so a shape preview
    // would show an edit that is not being made.
    const bool held = controller->IsKeyDown(kKeySpace) || rotateArmed != 0 || sizeDragActive != 0;
    if (held)
        return;
    // The test above sees Space only as it is now; spaceAtPress also keeps out a drag that began
    // with Space and has since let it go.
    if (tool->IsGradient() && pressed != 0 && layerEditable && plainKeys && spaceAtPress == 0 && layer != nullptr &&
        !layer->IsVector()) {
        preview.PreviewTwoPointDrag();
        controller->ClearStatusText();
    }

    const bool rasterEditable = layerEditable && layer != nullptr && !layer->IsVector();
    // The polygon shape has no case here, because its points are clicked one by one and it is
    // previewed further down.
    if (tool->IsPenFamily() && tools->strokeShape != kStrokeFreehand) {
        const int shape = tools->strokeShape;
        if (pressed != 0 && rasterEditable) {
            if (shape == kStrokeLine)
                preview.PreviewTwoPointDrag();
            else if (shape == kStrokeRectangle)
                preview.PreviewRectangle();
            else if (shape == kStrokeEllipse)
                preview.PreviewEllipse();
        }
    } else if (tool->IsPenFamily() && controller->modifierMode == kModeStraightLine && rasterEditable) {
        // Does not ask for a pressed button, so the line can be seen before the click that draws
        // it.
        preview.PreviewStraightLine();
    }

    // Fill tools take either button, as the release does, where button 2 picks the back colour;
    // selection boxes need button 1.
    if (tool->IsBoxShape() && pressed != 0 && (button == 1 || tool->IsFillFamily()) && selectionEditable &&
        plainKeys) {
        if (tool->IsFillEllipse() || tool->IsSelectEllipse())
            preview.PreviewEllipse();
        else
            preview.PreviewRectangle();
        if (selectionDragMove != 0)
            controller->ShowMoveOffsetText();
        else
            controller->ShowDragText();
    }
    // The path tool's rubber band selects vector objects at the release.
    if (tool->IsPath() && pressed != 0 && !controller->anchorHitRecord.IsDragActive() && layer != nullptr &&
        layer->IsVector() && !controller->view->transform->IsTransformed() && selectionEditable && plainKeys)
        preview.PreviewRectangle();
    // Also runs with no button down, so the outline follows the pointer between clicks.
    if (TakesPointsOneByOne() && !controller->polygonPoints.empty()) {
        if (tool->IsPenCurve(tools)) {
            if (layerEditable)
                preview.PreviewCurve();
        } else {
            preview.PreviewPolygon(tool->IsPenFamily() && tools->strokeShape == kStrokePolygon);
        }
    }
    // These tools have no box preview to refresh the screen during a mask drag, so the whole view
    // is queued.
    if (selectionDragMove != 0 && (tool->IsWand() || tool->IsSelectPolygon()) && layerEditable) {
        controller->view->QueueFullDirty();
        controller->ShowMoveOffsetText();
    }
}

// Must run before ReleaseSelectionDrag, which clears selectionDragMove: with the flag gone, a
// finished mask drag would look like a new selection box here. The fill and the lasso commit add
// to the returned flags; the other shapes redraw or queue the view.
int CShapeTools::ReleaseShapes(bool curvePointDragged)
{
    const TCurrentTool* tool = controller->currentTool;
    CToolSettings* tools = controller->toolSettings;
    CMangaView* view = controller->view;
    if (tool == nullptr || tools == nullptr || view == nullptr || curvePointDragged)
        return 0;
    const TEditContext edit = controller->EditContext();
    const bool layerEditable = controller->CanEditCurrentLayer();
    const bool selectionEditable = controller->PressMayEdit();
    const int mode = controller->SelectionModifier();
    int result = 0;

    const bool rectTool = tool->IsFillRect() || tool->IsFillRectFrame() || tool->IsSelectRect();
    const bool ellipseTool = tool->IsFillEllipse() || tool->IsSelectEllipse();
    if ((rectTool || ellipseTool) && controller->NoModifierOrShiftCtrl() && controller->CanUseFillShapeHere() &&
        (tool->IsFillFamily() || button == 1)) {
        const CWaitCursorScope wait;
        const bool fill = tool->IsFillFamily();
        double x = 0.0;
        double y = 0.0;
        double w = 0.0;
        double h = 0.0;
        double vw = 0.0;
        double vh = 0.0;
        // Fill and selection tools each have their own square and from-centre options.
        GetShapeBox(fill ? tools->fillSquare : tools->selectSquare,
                    fill ? tools->fillFromCentre : tools->selectFromCentre, x, y, w, h, vw, vh);
        if (fill) {
            // A plain click, or a drag along one axis only, encloses no area and fills nothing.
            if (layerEditable && (w * h != 0.0 || vw * vh != 0.0)) {
                // The transparent colour wins over the button; otherwise button 2 paints with the
                // back colour.
                const TBpp32 colour =
                    tools->transparentColor ? 0u : (button == 2 ? tools->BackColor() : tools->ForeColor());
                const int coverage = tools->fillAlpha & 0xff;
                if (tool->IsFillRect())
                    ShapeRect(edit, x, y, w, h, vw, vh, colour, coverage);
                else if (tool->IsFillRectFrame())
                    ShapeRectFrame(edit, x, y, w, h, vw, vh, colour, coverage);
                else
                    ShapeEllipse(edit, x, y, w, h, vw, vh, colour, coverage);
                view->Redraw();
                result |= UpdateFlags::LAYER;
            }
        } else {
            // The scroll offset is added because the canvas may have moved under the pointer.
            // Pressed at 100 with a scroll of -30, the press point lies at 70; a pointer at 70.6
            // differs by 0.6, which is cut to 0 and counts as still.
            const bool still = static_cast<int>(lastViewX - (pressViewX + scrollOffsetX)) == 0 &&
                               static_cast<int>(lastViewY - (pressViewY + scrollOffsetY)) == 0;
            // A press inside the selection that never moved is treated as a click and goes to the
            // selection command. One that moved is left to ReleaseSelectionDrag.
            if ((still || selectionDragMove == 0) && selectionEditable) {
                if (rectTool)
                    SelectRect(edit, x, y, w, h, vw, vh, mode);
                else
                    SelectEllipse(edit, x, y, w, h, vw, vh, mode);
                view->Redraw();
            } else {
                view->QueueFullDirty();
            }
        }
    }

    if (tool->IsPenFamily() && layerEditable && controller->strokeTool->MayPaint()) {
        const int shape = tools->strokeShape;
        if (shape == kStrokeLine) {
            double x1 = docX;
            double y1 = docY;
            // The constraint works on whole coordinates, so the fractions are cut off; without
            // Shift the end keeps them.
            if (controller->IsKeyDown(kKeyShift)) {
                int ix = static_cast<int>(x1);
                int iy = static_cast<int>(y1);
                ConstrainLineOnScreen(*view, static_cast<int>(pressDocX), static_cast<int>(pressDocY), ix, iy);
                x1 = ix;
                y1 = iy;
            }
            DrawBrushShape(*controller, {TPointD{pressDocX, pressDocY}, TPointD{x1, y1}}, false, true);
            view->Redraw();
        } else if (shape == kStrokeRectangle) {
            double x = 0.0;
            double y = 0.0;
            double w = 0.0;
            double h = 0.0;
            GetBrushBox(x, y, w, h);
            double left = x;
            double top = y;
            double right = x + w;
            double bottom = y + h;
            if (tool->IsDot()) {
                left = PixelCentre(x);
                top = PixelCentre(y);
                right = PixelCentre(x + w);
                bottom = PixelCentre(y + h);
                // Pulls the far edges in by the dot size so that the dots stay inside the box.
                // With x 10, w 20 and a dot of 1, left is 10.5 and right goes from 30.5 to 29.5,
                // covering pixels 10 to 29. A flat box is left alone, or its far edge would cross
                // the near one.
                if (w != 0.0 && h != 0.0) {
                    right -= tools->dotPixel;
                    bottom -= tools->dotPixel;
                }
            }
            // The first corner is repeated at the end to close the outline.
            std::vector<TPointD> corners = {
                {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
            // The corners were built along the document axes; turning them about the centre by the
            // view angle lines the rectangle up with the screen.
            const double angle = view->transform->angle;
            if (angle != 0.0) {
                const double cx = (left + right) / 2.0;
                const double cy = (top + bottom) / 2.0;
                for (TPointD& p : corners)
                    p = Turned(p.x, p.y, cx, cy, angle);
            }
            DrawBrushShape(*controller, corners, false, false);
            view->Redraw();
        } else if (shape == kStrokeEllipse) {
            double x = 0.0;
            double y = 0.0;
            double w = 0.0;
            double h = 0.0;
            GetBrushBox(x, y, w, h);
            TPointList outline;
            // Takes the centre and the full sizes; the view angle goes in here, so the points need
            // no turning afterwards as the rectangle's corners do.
            outline.MakeEllipse(x + w / 2.0, y + h / 2.0, w, h, view->transform->angle);
            outline.Close();
            DrawBrushShape(*controller, std::vector<TPointD>(outline.begin(), outline.end()), false, false);
            view->Redraw();
        }
    }

    // Only the lasso ends with the button; a polygon clicked point by point keeps its points past
    // this release.
    if (tool->IsLasso() && selectionEditable)
        result |= controller->CommitPolygon();
    return result;
}

// Moves the selection mask by the whole drag in one command, so the moves before it only showed
// the offset.
int CShapeTools::ReleaseSelectionDrag()
{
    if (selectionDragMove == 0)
        return 0;
    // Rounded to whole document pixels, halves upwards: 2.5 gives 3, and -2.5 gives -2.
    const int dx = static_cast<int>(std::floor(controller->GetDragDeltaX() + 0.5));
    const int dy = static_cast<int>(std::floor(controller->GetDragDeltaY() + 0.5));
    // Cleared before the zero test and the command, so the drag is over even when nothing moves or
    // the command throws.
    selectionDragMove = 0;
    // A drag that rounds to nothing makes no edit and so leaves no empty undo step.
    if (dx == 0 && dy == 0)
        return 0;
    SelectMove(controller->EditContext(), dx, dy);
    controller->view->Redraw();
    return UpdateFlags::CHILD_R;
}

} // namespace vorn
