#pragma once
// The navigator's miniature: the active document reduced into the panel,
// with a frame around the part its canvas window shows, and the drag that
// steers that window's view (left button: centre on the point; right
// button: zoom by the vertical movement). The miniature is re-composited
// only when the preview scale, the view, the undo serial or a force says
// so; drawing reuses it. GUI thread only; the view owns nothing of the
// document.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"

#include <memory>

class QPainter;

namespace vorn {

class CMangaToolController;
class CMangaView;

// The destination filled from the source scaled to its size: nearest pixels
// when enlarging by 2 or more in some direction, area averages otherwise;
// above 102400 destination pixels without force a plain stretch copy.
void ResamplePreview32(CImage32& destination, const CImage32& source, bool force);

class CNavigatorView {
public:
    static constexpr TBpp32 kFrameColour = 0xffff0000u;

    CNavigatorView();
    ~CNavigatorView();
    CNavigatorView(const CNavigatorView&) = delete;
    CNavigatorView& operator=(const CNavigatorView&) = delete;

    // Re-renders the miniature for a panel of width x height: fits the
    // document into it, sizes the document's preview images and composites
    // the document when something asks for it; always resamples the reduced
    // preview into the scratch preview and clears the dirty rectangle.
    void Render(CMangaView* view, int width, int height, bool quality, int stamp, bool force);
    // Background, miniature and view frame into the image, then painted
    // with the painter (nothing for a null painter). A locked document
    // paints nothing.
    void Draw(QPainter* painter, CMangaView* view);
    // Navigator pixel to document point; (0, 0) without a view.
    void NaviToDoc(const CMangaView* view, int x, int y, double& docX, double& docY) const;

    // kind 1 left, 2 right, 4 middle. target is the canvas window's tool
    // controller (null: the press is only remembered).
    void OnPointerPress(QPainter* painter, CMangaToolController* target, int x, int y, int kind);
    void OnPointerMove(QPainter* painter, CMangaToolController* target, int x, int y, int kind);
    void OnPointerRelease(CMangaToolController* target);

    void SetBackground(TBpp32 colour) { background = colour; }
    const CImageView& Image() const { return *image; }

    int topOffset = 0;
    std::unique_ptr<CImageView> image;
    int pressDocX = 0;
    int pressDocY = 0;
    int lastY = 0;
    bool pressed = false;
    TBpp32 background = 0xff808080u;
    // What the last full re-render used; 0.9 matches no preview scale, so
    // the first render always composites.
    const CMangaView* lastView = nullptr;
    double lastScale = 0.9;
    int lastStamp = 0;

private:
    void DrawFrame(CMangaView& view, int ox, int oy);
};

} // namespace vorn
