#pragma once
// The shared tool state put back to a plain hard pen of one size, without
// stroke correction, so strokes from earlier tests or settings leave no
// trace in what a test draws.
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/tool_settings.h"

namespace vorn::test {

inline void UsePlainPen(CToolSettings& tools, double size)
{
    tools.brushDefault = CBrushInfo();
    tools.brushDefault.SetType(kBrushPen);
    tools.brushDefault.SetSizeParams(size, true, false, 0.2);
    tools.brushDefault.correction = -1;
    tools.brushDefault.iriNuki = false;
    tools.SetCurrentBrush(&tools.brushDefault);
    tools.stroke.ResetAll();
    tools.stroke.SetBrush(&tools.brushDefault);
}

} // namespace vorn::test
