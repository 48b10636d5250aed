#pragma once
// Growing the brush list without leaving the engine pointing at freed memory.
//
// The engine's current brush (vorn::CToolSettings::currentBrush) and the
// stroke path's brush point into the brush panel's vector. An append that
// reallocates the vector would leave both dangling; these helpers append and
// then point them at the same positions in the new storage. Every append to
// the panel's list (add, duplicate, import, drops, the built-in set) goes
// through them. Reordering is not covered: after a move the panel re-applies
// its selection as before.
#include "engine/brush/brush_info.h"

#include <vector>

namespace vorn {
class CToolSettings;
}

void appendBrushKeepingCurrent(std::vector<vorn::CBrushInfo>& brushes, const vorn::CBrushInfo& brush,
                               vorn::CToolSettings& tools);

void appendBrushesKeepingCurrent(std::vector<vorn::CBrushInfo>& brushes, const std::vector<vorn::CBrushInfo>& added,
                                 vorn::CToolSettings& tools);
