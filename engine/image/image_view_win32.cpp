/*
 * Wraps the CImage32 pixel buffer in a QImage, so painting and drawing through Qt work on the
 * image's own memory. Resize and Release keep that wrapper in step with the buffer. The draws end
 * in DrawRect, the window ones after opening a painter on the device. Loading a resource and
 * taking a captured picture work on a plain CImage32 and share one opaque copy.
 */
#include "engine/image/image_view_win32.h"

#include "engine/support/file_system.h"

#include <QPainter>

#include <algorithm>

namespace vorn {

CImageViewWin32::CImageViewWin32() : CImageViewWin32(8, 8) {}

CImageViewWin32::CImageViewWin32(int w, int h)
{
    (void)Resize(w, h);
}

void CImageViewWin32::Release()
{
    // The wrapper goes first, so it never points at a buffer the base has released.
    surface_ = QImage();
    CImage32::Release();
}

bool CImageViewWin32::Resize(int w, int h)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    // A painter may be open on the surface: keep it when nothing changes.
    if (w == width && h == height && pixels && surface_.constBits() == pixels)
        return true;
    const bool ok = CImage32::Resize(w, h);
    // Done after a failure too: the base has then switched to its 1 x 1 pixel, and the old wrapper
    // would point at the released buffer.
    RebuildSurface();
    return ok;
}

void CImageViewWin32::RebuildSurface()
{
    // This QImage borrows the buffer without copying or owning it, so it holds only until the next
    // Resize or Release.
    surface_ = QImage(static_cast<uchar*>(pixels), width, height, bytesPerRow, QImage::Format_RGB32);
}

bool CImageViewWin32::Draw(QPainter* painter, int x, int y) const
{
    return DrawRect(painter, x, y, 0, 0, width, height);
}

bool CImageViewWin32::DrawRect(QPainter* painter, int x, int y, int sx, int sy, int w, int h) const
{
    if (!painter || !painter->isActive())
        return false;
    // Qt reads a side of 0 or less as "to the edge"; a copy of nothing copies nothing.
    if (w <= 0 || h <= 0)
        return true;
    const QPainter::CompositionMode mode = painter->compositionMode();
    // Source mode replaces the target pixels instead of blending; the caller's own mode is put
    // back afterwards.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QRect(x, y, w, h), surface_, QRect(sx, sy, w, h));
    painter->setCompositionMode(mode);
    return true;
}

bool CImageViewWin32::DrawRegion(QPainter* painter, const TRect& region) const
{
    return DrawRect(painter, region.x, region.y, region.x, region.y, region.width, region.height);
}

bool CImageViewWin32::DrawToWindow(QPaintDevice* device, int x, int y, int sx, int sy, int w, int h) const
{
    QPainter painter;
    if (!device || !painter.begin(device))
        return false;
    const bool drawn = DrawRect(&painter, x, y, sx, sy, w, h);
    painter.end();
    return drawn;
}

bool CImageViewWin32::DrawToWindowAll(QPaintDevice* device) const
{
    return DrawToWindow(device, 0, 0, 0, 0, width, height);
}

bool CImageViewWin32::DrawToWindowAt(QPaintDevice* device, int x, int y) const
{
    return DrawToWindow(device, x, y, 0, 0, width, height);
}

bool CImageViewWin32::DrawToWindowRegion(QPaintDevice* device, const TRect& region) const
{
    return DrawToWindow(device, region.x, region.y, region.x, region.y, region.width, region.height);
}

namespace {

// Copies the words of the top-left corner of an ARGB32 picture into the
// image, every pixel made opaque; pixels the picture does not cover become
// opaque black.
void CopyOpaque(CImage32& image, const QImage& argb)
{
    const int covered = std::min(image.width, argb.width());
    for (int y = 0; y < image.height; ++y) {
        TBpp32* row = image.PixelPtr(0, y);
        if (!row)
            return;
        // x runs on from the copy into the fill: with a 10-wide image and a 6-wide picture,
        // columns 0 to 5 are copied and 6 to 9 turn black; rows below the picture are filled from
        // column 0.
        int x = 0;
        if (y < argb.height()) {
            const auto* source = reinterpret_cast<const TBpp32*>(argb.constScanLine(y));
            for (; x < covered; ++x)
                row[x] = source[x] | 0xff000000u;
        }
        for (; x < image.width; ++x)
            row[x] = 0xff000000u;
    }
}

} // namespace

bool LoadBitmapResource(CImage32& image, const std::wstring& resourcePath)
{
    QImage loaded(ToQString(resourcePath));
    if (loaded.isNull())
        return false;
    if (loaded.width() != image.width || loaded.height() != image.height)
        loaded = loaded.scaled(image.width, image.height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    loaded = loaded.convertToFormat(QImage::Format_ARGB32);
    // Catches a failed stretch as well as a failed conversion, before the image is written.
    if (loaded.isNull())
        return false;
    CopyOpaque(image, loaded);
    return true;
}

bool CaptureDC(CImage32& image, const QImage& captured, int w, int h)
{
    if (!image.Resize(w, h))
        return false;
    CopyOpaque(image, captured.convertToFormat(QImage::Format_ARGB32));
    return true;
}

} // namespace vorn
