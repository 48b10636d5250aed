#pragma once
// A layer's material items of two kinds for tests that draw, turn or refuse
// them: a rectangular panel frame and a picture over it.
#include "engine/document/material_item.h"
#include "engine/document/material_list.h"
#include "engine/image/image32.h"

namespace vorn::test {

// Adds the frame, then the picture, both placed by the one state: the frame
// reads its corners (x0, y0, x1, y1) and width (fw), the picture its centre
// (x, y), scale (mulx, muly) and turn (rot). Neither is drawn yet; the
// picture is the last item.
inline void AddFrameAndPicture(CMangaMaterialList& list, const CImage32& picture, const TMaterialState& placed)
{
    list.AddFrame(placed, true, false);
    list.AddBitmap(picture, placed, false);
}

} // namespace vorn::test
