#pragma once
// A 32-bit image over an owned top-down buffer (row 0 first, rows of
// width x 4 bytes, no padding) that Qt can paint into and draw from without a
// copy: the surface the text drawers and a few list views paint on.
//
// The buffer is the plain CImage32 one, so every inherited operation works
// unchanged and a failed allocation leaves the usual 1 x 1 image. Sizes below
// 1 become 1. PaintDevice is a QImage of format RGB32 over that buffer (the
// alpha byte is not shown), rebuilt whenever the buffer changes. User-interface
// thread only.
#include "engine/image/image32.h"
#include "engine/support/rect.h"

#include <QImage>

#include <string>

class QPainter;
class QPaintDevice;

namespace vorn {

class CImageViewWin32 : public CImage32 {
public:
    // 8 x 8.
    CImageViewWin32();
    CImageViewWin32(int w, int h);
    CImageViewWin32(const CImageViewWin32&) = delete;
    CImageViewWin32& operator=(const CImageViewWin32&) = delete;
    ~CImageViewWin32() override = default;

    void Release() override;
    [[nodiscard]] bool Resize(int w, int h) override;

    // What a QPainter paints into: writes land in this image's pixels. Keep
    // no copy of it while painting (a shared QImage would detach).
    QImage* PaintDevice() { return &surface_; }

    // Each copies pixels (no blending) and gives false when there is no
    // active painter. Draw: the whole image to (x, y). DrawRect: w x h from
    // (sx, sy) to (x, y). DrawRegion: the rectangle to the same place.
    bool Draw(QPainter* painter, int x, int y) const;
    bool DrawRect(QPainter* painter, int x, int y, int sx, int sy, int w, int h) const;
    bool DrawRegion(QPainter* painter, const TRect& region) const;

    // The same onto a paint device (a window's backing image), through a
    // painter opened and closed for the one copy.
    bool DrawToWindow(QPaintDevice* device, int x, int y, int sx, int sy, int w, int h) const;
    bool DrawToWindowAll(QPaintDevice* device) const;
    bool DrawToWindowAt(QPaintDevice* device, int x, int y) const;
    bool DrawToWindowRegion(QPaintDevice* device, const TRect& region) const;

private:
    void RebuildSurface();

    QImage surface_;
};

// Loads an image of the program's resources (a Qt resource or file path),
// stretched to the image's current size, into it and makes every pixel
// opaque; false (image untouched) when it cannot be read.
[[nodiscard]] bool LoadBitmapResource(CImage32& image, const std::wstring& resourcePath);

// Resizes the image to w x h and copies the top-left w x h pixels of the
// captured picture into it, opaque; pixels the picture does not cover become
// opaque black. False when the resize fails.
[[nodiscard]] bool CaptureDC(CImage32& image, const QImage& captured, int w, int h);

} // namespace vorn
