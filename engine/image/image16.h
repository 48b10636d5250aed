#pragma once
// 16-bit coverage values: the brush engine's high-precision work buffers.
#include "engine/image/pixel_types.h"
#include "engine/image/typed_image.h"

namespace vorn {

class CImage16 : public CTypedImage<TBpp16> {
public:
    using CTypedImage<TBpp16>::CTypedImage;
    CImage16(const CImage16&) = default;

protected:
    using CTypedImage<TBpp16>::BasePartOnly;
};

} // namespace vorn
