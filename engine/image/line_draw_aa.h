#pragma once
// Anti-aliased lines painted into a 32-bit image for the panels: the line is
// clipped to the image, walked one pixel per step along its major axis, and
// each step shares its opacity between the two pixels on either side of the
// exact minor coordinate; the opacity may run from one end to the other.
// Pixels go through CImage32::BlendPixel (straight alpha).
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;

// False (nothing drawn) when the line misses the image. opacity0 stays at
// (x0, y0) whichever end the walk starts from.
bool DrawLineAA32(CImage32& image, double x0, double y0, std::uint8_t opacity0, double x1, double y1,
                  std::uint8_t opacity1, TBpp32 colour);
bool DrawLineAA32(CImage32& image, int x0, int y0, int x1, int y1, TBpp32 colour, std::uint8_t opacity);

} // namespace vorn
