#pragma once
// The rubber bands of the shape tools: while a shape is dragged or clicked
// out, its outline (rectangle, ellipse, line, polygon in progress, smoothed
// curve) is queued into the overlay queue in view pixels, which the canvas
// window paints over the canvas once. Nothing here touches pixels or keeps
// state: everything comes from the shape tools' positions, the controller's
// point list and the tool options.
//
// Every preview first queues the whole display image for repainting, so
// that the outline of the previous preview disappears. Part of one tool
// controller, which owns it. GUI thread only.
namespace vorn {

class CMangaToolController;
struct TDragBox;

class COverlayPreview {
public:
    explicit COverlayPreview(CMangaToolController* owner) : controller(owner) {}
    COverlayPreview(const COverlayPreview&) = delete;
    COverlayPreview& operator=(const COverlayPreview&) = delete;

    // From the last stroke point to the pointer: the Shift line of the pen
    // tools. Nothing while a drawing guide is being defined.
    void PreviewStraightLine();
    // The (rounded) rectangle of a fill-rectangle or rectangle-selection drag.
    void PreviewRectangle();
    // The ellipse in the box of a fill-ellipse or ellipse-selection drag.
    void PreviewEllipse();
    // The points placed so far, the band from the last of them to the
    // pointer and, closed, the band back to the first.
    void PreviewPolygon(bool closed);
    // The line of a gradient, divide or line drag, bent onto a multiple of
    // 45 degrees by Shift (the divide tool the other way round).
    void PreviewTwoPointDrag();
    // The smoothed curve through the placed points and the pointer.
    void PreviewCurve();

    CMangaToolController* controller = nullptr;

private:
    // Queues the whole display image; false without a view.
    bool BeginPreview() const;
    // The box of a rectangle or ellipse drag in view pixels with the square
    // and from-centre options of the current tool family; false while the
    // drag moves the selection instead.
    bool DragBoxInView(bool exactPathPoints, TDragBox& outBox) const;
};

} // namespace vorn
