/*
 * Queues the outline of the shape being drawn, in view pixels, as lines, rectangles, ellipses and
 * polylines. Each preview starts with BeginPreview, which guards the later uses of
 * controller->view. Points kept in document units are mapped through the view each time, so the
 * outline follows its current zoom and turn, while pointer positions already in view pixels are
 * used directly. The rectangle and the ellipse share DragBoxInView for their box; the other
 * previews join points with AddLine.
 */
#include "engine/view/overlay_preview.h"

#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/support/catmull_rom.h"
#include "engine/support/numeric.h"
#include "engine/support/overlay_queue.h"
#include "engine/support/point_list.h"
#include "engine/support/polygon.h"
#include "engine/view/canvas_view.h"
#include "engine/view/rubber_band.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <cmath>

namespace vorn {

namespace {

void AddLine(double x0, double y0, double x1, double y1)
{
    // A plain cast of a double outside the range of int is undefined, and a document point far off
    // the view can land there at high zoom.
    OverlayAddLine(SaturatingTruncToInt(x0), SaturatingTruncToInt(y0), SaturatingTruncToInt(x1),
                   SaturatingTruncToInt(y1));
}

// A document point in whole view pixels.
TPointD DocToViewPixel(const CMangaView& view, double x, double y)
{
    double vx = 0.0;
    double vy = 0.0;
    view.DocToView(x, y, vx, vy);
    return TPointD{static_cast<double>(SaturatingTruncToInt(vx)), static_cast<double>(SaturatingTruncToInt(vy))};
}

} // namespace

// False without a view, and the caller must then stop. Otherwise the whole view is queued as
// dirty, even if the caller goes on to add no outline.
bool COverlayPreview::BeginPreview() const
{
    CMangaView* view = controller->view;
    if (view == nullptr)
        return false;
    view->QueueFullDirty();
    return true;
}

// Gives the box from the press to the pointer, or false with outBox untouched while a selection is
// being moved. The view is dereferenced unchecked, so BeginPreview has to succeed first.
bool COverlayPreview::DragBoxInView(bool exactPathPoints, TDragBox& outBox) const
{
    const CShapeTools& shapes = *controller->shapeTools;
    if (shapes.selectionDragMove != 0)
        return false;
    const CMangaView& view = *controller->view;
    const TCurrentTool* tool = controller->currentTool;
    const CToolSettings* options = controller->toolSettings;
    TPointD a;
    TPointD b;
    if (exactPathPoints && tool != nullptr && tool->IsPath()) {
        // The path tool keeps its unsnapped, fractional document points.
        a = DocToViewPixel(view, shapes.pressDocX, shapes.pressDocY);
        b = DocToViewPixel(view, shapes.docX, shapes.docY);
    } else {
        // Other cases drop the fraction before mapping, so the corners sit on whole document
        // pixels: at zoom 4, with no offset or turn, 10.7 shows at 40 and not at 42.
        a = DocToViewPixel(view, std::trunc(shapes.pressSnapDocX), std::trunc(shapes.pressSnapDocY));
        b = DocToViewPixel(view, std::trunc(shapes.snapDocX), std::trunc(shapes.snapDocY));
    }
    bool square = false;
    bool fromCentre = false;
    // Fill and select tools carry separate square and centre options; for another tool, or without
    // settings, both stay false.
    if (tool != nullptr && options != nullptr) {
        if (tool->IsFillFamily()) {
            square = options->fillSquare;
            fromCentre = options->fillFromCentre;
        } else if (tool->IsSelectFamily()) {
            square = options->selectSquare;
            fromCentre = options->selectFromCentre;
        }
    }
    outBox = MakeDragBox(a.x, a.y, b.x, b.y, square, fromCentre);
    return true;
}

void COverlayPreview::PreviewRectangle()
{
    if (!BeginPreview() || !controller->CanUseFillShapeHere())
        return;
    TDragBox box;
    if (!DragBoxInView(true, box))
        return;
    const TCurrentTool* tool = controller->currentTool;
    const CToolSettings* options = controller->toolSettings;
    bool rounded = false;
    double ratio = 0.0;
    if (tool != nullptr && options != nullptr) {
        if (tool->IsFillRect() && options->fillRound) {
            rounded = true;
            ratio = options->fillRoundRatio;
        } else if (tool->IsSelectRect() && options->selectRound) {
            rounded = true;
            ratio = options->selectRoundRatio;
        }
    }
    if (rounded) {
        TPolygon outline;
        // The centre and absolute size also hold for a box with negative extent: x 100 with w -40
        // gives centre 80 and width 40.
        outline.MakeRoundRect(box.x + box.w / 2.0, box.y + box.h / 2.0, std::fabs(box.w), std::fabs(box.h), 0.0,
                              ratio);
        OverlayAddPolyline(outline.points);
        return;
    }
    OverlayAddRect(SaturatingTruncToInt(box.x), SaturatingTruncToInt(box.y), SaturatingTruncToInt(box.w),
                   SaturatingTruncToInt(box.h));
}

void COverlayPreview::PreviewEllipse()
{
    if (!BeginPreview() || !controller->CanUseFillShapeHere())
        return;
    TDragBox box;
    if (!DragBoxInView(false, box))
        return;
    // The ellipse call takes two opposite corners, unlike OverlayAddRect, which takes a size: x 10
    // with w 30 passes 10 and 40.
    OverlayAddEllipse(SaturatingTruncToInt(box.x), SaturatingTruncToInt(box.y), SaturatingTruncToInt(box.x + box.w),
                      SaturatingTruncToInt(box.y + box.h));
}

// Joins the points placed so far and runs a last line to the pointer; closed adds the edge from
// the pointer back to the first point. With a single point the loop is skipped and just the
// pointer lines remain.
void COverlayPreview::PreviewPolygon(bool closed)
{
    if (!BeginPreview())
        return;
    const CShapeTools& shapes = *controller->shapeTools;
    const std::vector<TPointD>& points = controller->polygonPoints;
    if (shapes.selectionDragMove != 0 || points.empty())
        return;
    const CMangaView& view = *controller->view;
    TPointD previous = DocToViewPixel(view, points[0].x, points[0].y);
    const TPointD first = previous;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const TPointD p = DocToViewPixel(view, points[i].x, points[i].y);
        AddLine(previous.x, previous.y, p.x, p.y);
        previous = p;
    }
    // The snapped pointer is already in view pixels, so it is truncated like the mapped points but
    // not mapped again.
    const double px = SaturatingTruncToInt(shapes.snapViewX);
    const double py = SaturatingTruncToInt(shapes.snapViewY);
    AddLine(previous.x, previous.y, px, py);
    if (closed)
        AddLine(px, py, first.x, first.y);
}

