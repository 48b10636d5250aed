#pragma once
// Halftone dots of an 8-bit store rendered into a 1-bit store through a
// screen: each pixel's value goes through the tone table (null: identity)
// and the screen, at the pixel position plus the origin.
//
// Over r clipped to the destination and widened to whole tiles. Source
// positions without a tile and with fill 0 make the destination position
// empty; every other destination tile is created on the calling thread and
// then drawn by parallel tasks, each owning whole tiles. A tile that cannot
// be created keeps no dots.
#include "engine/document/manga_layer.h"
#include "engine/image/tile_levels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CHalftoneScreen;

void HalftoneRectTo1(TiledImage1& dst, const TiledImage8& src, const TRect& r, const CHalftoneScreen& screen,
                     TScreenOrigin origin, const std::uint8_t* tone);
// The same; the name the depth conversion calls.
void HalftoneRect(TiledImage1& dst, const TiledImage8& src, const TRect& r, const CHalftoneScreen& screen,
                  TScreenOrigin origin, const std::uint8_t* tone);
// Levels 1..7 of src drawn as dots (0 or 255) into the same levels of dst:
// level n through screens[n - 1], with r and the origin divided by 2^n. A
// missing level or screen is skipped.
void RenderHalftoneLevels8(TTilePyramid8& dst, const TTilePyramid8& src, const TRect& r,
                           const CHalftoneScreen* const screens[kReducedLevelCount], TScreenOrigin origin,
                           const std::uint8_t* tone);

// The tone table that leaves every value as it is.
const std::uint8_t* IdentityToneTable();

} // namespace vorn
