#pragma once
// Halftone binarisation: every pixel becomes ink or paper by a printing
// screen's dot for the pixel's level at its position. A 32-bit layer becomes
// opaque black dots on opaque white (paper is white here, not transparency),
// an 8-bit layer 255 on 0. The level is the darkness of a 32-bit pixel or the
// 8-bit value. A preview held at step s samples the screen at (s x, s y), the
// full-resolution position. Selected pixels (any non-zero mask value) change
// in full; the whole layer is processed, empty parts included.
#include "engine/filter/filter_context.h"

namespace vorn {

class CHalftoneScreen;

// Screen type 1 round dots, 2 lines along x, 3 lines along y; ruling in
// lines per inch (> 0); resolution in dots per inch. The screen lives for the
// call. False, the layer unchanged, when the screen or a moved mask cannot
// be had; a tile that cannot be made shows in the layer's missed tiles.
bool BinaryHalftone32(const TFilterContext& context, TiledImage32& layer, int screenType, double lines,
                      int resolution);
bool BinaryHalftone8(const TFilterContext& context, TiledImage8& layer, int screenType, double lines,
                     int resolution);

// With a built screen. Below minThreads filter threads the calling thread
// does all tiles. When a moved mask cannot be brought into the layer's grid
// (no memory) the layer is left unchanged and the answer is false.
bool HalftoneLayer32(const TFilterContext& context, TiledImage32& layer, const CHalftoneScreen& screen,
                     int minThreads = 2);
bool HalftoneLayer8(const TFilterContext& context, TiledImage8& layer, const CHalftoneScreen& screen,
                    int minThreads = 2);

} // namespace vorn
