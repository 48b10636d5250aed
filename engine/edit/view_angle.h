#pragma once
// The rotation of the canvas view a command was given, for the shape
// commands that draw a dragged box as a rotated rectangle.
#include "engine/edit/edit_context.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

namespace vorn {

// Radians; 0 without a view.
inline double ViewAngle(const TEditContext& context)
{
    return context.view && context.view->transform ? context.view->transform->angle : 0.0;
}

} // namespace vorn
