/*
 * Geometry, allocation and release shared by the image classes. A derived image passes the address
 * of its inline pixel to both AllocatePixels and FreePixels, which use it as the fallback and as
 * the block not to free.
 */
#include "engine/image/image_base.h"

#include "engine/image/tile_blocks.h"
#include "engine/support/memory.h"
#include "engine/support/numeric.h"

#include <cmath>

namespace vorn {

void CImageBase::SetGeometry(int w, int h, double bytesPerPixel)
{
    width = w;
    height = h;
    // Rounds up for depths below one byte: 10 pixels at 1 bit are 1.25 bytes and take 2.
    bytesPerRow = static_cast<int>(std::ceil(w * bytesPerPixel));
    isPow2Square = false;
    mask = 0;
    if (w == h) {
        isPow2Square = IsPowerOfTwo(w);
        // Usable for wrapping only when isPow2Square is set, as any square size gets a mask.
        mask = w - 1;
    }
}

bool CImageBase::IntersectsRect(int x, int y, int w, int h) const
{
    // The sums are 64-bit because x + w can exceed int.
    return w > 0 && h > 0 && x < width && y < height
        && static_cast<long long>(x) + w > 0 && static_cast<long long>(y) + h > 0;
}

bool CImageBase::AllocatePixels(int w, int h, int bitsPerPixel, void* inlinePixel)
{
    const double bytesPerPixel = bitsPerPixel / 8.0;
    if (w < 1)
        w = 1;
    if (h < 1)
        h = 1;
    // An unrepresentable size (-1) fails inside Malloc like any other allocation.
    void* block = Malloc(ImageByteSize(w, h, bitsPerPixel));
    if (!block) {
        pixels = inlinePixel;
        SetGeometry(1, 1, bytesPerPixel);
        return false;
    }
    pixels = block;
    SetGeometry(w, h, bytesPerPixel);
    return true;
}

void CImageBase::FreePixels(const void* inlinePixel)
{
    if (pixels && pixels != inlinePixel) {
        // A tile's block goes back to its slab; everything else came from Malloc.
        if (!ReleaseTileBlock(pixels))
            Free(pixels);
        pixels = nullptr;
    }
}

} // namespace vorn
