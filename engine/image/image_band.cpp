/*
 * Borrows a run of rows from a parent image by pointing into its pixels, and drops the pointer
 * again without freeing anything.
 */
#include "engine/image/image_band.h"

#include <algorithm>

namespace vorn {

bool CImageBand::CanBand(CImage32& parent)
{
    if (parent.width < 1 || parent.height < 1 || !parent.pixels)
        return false;
    if (parent.PixelPtrFast(0, 0) != parent.Data())
        return false;
    // A single row has no successor to compare; otherwise the second row must start exactly width
    // pixels after the first.
    return parent.height == 1 || parent.PixelPtrFast(0, 1) - parent.PixelPtrFast(0, 0) == parent.width;
}

CImageBand::CImageBand(CImage32& parent, int top, int rows) : CImage32(BasePartOnly{})
{
    pixels = nullptr;
    SetGeometry(0, 0, 4);
    top = std::clamp(top, 0, parent.height);
    // Depends on the clamped top: height 100, top 90 and rows 30 leave 10 rows.
    rows = std::clamp(rows, 0, parent.height - top);
    if (rows < 1 || !CanBand(parent))
        return;
    pixels = parent.PixelPtrFast(0, top);
    SetGeometry(parent.width, rows, 4);
}

CImageBand::~CImageBand()
{
    Release();
}

void CImageBand::Release()
{
    pixels = nullptr;
}

bool CImageBand::Resize(int w, int h)
{
    return w == width && h == height && pixels;
}

} // namespace vorn
