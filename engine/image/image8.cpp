#include "engine/image/image8.h"

#include <cstring>

namespace vorn {

CImage8::CImage8()
{
    pixels = &fallback_;
    SetGeometry(1, 1, 1);
}

CImage8::CImage8(int w, int h) : CImage8()
{
    (void)Resize(w, h);
}

CImage8::CImage8(const CImage8& other) : CImage8()
{
    if (Resize(other.width, other.height))
        std::memcpy(Data(), other.Data(), static_cast<std::size_t>(width) * height);
}

CImage8::~CImage8()
{
    FreePixels(&fallback_);
}

void CImage8::Release()
{
    FreePixels(&fallback_);
}

bool CImage8::Resize(int w, int h)
{
    if (w == width && h == height && pixels)
        return true;
    Release();
    return AllocatePixels(w, h, 8, &fallback_);
}

} // namespace vorn
