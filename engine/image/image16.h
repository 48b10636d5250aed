#pragma once
// 16-bit coverage values: the brush engine's high-precision work buffers and
// the tiles of 16-bit stores. Opacities of the single-pixel operations are
// 16-bit (65535 = full); the blend fills and blits take a byte opacity and
// widen it, so 255 means full at every depth.
#include "engine/blend/paint_op.h"
#include "engine/image/typed_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CImage16 : public CTypedImage<TBpp16> {
public:
    using CTypedImage<TBpp16>::CTypedImage;
    // Resizes to the other's size and copies every pixel (through Assign);
    // bad_alloc when the pixels cannot be had.
    CImage16(const CImage16& other);

    // Moves the value toward v by opacity / 65535 (0 keeps, 65535 stores).
    void BlendPixel(int x, int y, TBpp16 value, std::uint16_t opacity);
    // Mean of the 2x2 block at (x, y); 0 unless the block lies inside.
    TBpp16 Average2x2(int x, int y) const;
    TBpp16 Average2x2Fast(int x, int y) const;

    bool FillRectOp(const TFillOp16& op, int x, int y, int w, int h);
    bool FillOp(const TFillOp16& op);
    bool FillRectBlend(int x, int y, int w, int h, TBpp16 value, std::uint8_t opacity);
    bool FillBlend(TBpp16 value, std::uint8_t opacity);
    bool FillRect(int x, int y, int w, int h, TBpp16 value);

    bool BlitRect(const TPaintOp<TBpp16>& op, int dx, int dy, const CImage16& source, int sx, int sy, int w, int h);
    bool Blit(const TPaintOp<TBpp16>& op, int dx, int dy, const CImage16& source);
    bool CopyRect(int dx, int dy, const CImage16& source, int sx, int sy, int w, int h);
    bool Copy(int dx, int dy, const CImage16& source);
    // Resizes to the source's size, then copies it; false when the copy did
    // not happen (also after a failed resize, which leaves 1 x 1).
    [[nodiscard]] bool Assign(const CImage16& source);
    // Blends the source values into this image by opacity / 255.
    bool BlendRect(int dx, int dy, const CImage16& source, int sx, int sy, int w, int h, std::uint8_t opacity);
    bool Blend(int dx, int dy, const CImage16& source, std::uint8_t opacity);
    bool CopyRegion(const TRect& region, const CImage16& source);

protected:
    using CTypedImage<TBpp16>::BasePartOnly;
};

} // namespace vorn
