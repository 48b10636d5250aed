#pragma once
// One byte per pixel: grey levels, coverage and mask values; the tile of
// 8-bit layers and selection masks. No virtual table.
#include "engine/image/image_base.h"
#include "engine/image/pixel_types.h"

namespace vorn {

class CImage8 : public CImageBase {
public:
    CImage8();
    CImage8(int w, int h);
    CImage8(const CImage8& other);
    CImage8& operator=(const CImage8&) = delete;
    ~CImage8();

    void Release();
    [[nodiscard]] bool Resize(int w, int h);

    TBpp8* PixelPtr(int x, int y) { return Contains(x, y) ? Data() + Offset(x, y) : nullptr; }
    const TBpp8* ConstPixelPtr(int x, int y) const { return Contains(x, y) ? Data() + Offset(x, y) : nullptr; }

    TBpp8* RowBuffer(int x, int y) { return width > 0 ? PixelPtr(0, y) : nullptr; }
    TBpp8* RowBuffer(int x, int y, int w) { return RowBuffer(x, y); }
    void ReadRow(TBpp8* buffer, int x, int y, int w) const {}
    bool WriteRow(const TBpp8* buffer, int x, int y, int w) { return true; }
    bool RowHasContent(int x, int y, int w) const { return true; }

    TBpp8* Data() { return static_cast<TBpp8*>(pixels); }
    const TBpp8* Data() const { return static_cast<const TBpp8*>(pixels); }

private:
    TBpp8 fallback_ = 0;
};

} // namespace vorn
