#pragma once
// The refresh requests of the main window's update dispatcher, under the
// names the application code uses, and their spelling for the debug log.
#include "engine/support/update_flags.h"

#include <QString>

namespace UpdateFlags = vorn::UpdateFlags;

// The names of the set bits that the debug log spells out, each followed by
// ", ", in the order CHILD, CHILD_R, LAYER, LAYER_R, NAVI, NAVI_R, COLOR,
// COLOR_R, MU_LAYERACTIVE; the other bits add nothing.
QString updateFlagNames(int flags);
