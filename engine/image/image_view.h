#pragma once
// A 32-bit image whose pixels live inside an owned QImage of format RGB32, so
// the engine paints into it with every CImage32 operation and the user
// interface draws it with a QPainter without a copy. An RGB32 row holds the
// same four bytes per pixel as TBpp32; Qt treats the alpha byte as opaque.
//
// Rows are reached through QImage::scanLine, never through `pixels` (which
// stays null), so the CImage32 operations that read `pixels` directly
// (GetPixelWrapped, Average2x2Fast, Equals) are not for views.
//
// A view of no pixels (size 0 x 0, also after a failed allocation) has no
// QImage; every address operation then gives null and row loops run zero
// times. User-interface thread only.
#include "engine/image/image32.h"
#include "engine/support/rect.h"

class QImage;
class QPainter;

namespace vorn {

class CImageView : public CImage32 {
public:
    // 8 x 8.
    CImageView();
    // Constructing with (0, 0) allocates nothing.
    CImageView(int w, int h);
    CImageView(const CImageView&) = delete;
    CImageView& operator=(const CImageView&) = delete;
    ~CImageView() override;

    void Release() override;
    // A new, uninitialised RGB32 image when the size differs; asking for the
    // current size keeps the QImage. A size with a side below 1 makes the
    // view empty (0 x 0). False, and an empty view, when Qt cannot allocate.
    [[nodiscard]] bool Resize(int w, int h) override;

    TBpp32* PixelPtr(int x, int y) override;
    const TBpp32* ConstPixelPtr(int x, int y) const override;
    TBpp32* PixelPtrFast(int x, int y) override;
    const TBpp32* ConstPixelPtrFast(int x, int y) const override;

    // The owned image, for a QPainter to draw into; null when the view is
    // empty. Keep no copy of it while painting into the view: a shared
    // QImage would detach from the view's pixels.
    QImage* Image() { return image_; }
    const QImage* Image() const { return image_; }

    // Each draws nothing when the painter (or the view) is null. DrawRect
    // draws the source rectangle (sx, sy, sw, sh) at (x, y); (0, 0, -1, -1)
    // is the whole image, and a side of -1 reaches the image's edge.
    void Draw(QPainter* painter) const;
    void DrawAt(QPainter* painter, int x, int y) const;
    void DrawRect(QPainter* painter, int x, int y, int sx, int sy, int sw, int sh) const;
    // The rectangle of the image at the same place; an empty one draws
    // nothing.
    void DrawRegion(QPainter* painter, const TRect& region) const;

private:
    QImage* image_ = nullptr;
};

} // namespace vorn
