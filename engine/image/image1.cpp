#include "engine/image/image1.h"

#include <cstring>

namespace vorn {

CImage1::CImage1()
{
    pixels = &fallback_;
    SetGeometry(1, 1, 0.125);
}

CImage1::CImage1(int w, int h) : CImage1()
{
    (void)Resize(w, h);
}

CImage1::CImage1(const CImage1& other) : CImage1()
{
    if (Resize(other.width, other.height))
        std::memcpy(Data(), other.Data(), static_cast<std::size_t>(bytesPerRow) * height);
}

CImage1::~CImage1()
{
    FreePixels(&fallback_);
}

void CImage1::Release()
{
    FreePixels(&fallback_);
}

bool CImage1::Resize(int w, int h)
{
    if (w == width && h == height && pixels)
        return true;
    Release();
    return AllocatePixels(w, h, 1, &fallback_);
}

} // namespace vorn
