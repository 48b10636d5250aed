#pragma once
// The sample stroke of the brush panels and the script dialog: an S-shaped
// wave with rising and falling pressure, drawn with a copy of the brush by
// the real stroke renderer into a private layer and shown over a light
// checkerboard. The same brush, size and seed give the same picture.
// Application thread only. It may run between the events of a stroke on the
// canvas (the panels redraw on a zoom or an option change mid-stroke) and
// leaves that stroke as it was.
#include "engine/support/lua_sandbox.h"

#include <memory>
#include <string>

namespace vorn {

class CBrushInfo;
class CImage32;

// Draws into image (its size is the preview's); nothing for a side of 0 or
// less. A picture memory ran out for (the stroke's buffers, a tile of them,
// anything else the stroke needed) is not drawn: image is left plain white,
// which no drawn picture is, the returned text and runError empty, and
// outDrawn, when given, false (true otherwise). limitSize holds the brush
// size to half the image height; amplitude is the wave's height in pixels,
// 0 for a quarter of the image height.
// Returns the script's load error for a script brush, else empty.
// scriptLimits, when given, replace the limits of choosing a brush
// (BrushScriptChoiceLimits: the whole stroke within one call's budget).
// runError, when given, receives the error that stopped the script's "main"
// or "last" during the stroke (the stroke goes on without the script; the
// error is not in the returned text). loadedScript, when given, is the
// brush's script as LoadScriptBrushParams left it loaded: the stroke runs on
// it instead of loading the file again.
std::string RenderBrushPreview(const CBrushInfo& brush, CImage32& image, int seed, bool limitSize, int amplitude,
                               const TLuaLimits* scriptLimits = nullptr, std::string* runError = nullptr,
                               std::unique_ptr<CLuaSandbox> loadedScript = nullptr, bool* outDrawn = nullptr);

} // namespace vorn
