#pragma once
// The rotation of the canvas view a command was given, for the shape
// commands that draw a dragged box as a rotated rectangle.
#include "engine/document/canvas_link.h"
#include "engine/edit/edit_context.h"

namespace vorn {

// Radians; 0 without a view.
inline double ViewAngle(const TEditContext& context)
{
    return context.view ? context.view->Angle() : 0.0;
}

} // namespace vorn
