#pragma once
// A 32-bit image for the compositor's own scratch: the chunks and bands a
// render composites into, the layers' folder and clip buffers, a vector
// layer's drawing. Its pixels come from the checked (nothrow) operator new,
// the allocation every store's tile is refused through, so that running out
// of memory reaches a composite's buffers by the same road as its tiles and
// the paths that note a short composite are exercised like those of a missed
// tile. A buffer is sized once per render or band and kept while its size
// holds; nothing here runs per row or pixel.
#include "engine/image/image32.h"
#include "engine/support/memory.h"

#include <algorithm>
#include <new>

namespace vorn {

class CComposeBuffer : public CImage32 {
public:
    CComposeBuffer() : CImage32(BasePartOnly{}) { OnOwnPixel(); }
    CComposeBuffer(int w, int h) : CComposeBuffer() { (void)Resize(w, h); }
    CComposeBuffer(const CComposeBuffer&) = delete;
    CComposeBuffer& operator=(const CComposeBuffer&) = delete;
    ~CComposeBuffer() override
    {
        Release();
        pixels = nullptr;
    }

    void Release() override
    {
        delete[] owned_;
        owned_ = nullptr;
        OnOwnPixel();
    }

    // As CImage32::Resize: false, and 1 x 1, when the memory cannot be had.
    [[nodiscard]] bool Resize(int w, int h) override
    {
        if (owned_ && w == width && h == height)
            return true;
        Release();
        const std::int64_t bytes = ImageByteSize(std::max(w, 1), std::max(h, 1), kBitsPerPixel);
        if (bytes < 0)
            return false;
        owned_ = new (std::nothrow) TBpp32[static_cast<std::size_t>(bytes) / sizeof(TBpp32)];
        if (!owned_)
            return false;
        pixels = owned_;
        SetGeometry(std::max(w, 1), std::max(h, 1), sizeof(TBpp32));
        return true;
    }

private:
    void OnOwnPixel()
    {
        pixels = &pixel_;
        SetGeometry(1, 1, sizeof(TBpp32));
    }

    TBpp32* owned_ = nullptr;
    TBpp32 pixel_ = 0;
};

} // namespace vorn
