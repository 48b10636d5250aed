#pragma once
// The user-level view commands of one canvas view: zoom (about the centre or
// a pointer position), fit, rotate, mirror, resize, and the marching ants of
// the current selection. Each command changes the view transform and
// redraws, except FitToWindow and Resize, whose callers redraw. GUI thread
// only.
class QPainter;

namespace vorn {

class CMangaView;

class CViewCommands {
public:
    static constexpr int kDirectOutlineEdges = 20000;

    explicit CViewCommands(CMangaView* owner) : view(owner) {}
    CViewCommands(const CViewCommands&) = delete;
    CViewCommands& operator=(const CViewCommands&) = delete;

    void Resize(int w, int h);
    void SetCursorPos(int x, int y)
    {
        cursorX = x;
        cursorY = y;
    }
    void CenterOn(double x, double y);
    void PlaceAndRedraw(double x, double y, int vx, int vy);
    // A fast render for live zooming: no vector layers, no smoothing.
    void ZoomAbout(double x, double y, int vx, int vy);
    void ZoomIn();
    void ZoomOut();
    void ZoomInAt(int vx, int vy);
    void ZoomOutAt(int vx, int vy);
    void SetZoom(double z);
    void FitToWindow();
    // Interactive (not final) turns away from 0 render quickly.
    void SetAngle(double r, bool final);
    void RotateBy(double d);
    void ResetRotation();
    void ToggleMirror();
    // Marching ants of the current selection, dashes of 4 pixels shifted by
    // phase. False when nothing may be drawn at all.
    bool DrawSelectionOutline(QPainter* painter, int phase, int ox, int oy, bool force);

    CMangaView* view = nullptr;
    // The pointer's last view position; the rulers mark it.
    int cursorX = 0;
    int cursorY = 0;
    int outlineDrawnDirect = 0;

private:
    enum class EZoomStep { In, Out, Set };
    void ZoomAboutCentre(EZoomStep step, double z);
    void ZoomAtPoint(EZoomStep step, int vx, int vy);
};

} // namespace vorn
