/*
 * Keeps a 32-bit image's pixels in an owned QImage and draws from it with the caller's QPainter.
 * Resize is the one place that creates the QImage and gives the view a size; pixel addresses come
 * from its scan lines, and the draws all end in DrawRect.
 */
#include "engine/image/image_view.h"

#include <QImage>
#include <QPainter>

namespace vorn {

CImageView::CImageView() : CImageView(8, 8) {}

CImageView::CImageView(int w, int h) : CImage32(BasePartOnly{})
{
    pixels = nullptr;
    // The size starts at 0 x 0, so Resize sees 1 x 1 as a new size and allocates it, while (0, 0)
    // matches and returns at once.
    SetGeometry(0, 0, 4);
    (void)Resize(w, h);
}

CImageView::~CImageView()
{
    Release();
}

void CImageView::Release()
{
    // The size fields keep their old values here; Resize zeroes them next, and until then the fast
    // address operations return null because image_ is null.
    delete image_;
    image_ = nullptr;
    pixels = nullptr;
}

bool CImageView::Resize(int w, int h)
{
    if (w < 1 || h < 1)
        w = h = 0;
    if (w == width && h == height)
        return true;
    Release();
    SetGeometry(0, 0, 4);
    if (w == 0)
        return true;
    auto* created = new QImage(w, h, QImage::Format_RGB32);
    if (created->isNull()) {
        delete created;
        return false;
    }
    image_ = created;
    SetGeometry(w, h, 4);
    return true;
}

TBpp32* CImageView::PixelPtr(int x, int y)
{
    return Contains(x, y) ? PixelPtrFast(x, y) : nullptr;
}

const TBpp32* CImageView::ConstPixelPtr(int x, int y) const
{
    return Contains(x, y) ? ConstPixelPtrFast(x, y) : nullptr;
}

TBpp32* CImageView::PixelPtrFast(int x, int y)
{
    if (!image_)
        return nullptr;
    return reinterpret_cast<TBpp32*>(image_->scanLine(y)) + x;
}

const TBpp32* CImageView::ConstPixelPtrFast(int x, int y) const
{
    if (!image_)
        return nullptr;
    return reinterpret_cast<const TBpp32*>(image_->constScanLine(y)) + x;
}

void CImageView::Draw(QPainter* painter) const
{
    DrawRect(painter, 0, 0, 0, 0, -1, -1);
}

void CImageView::DrawAt(QPainter* painter, int x, int y) const
{
    DrawRect(painter, x, y, 0, 0, -1, -1);
}

void CImageView::DrawRect(QPainter* painter, int x, int y, int sx, int sy, int sw, int sh) const
{
    if (painter && image_)
        painter->drawImage(x, y, *image_, sx, sy, sw, sh);
}

void CImageView::DrawRegion(QPainter* painter, const TRect& region) const
{
    // Qt reads a source side of 0 as "to the edge"; an empty region draws nothing.
    if (region.width > 0 && region.height > 0)
        DrawRect(painter, region.x, region.y, region.x, region.y, region.width, region.height);
}

} // namespace vorn
