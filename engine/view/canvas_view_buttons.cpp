#include "engine/view/canvas_view_buttons.h"

namespace vorn {

void TViewButton::SetImage(int cx, int cy, const CImage32& source)
{
    // Copied aside first: a failed copy leaves a 1 x 1 image, which the
    // button would draw at its old place.
    CImage32 copy;
    if (!copy.Assign(source))
        return;
    image.SwapPixels(copy);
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
