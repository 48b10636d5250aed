#pragma once
// Four 16-bit channels per pixel (TBpp64, straight alpha): 16-bit-per-channel
// work images and the tiles of 64-bit stores. A pixel is passed as two
// 32-bit halves: low (green << 16 | blue) and high (alpha << 16 | red).
// Opacities of the single-pixel operations are 16-bit (65535 = full); the
// blend fills and blits take a byte opacity and widen it, so 255 means full
// at every depth.
#include "engine/blend/paint_op.h"
#include "engine/image/typed_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {


constexpr TBpp64 MakePixel64(std::uint32_t low, std::uint32_t high)
{
    return static_cast<TBpp64>(low) | (static_cast<TBpp64>(high) << 32);
}

class CImage64 : public CTypedImage<TBpp64> {
public:
    using CTypedImage<TBpp64>::CTypedImage;
    // Resizes to the other's size and copies every pixel (through Assign);
    // bad_alloc when the pixels cannot be had.
    CImage64(const CImage64& other);

    using CTypedImage<TBpp64>::SetPixel;
    using CTypedImage<TBpp64>::SetPixelFast;
    using CTypedImage<TBpp64>::Fill;
    using CTypedImage<TBpp64>::IsUniform;
    void SetPixel(int x, int y, std::uint32_t low, std::uint32_t high) { SetPixel(x, y, MakePixel64(low, high)); }
    void SetPixelFast(int x, int y, std::uint32_t low, std::uint32_t high)
    {
        SetPixelFast(x, y, MakePixel64(low, high));
    }
    // Straight-alpha over.
    void BlendPixel(int x, int y, TBpp64 pixel, std::uint16_t opacity);
    // Colour channels only; the destination alpha is kept.
    void BlendPixelOpaque(int x, int y, TBpp64 pixel, std::uint16_t opacity);
    // Alpha-weighted mean of the 2x2 block at (x, y); 0 unless it lies inside.
    TBpp64 Average2x2(int x, int y) const;
    TBpp64 Average2x2Fast(int x, int y) const;

    bool FillRectOp(const TFillOp64& op, int x, int y, int w, int h);
    bool FillOp(const TFillOp64& op);
    // Colour-only blend of the pixel into the rectangle (alpha kept).
    bool FillRectBlend(int x, int y, int w, int h, std::uint32_t low, std::uint32_t high, std::uint8_t opacity);
    bool FillBlend(std::uint32_t low, std::uint32_t high, std::uint8_t opacity);
    bool FillRect(int x, int y, int w, int h, std::uint32_t low, std::uint32_t high);
    void Fill(std::uint32_t low, std::uint32_t high) { Fill(MakePixel64(low, high)); }

    bool BlitRect(const TPaintOp64& op, int dx, int dy, const CImage64& source, int sx, int sy, int w, int h);
    bool Blit(const TPaintOp64& op, int dx, int dy, const CImage64& source);
    bool CopyRect(int dx, int dy, const CImage64& source, int sx, int sy, int w, int h);
    bool Copy(int dx, int dy, const CImage64& source);
    // Resizes to the source's size, then copies it; false when the copy did
    // not happen (also after a failed resize, which leaves 1 x 1).
    [[nodiscard]] bool Assign(const CImage64& source);
    // Colour-only normal blend of the source (alpha kept).
    bool BlendRect(int dx, int dy, const CImage64& source, int sx, int sy, int w, int h, std::uint8_t opacity);
    bool Blend(int dx, int dy, const CImage64& source, std::uint8_t opacity);
    bool CopyRegion(const TRect& region, const CImage64& source);

    bool IsUniform(std::uint32_t low, std::uint32_t high) const { return IsUniform(MakePixel64(low, high)); }

protected:
    using CTypedImage<TBpp64>::BasePartOnly;
};

} // namespace vorn
