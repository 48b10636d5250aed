#pragma once
// The shape shared by the images with a virtual table (16, 32 and 64 bits per
// pixel): construction on an inline fallback pixel, Resize, the four pixel
// address operations, the row interface and the operations that are the same
// at every depth (single pixels, whole-image fill and uniform test). Pixel
// (x, y) is element x + y * width; rows are contiguous, so whole-image scans
// walk width * height pixels from the address of (0, 0).
//
// Every operation reaches pixels through the four address operations, one row
// at a time, so the views whose rows live in a foreign buffer work with all of
// them.
#include "engine/image/image_base.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vorn {

template <class TPixel>
class CTypedImage : public CImageBase {
public:
    using Pixel = TPixel;
    static constexpr int kBitsPerPixel = static_cast<int>(sizeof(TPixel) * 8);

    CTypedImage() { SetFallback(); }
    CTypedImage(int w, int h) : CTypedImage() { (void)Resize(w, h); }
    CTypedImage& operator=(const CTypedImage&) = delete;
    virtual ~CTypedImage() { FreePixels(&fallback_); }

    virtual void Release() { FreePixels(&fallback_); }

    // Exchanges size and pixels with another image that owns its buffer (no
    // view on foreign rows), so that a result made aside can take an image's
    // place with nothing left to fail.
    void SwapPixels(CTypedImage& other) noexcept
    {
        SwapPixelsWith(other, fallback_, other.fallback_);
    }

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
    TPixel* RowBuffer(int /*x*/, int y) { return PixelPtr(0, y); }
    TPixel* RowBuffer(int /*x*/, int y, int /*w*/) { return PixelPtr(0, y); }
    void ReadRow(TPixel* /*buffer*/, int /*x*/, int /*y*/, int /*w*/) const {}
    bool WriteRow(const TPixel* /*buffer*/, int /*x*/, int /*y*/, int /*w*/) { return true; }
    bool RowHasContent(int /*x*/, int /*y*/, int /*w*/) const { return true; }

    TPixel* Data() { return static_cast<TPixel*>(pixels); }
    const TPixel* Data() const { return static_cast<const TPixel*>(pixels); }

    // Single pixels: the tested forms do nothing (or give 0) outside; the Fast
    // forms test nothing and their callers keep to the image.
    void SetPixel(int x, int y, TPixel value)
    {
        if (TPixel* p = PixelPtr(x, y))
            *p = value;
    }
    void SetPixelFast(int x, int y, TPixel value) { *PixelPtrFast(x, y) = value; }
    TPixel GetPixel(int x, int y) const
    {
        const TPixel* p = ConstPixelPtr(x, y);
        return p ? *p : TPixel{};
    }

    // Stores the value in every pixel, row by row. The width is read once:
    // stores through a row pointer could alias the member, which kept the
    // loop from vector stores.
    void Fill(TPixel value)
    {
        const int w = width;
        if (w <= 0)
            return;
        for (int y = 0; y < height; ++y) {
            TPixel* row = PixelPtrFast(0, y);
            std::fill(row, row + w, value);
        }
    }

    // True when every one of the width x height pixels from (0, 0) equals the
    // value (also when the image holds no pixel).
    bool IsUniform(TPixel value) const
    {
        const std::int64_t count = PixelCount();
        if (count <= 0)
            return true;
        const TPixel* p = ConstPixelPtrFast(0, 0);
        for (std::int64_t i = 0; i < count; ++i)
            if (p[i] != value)
                return false;
        return true;
    }
    // Stores pixel (0, 0) in outValue, then tests every pixel against it. An
    // empty view has no pixel to store: outValue is left and the answer is true.
    bool IsUniformGet(TPixel& outValue) const
    {
        if (PixelCount() <= 0)
            return true;
        outValue = *ConstPixelPtrFast(0, 0);
        return IsUniform(outValue);
    }

protected:
    // Base-part constructor for views whose pixels live elsewhere: the view
    // sets every field itself.
    struct BasePartOnly {};
    explicit CTypedImage(BasePartOnly) {}

    std::int64_t PixelCount() const { return static_cast<std::int64_t>(width) * height; }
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
