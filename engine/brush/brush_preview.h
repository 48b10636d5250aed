#pragma once
// The sample stroke of the brush panels and the script dialog: an S-shaped
// wave with rising and falling pressure, drawn with a copy of the brush by
// the real stroke renderer into a private layer and shown over a light
// checkerboard. The same brush, size and seed give the same picture.
// Application thread only; must not run while a stroke is being drawn.
#include <string>

namespace vorn {

class CBrushInfo;
class CImage32;
struct TLuaLimits;

// Draws into image (its size is the preview's); nothing for a side of 0 or
// less. limitSize holds the brush size to half the image height; amplitude
// is the wave's height in pixels, 0 for a quarter of the image height.
// Returns the script's error text for a script brush, else empty.
// scriptLimits, when given, replace the script host's own limits.
// runError, when given, receives the first error of the script's "main" or
// "last" during the stroke (such errors do not stop the stroke and are not
// in the returned text).
std::string RenderBrushPreview(const CBrushInfo& brush, CImage32& image, int seed, bool limitSize, int amplitude,
                               const TLuaLimits* scriptLimits = nullptr, std::string* runError = nullptr);

} // namespace vorn
