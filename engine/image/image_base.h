#pragma once
// Header shared by every plain image class. An image always has a usable
// pixel pointer: a new image, and one whose allocation failed, is 1 x 1 on
// the class's own inline pixel.
#include <cstddef>
#include <utility>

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

    // Exchanges size and pixels with another image of the same class; an
    // image on its inline pixel stays on its own inline pixel, which takes
    // the other's value.
    template <class TPixel>
    void SwapPixelsWith(CImageBase& other, TPixel& ownInline, TPixel& otherInline) noexcept
    {
        const bool ownOnInline = pixels == &ownInline;
        const bool otherOnInline = other.pixels == &otherInline;
        std::swap(width, other.width);
        std::swap(height, other.height);
        std::swap(bytesPerRow, other.bytesPerRow);
        std::swap(isPow2Square, other.isPow2Square);
        std::swap(mask, other.mask);
        std::swap(pixels, other.pixels);
        std::swap(ownInline, otherInline);
        if (otherOnInline)
            pixels = &ownInline;
        if (ownOnInline)
            other.pixels = &otherInline;
    }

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
