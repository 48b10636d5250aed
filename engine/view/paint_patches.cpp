/*
 * Collects the changed rectangles of a view's images and later paints them through a QPainter. Add
 * appends in call order until the bound is reached, then lets Collapse trade the rectangles for
 * whole-image ones. PaintPatches only reads the list, so emptying it is left to the caller.
 */
#include "engine/view/paint_patches.h"

#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/image/image_view_win32.h"
#include "engine/support/clip.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace vorn {

void TPaintPatchList::Add(CImage32* image, int x, int y, int width, int height)
{
    // Tested before the push: the 33rd rectangle is not stored itself, but Collapse takes its
    // image along as a whole.
    if (static_cast<int>(patches_.size()) >= kMaxPatches) {
        Collapse(image);
        return;
    }
    patches_.push_back(TPaintPatch{image, x, y, width, height});
}

void TPaintPatchList::Collapse(CImage32* image)
{
    // Whole images, each once, in the order they were first named; the
    // images are at most 33 here, so the list stays within its bound.
    std::vector<CImage32*> images;
    for (const TPaintPatch& p : patches_) {
        if (std::find(images.begin(), images.end(), p.image) == images.end())
            images.push_back(p.image);
    }
    if (std::find(images.begin(), images.end(), image) == images.end())
        images.push_back(image);
    patches_.clear();
    for (CImage32* img : images) {
        if (static_cast<int>(patches_.size()) == kMaxPatches)
            break;
        // A null image becomes a 0 x 0 patch, which PaintPatches skips.
        const int w = img ? img->width : 0;
        const int h = img ? img->height : 0;
        patches_.push_back(TPaintPatch{img, 0, 0, w, h});
    }
}

TRect TPaintPatchList::Bounds() const
{
    TRect r;
    for (const TPaintPatch& p : patches_)
        r.Unite(TRect(p.x, p.y, p.width, p.height));
    return r;
}

CImage32* TPaintPatchList::FirstImage() const
{
    return patches_.empty() ? nullptr : patches_.front().image;
}

void PaintPatches(QPainter* painter, const TPaintPatchList& list)
{
    if (!painter)
        return;
    for (int i = 0; i < list.Count(); ++i) {
        const TPaintPatch& p = list.Get(i);
        if (!p.image || p.width <= 0 || p.height <= 0)
            continue;
        const TRect region(p.x, p.y, p.width, p.height);
        if (const auto* view = dynamic_cast<const CImageView*>(p.image)) {
            view->DrawRegion(painter, region);
        } else if (const auto* dib = dynamic_cast<const CImageViewWin32*>(p.image)) {
            (void)dib->DrawRegion(painter, region);
        } else {
            TRect r = region;
            // The row copy below reads through raw pointers, so the rectangle is first cut to the
            // image; one that lies wholly outside is skipped.
            if (!ClipRectToSize(TSize{p.image->width, p.image->height}, r))
                continue;
            QImage copy(r.width, r.height, QImage::Format_RGB32);
            if (copy.isNull())
                continue;
            // Copied row by row because a QImage scan line has its own stride; Format_RGB32 has
            // the same 32 bits per pixel as TBpp32.
            for (int y = 0; y < r.height; ++y) {
                const TBpp32* src = p.image->ConstPixelPtr(r.x, r.y + y);
                std::copy(src, src + r.width, reinterpret_cast<TBpp32*>(copy.scanLine(y)));
            }
            painter->drawImage(r.x, r.y, copy);
        }
    }
}

} // namespace vorn
