#pragma once
// Rows top .. top + rows - 1 of another 32-bit image as an image of their
// own: its pixels are the other image's, so whatever is drawn into it lands
// in place, without a scratch band and a copy. It owns nothing and cannot
// be resized; the image must outlive it and keep its size meanwhile.
#include "engine/image/image32.h"

namespace vorn {

class CImage32Rows : public CImage32 {
public:
    // The rows must lie inside the image (1 <= rows, top + rows <= height).
    CImage32Rows(CImage32& image, int top, int rows) : CImage32(BasePartOnly{})
    {
        pixels = image.PixelPtrFast(0, top);
        SetGeometry(image.width, rows, sizeof(TBpp32));
    }
    CImage32Rows(const CImage32Rows&) = delete;
    CImage32Rows& operator=(const CImage32Rows&) = delete;
    ~CImage32Rows() override { pixels = nullptr; }

    void Release() override {}
    // Only the current size is kept; any other is refused.
    [[nodiscard]] bool Resize(int w, int h) override { return w == width && h == height; }
};

} // namespace vorn
