#pragma once
// 32-bit ARGB image, the engine's common currency (previews, thumbnails,
// brush tips, display buffers, tiles of colour layers).
#include "engine/image/pixel_types.h"
#include "engine/image/typed_image.h"

namespace vorn {

class CImage32 : public CTypedImage<TBpp32> {
public:
    using CTypedImage<TBpp32>::CTypedImage;
    CImage32(const CImage32&) = default;

protected:
    using CTypedImage<TBpp32>::BasePartOnly;
};

} // namespace vorn
