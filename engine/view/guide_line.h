#pragma once
// Lines of the canvas overlay drawn into a 32-bit image, one pixel per step
// along the major axis. Each pixel's place comes from the line's own ends,
// never from where a clip cut it, so a partly redrawn area shows the pixels
// a whole render shows.
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CImage32;

// The line blended at opacity, drawn only inside area and the image.
void PlotLine32(CImage32& image, double x0, double y0, double x1, double y1, TBpp32 colour, std::uint8_t opacity,
                const TRect& area);

} // namespace vorn