void COverlayPreview::PreviewTwoPointDrag()
{
    if (!BeginPreview())
        return;
    const CShapeTools& shapes = *controller->shapeTools;
    const CMangaView& view = *controller->view;
    double ax = 0.0;
    double ay = 0.0;
    view.DocToView(shapes.pressSnapDocX, shapes.pressSnapDocY, ax, ay);
    double bx = shapes.snapViewX;
    double by = shapes.snapViewY;
    const TCurrentTool* tool = controller->currentTool;
    const CMangaDocument* document = controller->Document();
    if (tool != nullptr && document != nullptr && tool->IsTwoPointDrag(controller->toolSettings)) {
        // The divide tool bends its line by default and Shift frees it.
        const bool shift = document->IsShiftDown();
        // Tools other than divide snap only while Shift is down. The snap works on view
        // coordinates, so its directions are those of the screen even when the canvas is turned.
        if (tool->IsDivide() ? !shift : shift)
            SnapDirection45(ax, ay, bx, by);
    }
    AddLine(ax, ay, bx, by);
}

void COverlayPreview::PreviewStraightLine()
{
    if (!BeginPreview())
        return;
    const TSnapSettings* snap = controller->SnapSettings();
    // No line is shown while the snap settings are being edited.
    if (snap != nullptr && snap->editing)
        return;
    const CShapeTools& shapes = *controller->shapeTools;
    const CMangaView& view = *controller->view;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    // Both ends are document points, so the line stays attached to the end of the last stroke when
    // the view is moved or zoomed.
    view.DocToView(shapes.lastStrokeX, shapes.lastStrokeY, x0, y0);
    view.DocToView(shapes.docX, shapes.docY, x1, y1);
    AddLine(x0, y0, x1, y1);
}

void COverlayPreview::PreviewCurve()
{
    if (!BeginPreview())
        return;
    const CShapeTools& shapes = *controller->shapeTools;
    const CMangaView& view = *controller->view;
    TPointList through;
    // One place more than the stored points, for the pointer added after the loop.
    through.Reserve(controller->polygonPoints.size() + 1);
    for (const TPointD& p : controller->polygonPoints) {
        double vx = 0.0;
        double vy = 0.0;
        view.DocToView(p.x, p.y, vx, vy);
        through.Push(vx, vy);
    }
    // The pointer serves as the last point, so the curve bends towards it before it is placed. It
    // is in view pixels, which is why the others are mapped before smoothing.
    through.Push(shapes.lastViewX, shapes.lastViewY);
    TPointList smooth;
    SmoothPointList(through, smooth);
    // Comparing i + 1 with the size keeps an empty list from wrapping below zero; fewer than two
    // points draw nothing.
    for (std::size_t i = 0; i + 1 < smooth.Size(); ++i)
        AddLine(smooth[i].x, smooth[i].y, smooth[i + 1].x, smooth[i + 1].y);
}

} // namespace vorn
