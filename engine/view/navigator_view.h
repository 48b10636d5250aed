#pragma once
// The engine side of the navigator: a miniature of a view's document with a
// frame around the part the view shows, and the mapping from navigator
// pixels to document points by which a drag centres or zooms the view. The
// miniature is re-composited only when the document's preview scale, the
// view, the history stamp or the force flag say so; drawing it consumes the
// document's dirty rectangle. GUI thread only.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"

#include <memory>

class QPainter;

namespace vorn {

class CMangaToolController;
class CMangaView;

// The destination resampled from the source: nearest pixel when enlarging
// twice or more in either direction, else area averages (16.16 steps). A
// large destination without force takes the plain stretch.
void ResamplePreview32(CImage32& destination, const CImage32& source, bool force);

// The document's preview brought up to date when its dirty rectangle holds
// anything, which it consumes: a current vector layer's preview and levels
// are redrawn first (under the wait cursor), then the document is
// re-composited at the preview scale on the background of Render and
// resampled at quality, at the preview sizes of the last Render. False,
// with nothing done, when the view shows no document, the document is
// locked or nothing is dirty.
bool RefreshDirtyPreview(CMangaView& view);

class CNavigatorView {
public:
    CNavigatorView();
    CNavigatorView(const CNavigatorView&) = delete;
    CNavigatorView& operator=(const CNavigatorView&) = delete;

    // The miniature for a navigator of width x height; view may be null.
    void Render(CMangaView* view, int width, int height, bool quality, int stamp, bool force);
    // Background, miniature and frame into the image, then painted at
    // (0, topOffset) when a painter is given. Nothing while the document is
    // locked.
    void Draw(QPainter* painter, CMangaView* view);
    // Navigator pixel to document point; (0, 0) without a view.
    void NaviToDoc(CMangaView* view, int x, int y, double& docX, double& docY) const;
    // kind 1 centres (left button), 2 zooms (right), 4 does nothing.
    void OnPointerPress(QPainter* painter, CMangaToolController* target, int x, int y, int kind);
    void OnPointerMove(QPainter* painter, CMangaToolController* target, int x, int y, int kind);
    void OnPointerRelease(CMangaToolController* target);
    void SetBackground(TBpp32 colour) { background = colour; }

    int topOffset = 0;
    std::unique_ptr<CImageView> image;
    int pressDocX = 0;
    int pressDocY = 0;
    int lastY = 0;
    bool pressed = false;
    TBpp32 background = 0xff808080u;
    CMangaView* lastView = nullptr;
    // Matches no preview scale, so the first render always composes.
    double lastScale = 0.9;
    int lastStamp = 0;
};

} // namespace vorn
