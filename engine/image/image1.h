#pragma once
// One bit per pixel (line art and halftone): pixel x of row y is bit (x & 7)
// of byte y * bytesPerRow + (x >> 3), least significant bit leftmost. Bits
// past the width in a row's last byte are spare; whole-byte operations
// include them. No virtual table.
#include "engine/image/image_base.h"
#include "engine/image/pixel_types.h"

namespace vorn {

class CImage1 : public CImageBase {
public:
    CImage1();
    CImage1(int w, int h);
    CImage1(const CImage1& other);
    CImage1& operator=(const CImage1&) = delete;
    ~CImage1();

    void Release();
    [[nodiscard]] bool Resize(int w, int h);

    TBpp1* RowBuffer(int x, int y)
    {
        return width > 0 && static_cast<unsigned>(y) < static_cast<unsigned>(height) ? Row(y) : nullptr;
    }
    TBpp1* RowBuffer(int x, int y, int w) { return RowBuffer(x, y); }
    void ReadRow(TBpp1* buffer, int x, int y, int w) const {}
    bool WriteRow(const TBpp1* buffer, int x, int y, int w) { return true; }
    bool RowHasContent(int x, int y, int w) const { return true; }

    TBpp1* Data() { return static_cast<TBpp1*>(pixels); }
    const TBpp1* Data() const { return static_cast<const TBpp1*>(pixels); }
    TBpp1* Row(int y) { return Data() + static_cast<std::ptrdiff_t>(y) * bytesPerRow; }
    const TBpp1* Row(int y) const { return Data() + static_cast<std::ptrdiff_t>(y) * bytesPerRow; }

private:
    TBpp1 fallback_ = 0;
};

} // namespace vorn
