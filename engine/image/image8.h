#pragma once
// One byte per pixel: grey levels, coverage and mask values; the tile of
// 8-bit layers and selection masks. No virtual table.
//
// Point operations test their coordinates as unsigned numbers (negatives are
// outside) and do nothing, or give 0, outside. Rectangle operations clip
// first and give false when nothing is left.
#include "engine/blend/paint_op.h"
#include "engine/image/image_base.h"
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <utility>

namespace vorn {

class CImage8 : public CImageBase {
public:
    CImage8();
    CImage8(int w, int h);
    // Resizes to the other's size and copies every pixel (through Assign);
    // bad_alloc when the pixels cannot be had.
    CImage8(const CImage8& other);
    CImage8& operator=(const CImage8&) = delete;
    ~CImage8();

    void Release();
    [[nodiscard]] bool Resize(int w, int h);
    // Exchanges size and pixels with another image, so that a copy made
    // aside can take an image's place with nothing left to fail.
    void SwapPixels(CImage8& other) noexcept
    {
        SwapPixelsWith(other, fallback_, other.fallback_);
    }

    TBpp8* PixelPtr(int x, int y) { return Contains(x, y) ? Data() + Offset(x, y) : nullptr; }
    const TBpp8* ConstPixelPtr(int x, int y) const { return Contains(x, y) ? Data() + Offset(x, y) : nullptr; }

    TBpp8* RowBuffer(int /*x*/, int y) { return width > 0 ? PixelPtr(0, y) : nullptr; }
    TBpp8* RowBuffer(int x, int y, int /*w*/) { return RowBuffer(x, y); }
    void ReadRow(TBpp8* /*buffer*/, int /*x*/, int /*y*/, int /*w*/) const {}
    bool WriteRow(const TBpp8* /*buffer*/, int /*x*/, int /*y*/, int /*w*/) { return true; }
    bool RowHasContent(int /*x*/, int /*y*/, int /*w*/) const { return true; }

    TBpp8* Data() { return static_cast<TBpp8*>(pixels); }
    const TBpp8* Data() const { return static_cast<const TBpp8*>(pixels); }

    // --- Single pixels ---------------------------------------------------
    void SetPixel(int x, int y, TBpp8 value);
    void SetPixelFast(int x, int y, TBpp8 value) { Data()[Offset(x, y)] = value; }
    // Moves the value toward v by opacity / 255 (0 keeps it, 255 stores v).
    void BlendPixel(int x, int y, TBpp8 value, std::uint8_t opacity);
    void BlendPixelOp(int x, int y, TBpp8 value, std::uint8_t opacity) { BlendPixel(x, y, value, opacity); }
    // Stores v only when it is at least (Max) or at most (Min) the old value.
    void SetPixelMax(int x, int y, TBpp8 value);
    void SetPixelMin(int x, int y, TBpp8 value);
    TBpp8 GetPixel(int x, int y) const;
    TBpp8 ConstGetPixel(int x, int y) const { return GetPixel(x, y); }
    // The value at (x mod width, y mod height), remainders in 0..size-1.
    TBpp8 GetPixelWrapped(int x, int y) const;
    // Mean of the 2x2 block at (x, y); 0 unless the block lies inside.
    TBpp8 Average2x2(int x, int y) const;
    TBpp8 Average2x2Fast(int x, int y) const;

    // --- Fills -------------------------------------------------------------
    bool FillRectOp(const TFillOp8& op, int x, int y, int w, int h);
    bool FillOp(const TFillOp8& op);
    bool FillRectBlend(int x, int y, int w, int h, TBpp8 value, std::uint8_t opacity);
    bool FillBlend(TBpp8 value, std::uint8_t opacity);
    bool FillRect(int x, int y, int w, int h, TBpp8 value);
    bool Fill(TBpp8 value);
    // Blends toward v over pixels x0..x1 (inclusive, either order) of row y.
    bool FillSpan(int x0, int x1, int y, TBpp8 value, std::uint8_t opacity);
    // Anti-aliased span between real positions.
    bool FillSpanF(double x0, double x1, int y, TBpp8 value, std::uint8_t opacity);

    // --- Blits -------------------------------------------------------------
    bool BlitRect(const TPaintOp8& op, int dx, int dy, const CImage8& source, int sx, int sy, int w, int h);
    bool Blit(const TPaintOp8& op, int dx, int dy, const CImage8& source);
    bool CopyRect(int dx, int dy, const CImage8& source, int sx, int sy, int w, int h);
    bool Copy(int dx, int dy, const CImage8& source);
    // Resizes to the source's size, then copies it; false when the copy did
    // not happen (also after a failed resize, which leaves 1 x 1).
    [[nodiscard]] bool Assign(const CImage8& source);
    bool CopyRegion(const TRect& region, const CImage8& source);

    // --- Bit operations and tests ------------------------------------------
    // kind 0 AND v, 1 OR v, 2 XOR v, 3 NOT; other kinds change nothing.
    bool BitOpRect(int x, int y, int w, int h, int kind, TBpp8 value);
    bool BitOp(int kind, TBpp8 value);
    bool IsUniform(TBpp8 value) const;
    // Stores the first byte in outValue, then tests every byte against it.
    bool IsUniformGet(TBpp8& outValue) const;
    bool IsUniformFirst() const { return IsUniform(Data()[0]); }
    bool IsClear() const { return IsUniform(0); }

private:
    std::int64_t PixelCount() const { return static_cast<std::int64_t>(width) * height; }

    TBpp8 fallback_ = 0;
};

// The bounding box of the non-zero pixels; the empty rectangle when there is
// none.
TRect FromNonZero8(const CImage8& image);

} // namespace vorn
