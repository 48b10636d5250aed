#include "engine/view/canvas_view_buttons.h"

namespace vorn {

void TViewButton::SetImage(int cx, int cy, const CImage32& source)
{
    if (!image.Assign(source))
        return;
    rect = TRect(cx - image.width / 2, cy - image.height / 2, image.width, image.height);
}

void TViewButton::Invoke()
{
    if (action.memberCallback)
        action.memberCallback(*this);
    else if (action.plainCallback)
        action.plainCallback(action.userData);
}

} // namespace vorn
