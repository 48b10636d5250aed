#pragma once
// Header shared by every plain image class. An image always has a usable
// pixel pointer: a new image, and one whose allocation failed, is 1 x 1 on
// the class's own inline pixel.
#include <cstddef>

namespace vorn {

class CImageBase {
public:
    int width = 1;
    int height = 1;
    int bytesPerRow = 0;
    bool isPow2Square = true;
    int mask = 0;
    void* pixels = nullptr;

    void SetGeometry(int w, int h, double bytesPerPixel);

    // True when the rectangle would not be empty after clipping to the image.
    bool IntersectsRect(int x, int y, int w, int h) const;

protected:
    CImageBase() = default;
    ~CImageBase() = default;

    // The shared steps of every Resize once the old buffer is released: clamp
    // the size to at least 1 x 1, allocate, and fall back to the inline pixel
    // when the allocation fails.
    bool AllocatePixels(int w, int h, int bitsPerPixel, void* inlinePixel);
    void FreePixels(const void* inlinePixel);

    // Element offset of (x, y) in a buffer of `width` elements per row, in
    // pointer arithmetic width so large images never wrap an int.
    std::ptrdiff_t Offset(int x, int y) const
    {
        return static_cast<std::ptrdiff_t>(y) * width + x;
    }
    bool Contains(int x, int y) const
    {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width)
            && static_cast<unsigned>(y) < static_cast<unsigned>(height);
    }
};

} // namespace vorn
