#pragma once
// One bit per pixel (line art and halftone): pixel x of row y is bit (x & 7)
// of byte y * bytesPerRow + (x >> 3), least significant bit leftmost. Bits
// past the width in a row's last byte are spare; whole-byte operations
// (fills, uniform tests, equality) include them. No virtual table.
//
// Point operations test their coordinates as unsigned numbers and do
// nothing, or give 0, outside. Rectangle operations clip first and give
// false when nothing is left.
#include "engine/blend/paint_op.h"
#include "engine/image/image_base.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage1 : public CImageBase {
public:
    CImage1();
    CImage1(int w, int h);
    // Resizes to the other's size and copies every row (through Assign);
    // bad_alloc when the rows cannot be had.
    CImage1(const CImage1& other);
    CImage1& operator=(const CImage1&) = delete;
    ~CImage1();

    void Release();
    [[nodiscard]] bool Resize(int w, int h);

    TBpp1* RowBuffer(int /*x*/, int y) { return RowPtr(y); }
    TBpp1* RowBuffer(int x, int y, int /*w*/) { return RowBuffer(x, y); }
    void ReadRow(TBpp1* /*buffer*/, int /*x*/, int /*y*/, int /*w*/) const {}
    bool WriteRow(const TBpp1* /*buffer*/, int /*x*/, int /*y*/, int /*w*/) { return true; }
    bool RowHasContent(int /*x*/, int /*y*/, int /*w*/) const { return true; }

    TBpp1* Data() { return static_cast<TBpp1*>(pixels); }
    const TBpp1* Data() const { return static_cast<const TBpp1*>(pixels); }
    TBpp1* Row(int y) { return Data() + static_cast<std::ptrdiff_t>(y) * bytesPerRow; }
    const TBpp1* Row(int y) const { return Data() + static_cast<std::ptrdiff_t>(y) * bytesPerRow; }

    // --- Addressing --------------------------------------------------------
    TBpp1* RowPtr(int y) { return HasRow(y) ? Row(y) : nullptr; }
    const TBpp1* ConstRowPtr(int y) const { return HasRow(y) ? Row(y) : nullptr; }
    // The byte holding pixel (x, y), null outside.
    TBpp1* BytePtr(int x, int y) { return Contains(x, y) ? Row(y) + (x >> 3) : nullptr; }
    // The byte holding pixel (x, y) and, through outBit, x & 7; null outside
    // (outBit untouched).
    TBpp1* BitPtr(int x, int y, int& outBit);

    // --- Single pixels -------------------------------------------------------
    // Bit 0 of v becomes the pixel.
    void SetPixel(int x, int y, int value);
    // The same, for callers that pass an opacity with every pixel.
    void SetPixel(int x, int y, int value, int /*opacity*/) { SetPixel(x, y, value); }
    void SetPixelFast(int x, int y, int value);
    // Stores the whole byte holding pixel (x, y): eight pixels at once.
    void SetByte(int x, int y, std::uint8_t byte);
    // SetPixel when the opacity is at least 128, else nothing.
    void BlendPixel(int x, int y, int value, std::uint8_t opacity);
    // Sets the pixel when bit 0 of v is 1 (Or); clears it when it is 0 (And).
    void OrPixel(int x, int y, int value);
    void AndPixel(int x, int y, int value);
    int GetPixel(int x, int y) const;
    int ConstGetPixel(int x, int y) const { return GetPixel(x, y); }
    // The pixel at (x mod width, y mod height), remainders in 0..size-1.
    int GetPixelWrapped(int x, int y) const;
    std::uint8_t GetByte(int x, int y) const;
    // 8-bit coverage of the 2x2 block at (x, y): 0, 64, 128, 192 or 255.
    // Rows outside count as clear; a block at bit 7 sees only one column.
    std::uint8_t Coverage2x2(int x, int y) const;
    std::uint8_t Coverage2x2Fast(int x, int y) const;

    // --- Fills and blits -------------------------------------------------------
    // Every byte, spare bits included, becomes 0xff when bit 0 of v is 1.
    bool Fill(int value);
    // Bits x .. x + w - 1 of every row of the clipped rectangle become 1 when
    // the low byte of v is 1, else 0.
    bool FillRect(int x, int y, int w, int h, int value);
    bool BlitRect(const TPaintOp8& op, int dx, int dy, const CImage1& source, int sx, int sy, int w, int h);
    bool Blit(const TPaintOp8& op, int dx, int dy, const CImage1& source);
    bool Copy(int dx, int dy, const CImage1& source);
    bool CopyRect(int dx, int dy, const CImage1& source, int sx, int sy, int w, int h);
    // Resizes to the source's size, then copies it; false when the copy did
    // not happen (also after a failed resize, which leaves 1 x 1).
    [[nodiscard]] bool Assign(const CImage1& source);

    // --- Tests (whole bytes, spare bits included) --------------------------
    bool IsUniform(int value) const;
    // Stores pixel (0, 0) in outBit, then IsUniform of it.
    bool IsUniformGet(int& outBit) const;
    bool IsUniformFirst() const { return IsUniform(Data()[0] & 1); }
    bool IsClear() const { return IsUniform(0); }
    bool Equals(const CImage1& other) const;

private:
    bool HasRow(int y) const { return static_cast<unsigned>(y) < static_cast<unsigned>(height); }
    std::int64_t ByteCount() const { return static_cast<std::int64_t>(bytesPerRow) * height; }

    TBpp1 fallback_ = 0;
};

} // namespace vorn
