// Whole-document size changes: scaling the picture, cutting or extending
// the canvas, and fitting it to the comic page. Layers, masks and guides
// move together, so what the user placed stays where it was on the picture.
#include "engine/document/document_lock.h"
#include "engine/document/manga_document.h"
#include "engine/support/units.h"

#include <algorithm>
#include <cmath>

namespace vorn {

bool CMangaDocument::ResizeImage(int w, int h, TProgressCallback progress)
{
    CDocumentLockScope lock(*this);
    const int oldW = width;
    const int oldH = height;
    SetSize(w, h);
    // From the size actually set: a request beyond the side limit must not
    // scale the layers past the canvas the document got.
    const double sx = oldW > 0 ? static_cast<double>(width) / oldW : 1.0;
    const double sy = oldH > 0 ? static_cast<double>(height) / oldH : 1.0;
    const int layerCount = LayerCount();
    const int total = layerCount + masks.count;
    bool whole = true;
    for (int i = 0; i < layerCount; ++i) {
        SetProgressStage(i, total);
        whole = GetLayer(i)->Scale(sx, sy, true, progress) && whole;
    }
    for (int j = 0; j < masks.count; ++j) {
        SetProgressStage(layerCount + j, total);
        whole = masks.Get(j)->Resize(width, height, progress) && whole;
    }
    ClearProgressStage();
    for (TGuide& g : guides) {
        if (g.dir == 0)
            g.pos *= sx;
        else if (g.dir == 1)
            g.pos *= sy;
    }
    SetActiveLayer(ActiveIndex());
    return whole;
}

bool CMangaDocument::CropOrExtend(const TRect& r, bool resizeStores, TProgressCallback progress)
{
    CDocumentLockScope lock(*this);
    SetSize(r.width, r.height);
    // The layers and masks take the canvas that was set, not a size beyond
    // the side limit.
    const TRect canvas(r.x, r.y, width, height);
    const int layerCount = LayerCount();
    const int total = layerCount + masks.count;
    bool whole = true;
    for (int i = 0; i < layerCount; ++i) {
        whole = GetLayer(i)->CropToRect(canvas, resizeStores) && whole;
        (void)ReportProgressCount(progress, i, total);
    }
    for (int j = 0; j < masks.count; ++j) {
        whole = masks.Get(j)->CropOrExtend(canvas.x, canvas.y, canvas.width, canvas.height) && whole;
        (void)ReportProgressCount(progress, layerCount + j, total);
    }
    for (TGuide& g : guides) {
        if (g.dir == 0)
            g.pos -= canvas.x;
        else if (g.dir == 1)
            g.pos -= canvas.y;
    }
    SetActiveLayer(ActiveIndex());
    return whole;
}

bool CMangaDocument::ResizeCanvas(int w, int h, int anchor, bool resizeStores, TProgressCallback progress)
{
    int x = 0;
    int y = 0;
    CanvasAnchorOffset(w, h, anchor, &x, &y);
    return CropOrExtend(TRect(x, y, w, h), resizeStores, progress);
}

void CMangaDocument::FitCanvasToComicGuide(int anchor, TProgressCallback progress)
{
    if (!comicGuide.visible)
        return;
    const TComicGuide& g = comicGuide;
    double cmW = 2.0 * g.nuritashi + g.outerWidth;
    if (g.spread)
        cmW = 2.0 * g.nuritashi + 2.0 * g.outerWidth + g.spineWidth;
    const double cmH = 2.0 * g.nuritashi + g.outerHeight;
    // Bounded before the conversion: a page of absurd size becomes the
    // largest canvas, never an out-of-range integer.
    const auto side = [this](double cm) {
        const double px = std::ceil(CmToPixelF(cm, dpi));
        return static_cast<int>(std::clamp(px, 1.0, static_cast<double>(kMaxDocumentSide)));
    };
    const int w = side(cmW);
    const int h = side(cmH);
    (void)ResizeCanvas(w, h, anchor, true, progress);
}

} // namespace vorn
