#pragma once
// Printer's crop marks of the comic-page guide, drawn into a flattened page:
// 2 cm lines in opaque black at the bleed and trim edges of each corner and
// at the middle of each side (for a spread, of each page and of the spine),
// centred on the target. Sizes come from the guide (cm) at the given
// resolution; marks outside the target are clipped away.
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

struct TComicGuide;

void DrawCropMarks(const TComicGuide& guide, TiledImage32& target, int dpi);
// A line two pixels wide: the segment and its copy one pixel further across
// its major axis (down for a flat line, right for a steep one).
void DrawLineTiled32(TiledImage32& target, double x0, double y0, double x1, double y1, TBpp32 colour,
                     std::uint8_t alpha);
// A one-pixel line blended in; tiles are made where needed unless the colour
// equals what the absent tile reads as. False when nothing of it lies inside.
bool BlendLineTiled32(TiledImage32& target, double x0, double y0, double x1, double y1, TBpp32 colour,
                      std::uint8_t alpha);

} // namespace vorn
