#pragma once
// Four 16-bit channels per pixel (TBpp64): 16-bit-per-channel work images.
#include "engine/image/pixel_types.h"
#include "engine/image/typed_image.h"

namespace vorn {

class CImage64 : public CTypedImage<TBpp64> {
public:
    using CTypedImage<TBpp64>::CTypedImage;
    CImage64(const CImage64&) = default;

protected:
    using CTypedImage<TBpp64>::BasePartOnly;
};

} // namespace vorn
