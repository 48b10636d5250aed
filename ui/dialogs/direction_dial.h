#pragma once
// The round direction pickers of the motion-blur and speed-lines dialogs:
// a light-grey disc on white with a white mark turned to the direction.
#include "engine/support/point_list.h"

namespace vorn {
class CImage32;
}

namespace direction_dial {

// Fills the image white, draws the disc (radius 0.45 x width, left out when
// that is not in 0..1000) and fills `mark`, given around the origin pointing
// right, turned by angle (radians, y down) about the image's centre.
void draw(vorn::CImage32& image, const vorn::TPointList& mark, double angle);

// The motion blur's needle: a thin diamond through the centre.
vorn::TPointList needle(int width);
// The speed lines' arrow: a triangle whose tip lies 0.35 x width ahead.
vorn::TPointList arrow(int width);

} // namespace direction_dial
