#pragma once
// One-pixel lines and rectangle outlines painted into a 32-bit image: the
// guides, frames and markers of the view and of dialog previews. Pixels are
// painted with CImage32::BlendPixel (straight alpha), so points that fall
// outside the image are skipped one by one.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;

// The segment is clipped to the image, then walked one pixel per step along
// its major axis, the minor coordinate rounded half up. False when the
// segment misses the image.
bool DrawLine32(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour, std::uint8_t opacity);

// Four lines along the edges of a w x h rectangle at (x, y), at least two
// pixels wide and high; gives the result of the last line.
bool DrawRectOutline32(CImage32& image, int x, int y, int w, int h, TBpp32 colour, std::uint8_t opacity);

} // namespace vorn
