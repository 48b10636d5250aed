#pragma once
// The shape shared by the images with a virtual table (16, 32 and 64 bits per
// pixel): construction on an inline fallback pixel, Resize, the four pixel
// address operations and the row interface. Pixel (x, y) is element
// x + y * width; rows are contiguous.
#include "engine/image/image_base.h"

#include <cstring>

namespace vorn {

template <class TPixel>
class CTypedImage : public CImageBase {
public:
    using Pixel = TPixel;
    static constexpr int kBitsPerPixel = static_cast<int>(sizeof(TPixel) * 8);

    CTypedImage() { SetFallback(); }
    CTypedImage(int w, int h) : CTypedImage() { (void)Resize(w, h); }
    CTypedImage(const CTypedImage& other) : CTypedImage() { (void)CopyPixelsFrom(other); }
    CTypedImage& operator=(const CTypedImage&) = delete;
    virtual ~CTypedImage() { FreePixels(&fallback_); }

    virtual void Release() { FreePixels(&fallback_); }

    // Reallocates for w x h pixels (at least 1 x 1) without keeping content;
    // false (and a 1 x 1 image) when the allocation fails. Asking for the
    // current size keeps buffer and pixels.
    [[nodiscard]] virtual bool Resize(int w, int h)
    {
        if (w == width && h == height && pixels)
            return true;
        Release();
        return AllocatePixels(w, h, kBitsPerPixel, &fallback_);
    }

    virtual TPixel* PixelPtr(int x, int y) { return Contains(x, y) ? Data() + Offset(x, y) : nullptr; }
    virtual const TPixel* ConstPixelPtr(int x, int y) const
    {
        return Contains(x, y) ? Data() + Offset(x, y) : nullptr;
    }
    virtual TPixel* PixelPtrFast(int x, int y) { return Data() + Offset(x, y); }
    virtual const TPixel* ConstPixelPtrFast(int x, int y) const { return Data() + Offset(x, y); }

    // Row interface shared with the tiled stores: on a plain image the row
    // buffer is the image row itself, so reads and writes are no-ops.
    TPixel* RowBuffer(int x, int y) { return PixelPtr(0, y); }
    TPixel* RowBuffer(int x, int y, int w) { return PixelPtr(0, y); }
    void ReadRow(TPixel* buffer, int x, int y, int w) const {}
    bool WriteRow(const TPixel* buffer, int x, int y, int w) { return true; }
    bool RowHasContent(int x, int y, int w) const { return true; }

    TPixel* Data() { return static_cast<TPixel*>(pixels); }
    const TPixel* Data() const { return static_cast<const TPixel*>(pixels); }

protected:
    // Base-part constructor for views whose pixels live elsewhere: the view
    // sets every field itself.
    struct BasePartOnly {};
    explicit CTypedImage(BasePartOnly) {}

    // Resize to the other's size and copy every row (through the address
    // operations, so views over foreign rows copy correctly).
    bool CopyPixelsFrom(const CTypedImage& other)
    {
        if (!Resize(other.width, other.height))
            return false;
        for (int y = 0; y < height; ++y)
            std::memcpy(PixelPtrFast(0, y), other.ConstPixelPtrFast(0, y), sizeof(TPixel) * width);
        return true;
    }

    bool IsOnFallback() const { return pixels == &fallback_; }

private:
    void SetFallback()
    {
        pixels = &fallback_;
        SetGeometry(1, 1, sizeof(TPixel));
    }

    TPixel fallback_{};
};

} // namespace vorn
